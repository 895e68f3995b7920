# `make package`: a Debian package of the game (the "game" component of
# cmake/ZukInstall.cmake), installed under /usr, its library dependencies
# found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the zuk developers")
set(CPACK_PACKAGE_CONTACT "the zuk developers <zuk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling space shooter from the days of VGA")
set(CPACK_PACKAGE_DESCRIPTION
    "ZUK, a side-scrolling space shooter written for DOS PCs with VGA graphics,\n\
rebuilt natively for the Linux desktop, with zuktool, which builds and\n\
opens every data file the game uses.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
