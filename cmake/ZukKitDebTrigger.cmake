# Run by CPack after the packages are made (CPACK_POST_BUILD_SCRIPTS): the
# shared library's package gets the ldconfig trigger in place of the
# postinst and postrm that call ldconfig.
foreach(deb ${CPACK_PACKAGE_FILES})
    get_filename_component(name ${deb} NAME)
    if(NOT name MATCHES "^libzukkit[0-9]+_")
        continue()
    endif()
    set(tree ${deb}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb -R ${deb} ${tree} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dpkg-deb -R ${deb} failed")
    endif()
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
    file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
    file(CHMOD ${tree}/DEBIAN/triggers PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b ${tree} ${deb}
                    OUTPUT_QUIET RESULT_VARIABLE failed)
    file(REMOVE_RECURSE ${tree})
    if(failed)
        message(FATAL_ERROR "dpkg-deb -b ${deb} failed")
    endif()
endforeach()
