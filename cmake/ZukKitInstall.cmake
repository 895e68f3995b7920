# The toolkit as an SDK: its headers under include/zuk, the shared library
# libzukkit.so.MAJOR and the layers' static archives, a CMake package
# (find_package(zukkit CONFIG) gives zukkit::zukkit, the shared library, or
# the archives with ZUKKIT_STATIC ON; zukkit::zukkit-shared and
# zukkit::zukkit-static by name) and pkg-config files (zukkit.pc, the shared
# library; zukkit-static.pc, the archives). Everything goes to the "zukkit"
# component but the shared library itself, what a program needs to run,
# which is "zukkit-runtime"; a staged install of the toolkit alone is
#   cmake --install build --component zukkit-runtime --prefix STAGE
#   cmake --install build --component zukkit --prefix STAGE
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The shared library: the versioned file and its soname link are the
# runtime (component zukkit-runtime, the libzukkit0 package), the plain
# .so link is the SDK's.
function(zuk_install_shared_library)
    install(TARGETS zukkitshared EXPORT zukkitTargets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT zukkit-runtime
                    NAMELINK_COMPONENT zukkit)
endfunction()

# The version everywhere a build of a program asks for it: version.h, the
# CMake package's version file, the pkg-config files (ZUKKIT_VERSION,
# cmake/ZukKitVersion.cmake). While the major version is 0 a minor release
# may change the API, so a program asks for the minor version it was built
# with; from 1 on, any later release of the same major version will do.
function(zuk_install_version_files)
    install(FILES ${PROJECT_BINARY_DIR}/generated/zukkit/version.h
            DESTINATION ${ZUKKIT_INCLUDEDIR}/zukkit COMPONENT zukkit)
    if(ZUKKIT_VERSION_MAJOR EQUAL 0)
        set(rule SameMinorVersion)
    else()
        set(rule SameMajorVersion)
    endif()
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/zukkitConfigVersion.cmake
                                     VERSION ${ZUKKIT_VERSION} COMPATIBILITY ${rule})
endfunction()

# zukkit and every library it links (ZUKKIT_LAYERS, cmake/ZukKitShared.cmake),
# from the bottom as the map lists them.
set(ZUKKIT_LIBRARIES)
foreach(library ${ZUK_LIBRARIES})
    if(library IN_LIST ZUKKIT_LAYERS)
        list(APPEND ZUKKIT_LIBRARIES ${library})
    endif()
endforeach()
# The linker's order for zukkit.pc: each library before those it uses.
set(ZUKKIT_PC_LIBS)
foreach(library ${ZUKKIT_LIBRARIES})
    string(REGEX REPLACE "^lib" "" name ${library})
    set(ZUKKIT_PC_LIBS "-l${name} ${ZUKKIT_PC_LIBS}")
endforeach()
string(STRIP "${ZUKKIT_PC_LIBS}" ZUKKIT_PC_LIBS)
# zukkit.pc links the shared library; the archives under it are what a link
# of the static ones needs besides (--static). zukkit-static.pc names the
# archives by file, so that the linker takes them where the .so is too.
string(REGEX REPLACE "^-lzukkit " "" ZUKKIT_PC_PRIVATE "${ZUKKIT_PC_LIBS}")
string(REGEX REPLACE "-l([a-z]+)" "\${libdir}/lib\\1.a" ZUKKIT_PC_ARCHIVES "${ZUKKIT_PC_LIBS}")
set(ZUKKIT_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zuk)
set(ZUKKIT_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zukkit)

install(TARGETS ${ZUKKIT_LIBRARIES} EXPORT zukkitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT zukkit)
zuk_install_shared_library()

# The public headers, in the folders the includes name ("gfx/gfx.h"): the
# map's public folders of those libraries. The private ones (a layer's
# inside/, the backends, the start-up) stay home.
foreach(library ${ZUKKIT_LIBRARIES})
    foreach(dir ${ZUK_LIBRARY_${library}_PUBLIC})
        file(GLOB headers CONFIGURE_DEPENDS ${ZUK_SRC}/${dir}/*.h)
        install(FILES ${headers} DESTINATION ${ZUKKIT_INCLUDEDIR}/${dir} COMPONENT zukkit)
    endforeach()
endforeach()

# The dependencies a program built on the toolkit links too.
set(ZUKKIT_FIND_MODULES "")
set(ZUKKIT_PC_REQUIRES "sdl2 libpng")
foreach(pair ${ZUK_PKGCONFIG_MODULES})
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 variable)
    list(GET parts 1 module)
    string(APPEND ZUKKIT_FIND_MODULES "pkg_check_modules(${variable} REQUIRED IMPORTED_TARGET ${module})\n")
    string(APPEND ZUKKIT_PC_REQUIRES " ${module}")
endforeach()

install(EXPORT zukkitTargets NAMESPACE zukkit:: DESTINATION ${ZUKKIT_CMAKEDIR} COMPONENT zukkit)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zukkitConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/zukkitConfig.cmake
                              INSTALL_DESTINATION ${ZUKKIT_CMAKEDIR})
zuk_install_version_files()
install(FILES ${PROJECT_BINARY_DIR}/zukkitConfig.cmake ${PROJECT_BINARY_DIR}/zukkitConfigVersion.cmake
        DESTINATION ${ZUKKIT_CMAKEDIR} COMPONENT zukkit)

# zukkit.pc finds the prefix from its own place, so a staged or moved
# install works as it stands.
file(RELATIVE_PATH ZUKKIT_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" ZUKKIT_PC_PREFIX "${ZUKKIT_PC_PREFIX}")
foreach(pc zukkit zukkit-static)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
            COMPONENT zukkit)
endforeach()
