# The toolkit's reference: Doxygen over the public headers (the map's public
# folders and zukkit/version.h), read through cmake/doxyfilter.py, so that
# the headers' own // comments are the documentation; each header is a
# module with its page. Built with the rest when doxygen is installed (the
# packaging set), installed with libzukkit-dev. The test `reference` runs it
# again and fails when a public name has no comment (tests/install/reference.sh).
find_package(Doxygen QUIET)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZUKKIT_REFERENCE_DIR ${PROJECT_BINARY_DIR}/reference)
set(ZUKKIT_REFERENCE_FILTER ${CMAKE_CURRENT_LIST_DIR}/doxyfilter.py)
set(ZUKKIT_REFERENCE_STRIP "${ZUK_SRC} ${PROJECT_BINARY_DIR}/generated")
set(ZUKKIT_REFERENCE_INPUT "${CMAKE_CURRENT_LIST_DIR}/zukkit.dox ${PROJECT_BINARY_DIR}/generated/zukkit")
set(reference_headers ${PROJECT_BINARY_DIR}/generated/zukkit/version.h)
foreach(library ${ZUKKIT_LAYERS})
    foreach(dir ${ZUK_LIBRARY_${library}_PUBLIC})
        string(APPEND ZUKKIT_REFERENCE_INPUT " ${ZUK_SRC}/${dir}")
        file(GLOB found CONFIGURE_DEPENDS ${ZUK_SRC}/${dir}/*.h)
        list(APPEND reference_headers ${found})
    endforeach()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
if(DOXYGEN_FOUND)
    add_custom_command(OUTPUT ${ZUKKIT_REFERENCE_DIR}/html/index.html
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZUKKIT_REFERENCE_DIR}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUKKIT_REFERENCE_DIR}
        COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
        DEPENDS ${reference_headers} ${PROJECT_BINARY_DIR}/Doxyfile ${ZUKKIT_REFERENCE_FILTER}
                ${CMAKE_CURRENT_LIST_DIR}/zukkit.dox
        COMMENT "Writing the toolkit's reference (Doxygen)" VERBATIM)
    add_custom_target(zukkit-reference ALL DEPENDS ${ZUKKIT_REFERENCE_DIR}/html/index.html)
    install(DIRECTORY ${ZUKKIT_REFERENCE_DIR}/html/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libzukkit-dev/reference
            COMPONENT zukkit-dev-deb EXCLUDE_FROM_ALL)
else()
    message(STATUS "doxygen not found: no reference of the toolkit (scripts/install-deps package)")
endif()
