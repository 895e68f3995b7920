# The game's install: the programs, the data in share/zuk, the desktop entry,
# icons, AppStream metadata, manual pages and documentation. Three components:
#   game        what every install holds, the Debian package too;
#   game-local  a plain `cmake --install`: the programs in bin, LICENSE;
#   game-deb    only the Debian package (EXCLUDE_FROM_ALL): the programs in
#               /usr/games, where Debian keeps games, stripped as Debian does.
include(GNUInstallDirs)

# What the install copies that the build makes, for the check that runs
# before anything is copied (cmake/ZukInstallCheck.cmake), and the target
# that builds all of it: `cmake --build build --target zuk-installables`.
set(ZUK_INSTALL_BUILT $<TARGET_FILE:zuk> $<TARGET_FILE:zuktool> $<TARGET_FILE:zuk-setup>)
add_custom_target(zuk-installables)
add_dependencies(zuk-installables zuk zuktool zuk-setup zukdata zukicons)

# ZUK_INSTALL_DATADIR and zukinstall.h: cmake/ZukInstallDirs.cmake (the machine needs them
# even where the game is not built).

install(TARGETS zuk zuktool zuk-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game-local)
# From /usr/games the game finds its data in ../share/zuk as from bin.
set(ZUK_INSTALL_GAMESDIR games)
file(RELATIVE_PATH games_data /prefix/${ZUK_INSTALL_GAMESDIR} /prefix/${ZUK_INSTALL_DATADIR})
if(NOT games_data STREQUAL ZUK_DATA_RELATIVE)
    message(WARNING "The package's ${ZUK_INSTALL_GAMESDIR}/zuk would look for its data in "
                    "${ZUK_DATA_RELATIVE}, not ${games_data}; it falls back on XDG_DATA_DIRS")
