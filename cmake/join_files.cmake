# cmake -DOUTPUT=<file> -DINPUTS=<file|file|...> -P join_files.cmake
# Writes the inputs one after another into OUTPUT, each followed by a line break, so a last line
# comment of one cannot swallow the first line of the next.
string(REPLACE "|" ";" INPUTS "${INPUTS}")
if(NOT INPUTS)
  message(FATAL_ERROR "join_files.cmake: no INPUTS")
endif()
file(WRITE ${OUTPUT}.part "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} text)
  file(APPEND ${OUTPUT}.part "${text}\n")
endforeach()
file(RENAME ${OUTPUT}.part ${OUTPUT})
