# The install layout that the programs search by: the machine finds the
# game's data from its executable's folder, and reports the version.
# Needed wherever the machine is built, so also inside another project.
# On a multiarch system (Debian) the toolkit's libraries and pkg-config
# files go where the linker and pkg-config look for this architecture,
# under any prefix, as Debian's own libraries lie (GNUInstallDirs does so
# for /usr alone).
if(CMAKE_LIBRARY_ARCHITECTURE AND (NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR} OR
                                   CMAKE_INSTALL_LIBDIR STREQUAL "lib"))
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
        "Object code libraries (LIBDIR)" FORCE)
endif()
include(GNUInstallDirs)

# The installed game finds its data from its own folder, so that the whole
# tree can move (a DESTDIR, a prefix in the home folder, an unpacked package).
set(ZUK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zuk)
file(RELATIVE_PATH ZUK_DATA_RELATIVE /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ZUK_INSTALL_DATADIR})
if(IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR} OR IS_ABSOLUTE ${CMAKE_INSTALL_DATADIR})
    file(RELATIVE_PATH ZUK_DATA_RELATIVE ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/zuk)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/zukinstall.h.in ${PROJECT_BINARY_DIR}/generated/zukinstall.h @ONLY)
