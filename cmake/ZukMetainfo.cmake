# The AppStream metadata from dist/@ZUK_APPID@.metainfo.xml.in. The
# homepage and the screenshots (the committed docs/screenshots) are web
# addresses, which the project has none of yet: with ZUK_HOMEPAGE unset
# the file names neither; set, it names the homepage and the screenshots
# under HOMEPAGE/screenshots/. Run by the build (cmake/ZukInstall.cmake),
# and as a script by the test that serves the screenshots itself:
#   cmake -DZUK_METAINFO_IN=IN -DZUK_METAINFO_OUT=OUT -DZUK_APPID=ID
#         -DZUK_VERSION=V [-DZUK_HOMEPAGE=URL] -P cmake/ZukMetainfo.cmake
set(ZUK_METAINFO_WEB "")
if(ZUK_HOMEPAGE)
    string(REGEX REPLACE "/+$" "" home "${ZUK_HOMEPAGE}")
    set(shots
        "play1|A flight through the Quorvane run, a turret firing from the ceiling"
        "menu|The menu bar, its OPTIONS list dropped down"
        "play2|Walls to break with shots and bombs"
        "title|The title over the planet")
    string(APPEND ZUK_METAINFO_WEB "  <url type=\"homepage\">${home}/</url>\n  <screenshots>\n")
    set(kind " type=\"default\"")
    foreach(shot ${shots})
        string(REPLACE "|" ";" shot "${shot}")
        list(GET shot 0 name)
        list(GET shot 1 caption)
        string(APPEND ZUK_METAINFO_WEB "    <screenshot${kind}>\n      <caption>${caption}</caption>\n"
               "      <image type=\"source\" width=\"640\" height=\"480\">${home}/screenshots/${name}.png</image>\n"
               "    </screenshot>\n")
        set(kind "")
    endforeach()
    string(APPEND ZUK_METAINFO_WEB "  </screenshots>\n")
endif()
configure_file(${ZUK_METAINFO_IN} ${ZUK_METAINFO_OUT} @ONLY)
