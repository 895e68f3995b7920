# The toolkit's version, from the project's: MAJOR.MINOR.PATCH (a missing
# part is 0). version.h (installed as zukkit/version.h), the CMake package's
# version file, zukkit.pc's Version and the shared library's file name all
# take it from here; the soname carries the major version alone.
set(ZUKKIT_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(ZUKKIT_VERSION_MINOR 0)
set(ZUKKIT_VERSION_PATCH 0)
if(NOT "${PROJECT_VERSION_MINOR}" STREQUAL "")
    set(ZUKKIT_VERSION_MINOR ${PROJECT_VERSION_MINOR})
endif()
if(NOT "${PROJECT_VERSION_PATCH}" STREQUAL "")
    set(ZUKKIT_VERSION_PATCH ${PROJECT_VERSION_PATCH})
endif()
set(ZUKKIT_VERSION ${ZUKKIT_VERSION_MAJOR}.${ZUKKIT_VERSION_MINOR}.${ZUKKIT_VERSION_PATCH})
set(ZUKKIT_SOVERSION ${ZUKKIT_VERSION_MAJOR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/zukkitversion.h.in
               ${PROJECT_BINARY_DIR}/generated/zukkit/version.h @ONLY)