endif()
install(TARGETS zuk zuktool zuk-setup RUNTIME DESTINATION ${ZUK_INSTALL_GAMESDIR} COMPONENT game-deb EXCLUDE_FROM_ALL)
# CPack's strip keeps the .comment and .note sections, which tell nothing to
# a player; Debian's dh_strip removes them too.
find_program(ZUK_STRIP NAMES ${CMAKE_STRIP} strip)
if(ZUK_STRIP)
    install(CODE "foreach(program zuk zuktool zuk-setup)
    execute_process(COMMAND \"${ZUK_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZUK_INSTALL_GAMESDIR}/\${program}\"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR \"strip failed on \${program}\")
    endif()
endforeach()" COMPONENT game-deb EXCLUDE_FROM_ALL)
endif()

install(FILES ${ZUK_DATA_DIR}/star.zuk ${ZUK_DATA_DIR}/quorva.fli
        DESTINATION ${ZUK_INSTALL_DATADIR} COMPONENT game)
list(APPEND ZUK_INSTALL_BUILT ${ZUK_DATA_DIR}/star.zuk ${ZUK_DATA_DIR}/quorva.fli)
if(EXISTS ${CMAKE_SOURCE_DIR}/assets/CT-VOICE.DRV)
    install(FILES ${ZUK_DATA_DIR}/CT-VOICE.DRV DESTINATION ${ZUK_INSTALL_DATADIR} COMPONENT game)
    list(APPEND ZUK_INSTALL_BUILT ${ZUK_DATA_DIR}/CT-VOICE.DRV)
endif()

# The desktop's name for the game, the AppStream component id: reverse
# DNS under example.org, the domain the project already signs its packages
# with (it has none of its own; example.org is reserved for such a use, so
# the name can be no one else's). The command stays `zuk`.
set(ZUK_APPID org.example.zuk)
set(ZUK_HOMEPAGE "" CACHE STRING
    "The game's web page, where docs/screenshots is published as screenshots/ (for the AppStream metadata; unset: none named)")
install(FILES ${CMAKE_SOURCE_DIR}/dist/${ZUK_APPID}.desktop ${CMAKE_SOURCE_DIR}/dist/${ZUK_APPID}.setup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
set(ZUK_METAINFO_IN ${CMAKE_SOURCE_DIR}/dist/${ZUK_APPID}.metainfo.xml.in)
set(ZUK_METAINFO_OUT ${CMAKE_BINARY_DIR}/dist/${ZUK_APPID}.metainfo.xml)
set(ZUK_VERSION ${PROJECT_VERSION})
include(${CMAKE_CURRENT_LIST_DIR}/ZukMetainfo.cmake)
install(FILES ${ZUK_METAINFO_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
foreach(size ${ZUK_ICON_SIZES})
    install(FILES ${ZUK_ICON_DIR}/${size}x${size}/zuk.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
    list(APPEND ZUK_INSTALL_BUILT ${ZUK_ICON_DIR}/${size}x${size}/zuk.png)
endforeach()

# The manual pages are made from each program's --help and --version, so
# they say what the programs say.
find_program(HELP2MAN help2man)
# They are installed compressed, as man reads them and Debian wants them:
# gzip -9n, without a name or a time stamp, so that every build makes the
# same bytes.
find_program(ZUK_GZIP gzip REQUIRED)
# A program built on the machine (SETTINGS) gets its settings file's keys
# as a section of their own, from its --help-settings.
function(zuk_manpage program section name)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.${section})
    set(includes --include=${CMAKE_SOURCE_DIR}/dist/${program}.h2m)
    set(steps)
    if("SETTINGS" IN_LIST ARGN)
        list(APPEND includes --include=${page}-settings.h2m)
        set(steps COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
                  -DOUTPUT=${page}-settings.h2m -P ${CMAKE_SOURCE_DIR}/cmake/settingsman.cmake)
    endif()
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        ${steps}
        COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=${section} --name=${name}
                ${includes} --output=${page} $<TARGET_FILE:${program}>
        COMMAND ${ZUK_GZIP} -9nf ${page}
        DEPENDS ${program} ${CMAKE_SOURCE_DIR}/dist/${program}.h2m
                ${CMAKE_SOURCE_DIR}/cmake/settingsman.cmake
        COMMENT "Writing the manual page ${program}.${section}" VERBATIM)
    add_custom_target(${program}-man ALL DEPENDS ${page}.gz)
    add_dependencies(zuk-installables ${program}-man)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT game)
    set(ZUK_INSTALL_BUILT ${ZUK_INSTALL_BUILT} ${page}.gz PARENT_SCOPE)
endfunction()
if(HELP2MAN)
    zuk_manpage(zuk 6 "a side-scrolling space shooter" SETTINGS)
    zuk_manpage(zuktool 1 "build and open the data files of zuk")
    zuk_manpage(zuk-setup 6 "set up the window, keys and sound of zuk")
else()
    # Said again by every install, which then has no manual pages.
    set(ZUK_NO_MANPAGES "help2man was not found when the build was set up, so the install has no manual pages (scripts/install-deps package, then set the build up again; make install does both)")
    message(WARNING "${ZUK_NO_MANPAGES}")
    install(CODE "message(WARNING \"${ZUK_NO_MANPAGES}\")" COMPONENT game)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
# In the package the copyright file holds the licence, and Debian wants it
# in one place only.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game-local)

# The copyright file in Debian's machine-readable format, the licence's
# text taken from LICENSE so that the two always say the same.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" found "${license}")
set(ZUK_COPYRIGHT_HOLDER ${CMAKE_MATCH_1})
string(REGEX MATCH "Permission is hereby granted.*\nSOFTWARE\\.\n" ZUK_EXPAT_TEXT "${license}")
if(NOT ZUK_COPYRIGHT_HOLDER OR NOT ZUK_EXPAT_TEXT)
    message(FATAL_ERROR "LICENSE: no copyright line or no MIT permission text found")
endif()
# A licence's text in a copyright file: each line indented by one space, an
# empty line written as a lone dot.
string(REGEX REPLACE "\n+$" "" ZUK_EXPAT_TEXT "${ZUK_EXPAT_TEXT}")
string(REPLACE "\n\n" "\n.\n" ZUK_EXPAT_TEXT "${ZUK_EXPAT_TEXT}")
string(REPLACE "\n" "\n " ZUK_EXPAT_TEXT " ${ZUK_EXPAT_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/dist/copyright.in ${CMAKE_BINARY_DIR}/dist/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)

# The history of the releases, in Debian's changelog format (the package is
# its own source: a "native" one, so the file is changelog.gz).
set(changelog ${CMAKE_BINARY_DIR}/dist/changelog)
add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/changelog ${changelog}
    COMMAND ${ZUK_GZIP} -9nf ${changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/dist/changelog VERBATIM)
add_custom_target(zuk-changelog ALL DEPENDS ${changelog}.gz)
add_dependencies(zuk-installables zuk-changelog)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
list(APPEND ZUK_INSTALL_BUILT ${changelog}.gz)
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^zuk \\(${PROJECT_VERSION}\\) ")
    message(WARNING "dist/changelog does not begin with version ${PROJECT_VERSION}: add its entry")
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        COMPONENT game PATTERN "*.sh" EXCLUDE PATTERN "*.py" EXCLUDE)

# The check's list (cmake/ZukInstallCheck.cmake): the game's files unless
# the toolkit alone is installed, the toolkit's libraries unless a game
# component alone is.
set(ZUK_KIT_BUILT)
foreach(library ${ZUKKIT_LIBRARIES})
    list(APPEND ZUK_KIT_BUILT $<TARGET_FILE:${library}>)
endforeach()
list(JOIN ZUK_INSTALL_BUILT "\" \"" game_built)
list(JOIN ZUK_KIT_BUILT "\" \"" kit_built)
file(GENERATE OUTPUT ${ZUK_INSTALL_CHECK} CONTENT "# Made by cmake/ZukInstall.cmake.
if(NOT ZUK_INSTALL_CHECKED)
    set(ZUK_INSTALL_CHECKED TRUE)
    set(wanted)
    if(NOT CMAKE_INSTALL_COMPONENT STREQUAL \"zukkit\")
        list(APPEND wanted \"${game_built}\")
    endif()
    if(NOT CMAKE_INSTALL_COMPONENT OR CMAKE_INSTALL_COMPONENT STREQUAL \"zukkit\")
        list(APPEND wanted \"${kit_built}\")
    endif()
    set(missing)
    foreach(file \${wanted})
        if(file AND NOT EXISTS \"\${file}\")
            string(APPEND missing \"\\n  \${file}\")
        endif()
    endforeach()
    if(missing)
        message(FATAL_ERROR \"Nothing was installed: the build has not made\${missing}\\n\"
            \"Build them first: cmake --build ${CMAKE_BINARY_DIR} --target zuk-installables \"
            \"(make install builds them and installs).\")
    endif()
endif()
")
