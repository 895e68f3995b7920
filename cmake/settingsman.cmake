# Writes the manual page's SETTINGS section (a help2man include) from the
# program's --help-settings, the knob table's own documentation.
#   cmake -DPROGRAM=zuk -DOUTPUT=settings.h2m -P settingsman.cmake
execute_process(COMMAND ${PROGRAM} --help-settings OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help-settings failed: ${result}")
endif()
string(REPLACE "\\" "\\e" text "${text}")
string(REPLACE "-" "\\-" text "${text}")
# A line that starts with a dot or a quote would be taken as a request,
# one in brackets as help2man's next section.
string(REGEX REPLACE "(^|\n)([.'[])" "\\1\\\\&\\2" text "${text}")
file(WRITE ${OUTPUT} "[SETTINGS]\nEvery key of the settings file (see FILES), with its default:\n.PP\n.nf\n${text}.fi\n")
