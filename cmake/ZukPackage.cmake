# `make package`: a Debian package of the game (the "game" and "game-deb"
# components of cmake/ZukInstall.cmake), and the toolkit's libzukkit0 and
# libzukkit-dev (cmake/ZukKitPackage.cmake); the game's is installed under /usr with the
# programs in /usr/games, its library dependencies found by dpkg-shlibdeps.
# `make package` builds it with dpkg-buildflags' flags in a tree of its own
# (Makefile); lintian finds no error or warning in it (tests/install/lintian.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the zuk developers")
# The Maintainer field: whoever builds packages for others puts their own
# name and address here (`make package MAINTAINER="NAME <ADDRESS>"`); the
# default is the project's, which has no mail host of its own (example.org
# is reserved for such a use).
set(ZUK_PACKAGE_MAINTAINER "the zuk developers <zuk@example.org>" CACHE STRING
    "Maintainer of the Debian package: NAME <ADDRESS>")
set(CPACK_PACKAGE_CONTACT ${ZUK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling space shooter from the days of VGA")
set(CPACK_PACKAGE_DESCRIPTION
    "ZUK, a side-scrolling space shooter written for DOS PCs with VGA graphics,\n\
rebuilt natively for the Linux desktop, with zuktool, which builds and\n\
opens every data file the game uses.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Control files with the permissions dpkg-deb itself would give them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# The toolkit's packages beside the game's, and which component goes where.
include(${CMAKE_CURRENT_LIST_DIR}/ZukKitPackage.cmake)
include(CPack)
