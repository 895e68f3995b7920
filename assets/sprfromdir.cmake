# cmake -DTOOL=zuktool -DDIR=folder -DOUT=file.spr -P sprfromdir.cmake
# Makes a sprite file of every PNG in DIR, in name order (the numbers in
# the names are zero-padded, so name order is number order).
file(GLOB pngs ${DIR}/*.png)
list(SORT pngs)
if(NOT pngs)
    message(FATAL_ERROR "no pictures in ${DIR}")
endif()
execute_process(COMMAND ${TOOL} spr from-png ${pngs} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zuktool spr from-png failed")
endif()
