# Before an install copies anything, every file it would copy that the
# build makes must be there; else it stops with the list and the command
# that builds them, and nothing is installed (a build made for playing
# alone, `make play`, has no icons or manual pages). Registered ahead of
# every other install rule, for each component, so that it runs first
# whichever is installed; the list is written by cmake/ZukInstall.cmake.
set(ZUK_INSTALL_CHECK ${PROJECT_BINARY_DIR}/zuk-install-check.cmake)
foreach(component zukkit game game-local)
    install(CODE "include(\"${ZUK_INSTALL_CHECK}\")" COMPONENT ${component})
endforeach()
install(CODE "include(\"${ZUK_INSTALL_CHECK}\")" COMPONENT game-deb EXCLUDE_FROM_ALL)
