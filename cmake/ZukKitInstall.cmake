# The toolkit as an SDK: its headers under include/zuk, its libraries, a
# CMake package (find_package(zukkit CONFIG) gives zukkit::zukkit) and a
# pkg-config file (zukkit.pc). Everything goes to the "zukkit" component,
# so a staged install of the toolkit alone is
#   cmake --install build --component zukkit --prefix STAGE
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# zukkit and every library it links (cmake/layers.txt), from the bottom as
# the map lists them.
set(zuk_reached zukkit)
set(zuk_next zukkit)
while(zuk_next)
    list(POP_FRONT zuk_next library)
    foreach(used ${ZUK_LIBRARY_${library}_USES})
        if(NOT used IN_LIST zuk_reached)
            list(APPEND zuk_reached ${used})
            list(APPEND zuk_next ${used})
        endif()
    endforeach()
endwhile()
set(ZUKKIT_LIBRARIES)
foreach(library ${ZUK_LIBRARIES})
    if(library IN_LIST zuk_reached)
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
set(ZUKKIT_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zuk)
set(ZUKKIT_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zukkit)

install(TARGETS ${ZUKKIT_LIBRARIES} EXPORT zukkitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT zukkit)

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
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zukkitConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zukkitConfig.cmake ${PROJECT_BINARY_DIR}/zukkitConfigVersion.cmake
        DESTINATION ${ZUKKIT_CMAKEDIR} COMPONENT zukkit)

# zukkit.pc finds the prefix from its own place, so a staged or moved
# install works as it stands.
file(RELATIVE_PATH ZUKKIT_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" ZUKKIT_PC_PREFIX "${ZUKKIT_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zukkit.pc.in ${PROJECT_BINARY_DIR}/zukkit.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zukkit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT zukkit)
