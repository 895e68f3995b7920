# The toolkit's two Debian packages beside the game's, made by the same
# `make package`:
#   libzukkit0     the shared library (component zukkit-runtime)
#   libzukkit-dev  headers, the .so link, the static archives, the CMake
#                  package and pkg-config files (component zukkit), the
#                  reference and the example programs (zukkit-dev-deb)
# Each package has its own copyright file and changelog, as Debian wants.
# The game links the archives, so that its package stands alone (and its
# tests reach the machine's inside, which the shared library keeps local).
include(CPackComponent)
include(${CMAKE_CURRENT_LIST_DIR}/ZukKitReference.cmake)

set(ZUKKIT_DEB_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc)
foreach(package libzukkit0 libzukkit-dev)
    if(package STREQUAL "libzukkit0")
        set(component zukkit-runtime-deb)
    else()
        set(component zukkit-dev-deb)
    endif()
    install(FILES ${CMAKE_BINARY_DIR}/dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
            DESTINATION ${ZUKKIT_DEB_DOCDIR}/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/toolkit.md DESTINATION ${ZUKKIT_DEB_DOCDIR}/libzukkit-dev
        COMPONENT zukkit-dev-deb EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/examples/
        DESTINATION ${ZUKKIT_DEB_DOCDIR}/libzukkit-dev/examples COMPONENT zukkit-dev-deb
        EXCLUDE_FROM_ALL)

cpack_add_component_group(zuk)
cpack_add_component_group(libzukkit0)
cpack_add_component_group(libzukkit-dev)
cpack_add_component(game GROUP zuk)
cpack_add_component(game-deb GROUP zuk)
cpack_add_component(zukkit-runtime GROUP libzukkit0)
cpack_add_component(zukkit-runtime-deb GROUP libzukkit0)
cpack_add_component(zukkit GROUP libzukkit-dev)
cpack_add_component(zukkit-dev-deb GROUP libzukkit-dev)
set(CPACK_COMPONENTS_ALL game game-deb zukkit-runtime zukkit-runtime-deb zukkit zukkit-dev-deb)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)

set(CPACK_DEBIAN_ZUK_PACKAGE_NAME zuk)
# The long description both toolkit packages share, before what each holds.
set(zukkit_about
    "The zuk toolkit is the library the game ZUK is written in, a PC of the\n\
VGA era for programs of today: 320x200 in 256 colours with a drawing\n\
page and clip window, blocks and picture files, a password-protected\n\
resource library, a tile scroller with objects, keyboard and mouse,\n\
bitmap fonts, pull-down menus and a text field, digitised sound and FM\n\
music, and an FLI player, in a window (SDL2) or headless.\n\
.\n\
")
set(CPACK_DEBIAN_LIBZUKKIT0_PACKAGE_NAME libzukkit0)
set(CPACK_DEBIAN_LIBZUKKIT0_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBZUKKIT0_DESCRIPTION
    "toolkit of the zuk game: shared library\n${zukkit_about}This package holds the shared library.")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_LIBZUKKIT-DEV_PACKAGE_NAME libzukkit-dev)
set(CPACK_DEBIAN_LIBZUKKIT-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBZUKKIT-DEV_DESCRIPTION
    "toolkit of the zuk game: development files\n${zukkit_about}This package holds the headers, the static libraries, the CMake package\n\
and pkg-config files, the reference and the example programs.")
# What the CMake package finds, and a static link needs.
set(CPACK_DEBIAN_LIBZUKKIT-DEV_PACKAGE_DEPENDS
    "libzukkit0 (= ${PROJECT_VERSION}), libsdl2-dev, libpng-dev, libadplug-dev, libsamplerate0-dev, libinih-dev, pkg-config")
set(CPACK_DEBIAN_LIBZUKKIT-DEV_PACKAGE_SHLIBDEPS OFF)

# Stripped as Debian strips: the shared library without the .comment and
# .note sections (after CPack's own strip), the archives without their
# debugging sections.
find_program(ZUK_STRIP NAMES ${CMAKE_STRIP} strip)
if(ZUK_STRIP)
    install(CODE "set(lib \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\")
execute_process(COMMAND \"${ZUK_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\${lib}/$<TARGET_FILE_NAME:zukkitshared>\" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR \"strip failed on the shared library\")
endif()" COMPONENT zukkit-runtime-deb EXCLUDE_FROM_ALL)
    set(archives)
    foreach(layer ${ZUKKIT_LAYERS})
        list(APPEND archives $<TARGET_FILE_NAME:${layer}>)
    endforeach()
    install(CODE "foreach(archive ${archives})
    execute_process(COMMAND \"${ZUK_STRIP}\" --strip-debug --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/\${archive}\"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR \"strip failed on \${archive}\")
    endif()
endforeach()" COMPONENT zukkit-dev-deb EXCLUDE_FROM_ALL)
endif()

# CPack calls ldconfig from postinst and postrm; Debian wants the ldconfig
# trigger instead. The built libzukkit0 package is remade with the trigger
# and without those scripts (dpkg-deb), the rest of it unchanged.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ZukKitDebTrigger.cmake)

# The game's package, a component group now, keeps its description; each
# package's first line is its own (CPack would put the game's summary
# before every one).
set(CPACK_DEBIAN_ZUK_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
