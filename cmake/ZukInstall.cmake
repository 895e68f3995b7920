# The game's install: the programs, the data in share/zuk, the desktop entry,
# icons, AppStream metadata, manual pages and documentation. Everything goes
# to the "game" component, which is what the Debian package holds.
include(GNUInstallDirs)

# ZUK_INSTALL_DATADIR and zukinstall.h: cmake/ZukInstallDirs.cmake (the machine needs them
# even where the game is not built).

install(TARGETS zuk zuktool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)

install(FILES ${ZUK_DATA_DIR}/star.zuk ${ZUK_DATA_DIR}/quorva.fli
        DESTINATION ${ZUK_INSTALL_DATADIR} COMPONENT game)
if(EXISTS ${CMAKE_SOURCE_DIR}/assets/CT-VOICE.DRV)
    install(FILES ${ZUK_DATA_DIR}/CT-VOICE.DRV DESTINATION ${ZUK_INSTALL_DATADIR} COMPONENT game)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/dist/zuk.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
configure_file(${CMAKE_SOURCE_DIR}/dist/zuk.metainfo.xml ${CMAKE_BINARY_DIR}/dist/zuk.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/zuk.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
foreach(size ${ZUK_ICON_SIZES})
    install(FILES ${ZUK_ICON_DIR}/${size}x${size}/zuk.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()

# The manual pages are made from each program's --help and --version, so
# they say what the programs say.
find_program(HELP2MAN help2man)
function(zuk_manpage program section name)
    set(out ${CMAKE_BINARY_DIR}/man/${program}.${section})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=${section} --name=${name}
                --include=${CMAKE_SOURCE_DIR}/dist/${program}.h2m
                --output=${out} $<TARGET_FILE:${program}>
        DEPENDS ${program} ${CMAKE_SOURCE_DIR}/dist/${program}.h2m
        COMMENT "Writing the manual page ${program}.${section}" VERBATIM)
    add_custom_target(${program}-man ALL DEPENDS ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT game)
endfunction()
if(HELP2MAN)
    zuk_manpage(zuk 6 "a side-scrolling space shooter")
    zuk_manpage(zuktool 1 "build and open the data files of zuk")
else()
    message(STATUS "help2man not found: no manual pages (scripts/install-deps package)")
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE RENAME copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        COMPONENT game PATTERN "*.sh" EXCLUDE PATTERN "*.py" EXCLUDE)
