# cmake -DPROGRAM=thistledown -DOUT=thistledown.6 -DVERSION=x.y.z -P make-man.cmake
# Reads the program's --help: the first line is the synopsis, "  --name ARG  text" lines are the
# options (deeper-indented lines go on with the option above), and "label: text" lines (exit
# status, files) become sections of their own.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()

function(roff_escape text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^\\." "\\\\&." text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The help's own ";" would split CMake's list of lines: it travels as a unit separator and is
# put back in the text written.
string(ASCII 31 semi)
string(REPLACE ";" "${semi}" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(options "")
set(sections "")
set(synopsis "")
foreach(line IN LISTS lines)
  if(synopsis STREQUAL "" AND line MATCHES "^usage: (.*)$")
    roff_escape("${CMAKE_MATCH_1}" synopsis)
  elseif(line MATCHES "^  (-[^ ].*[^ ])  +(.*)$")
    roff_escape("${CMAKE_MATCH_1}" name)
    roff_escape("${CMAKE_MATCH_2}" text)
    string(APPEND options ".TP\n.B ${name}\n${text}\n")
  elseif(NOT options STREQUAL "" AND line MATCHES "^      +([^ -].*)$")
    roff_escape("${CMAKE_MATCH_1}" text)
    string(APPEND options "${text}\n")
  elseif(line MATCHES "^([a-z ]+): (.*)$")
    string(TOUPPER "${CMAKE_MATCH_1}" title)
    roff_escape("${CMAKE_MATCH_2}" text)
    string(APPEND sections ".SH ${title}\n${text}\n")
  endif()
endforeach()
if(options STREQUAL "")
  message(FATAL_ERROR "no options found in ${PROGRAM} --help")
endif()

set(page ".TH THISTLEDOWN 6 \"\" \"Thistledown ${VERSION}\" \"Games\"
.SH NAME
thistledown \\- a side-scrolling platform game
.SH SYNOPSIS
${synopsis}
.SH DESCRIPTION
Run, jump and double-jump through meadow levels, stomp or shoot enemies, collect coins and the
three keys, ride platforms, break crates, beat the boss and reach the exit before the countdown
ends. Keyboard: arrows or A/D to run, Space, W or Up to jump, Ctrl or J to fire; game
controllers and touch work too.
.SH OPTIONS
${options}${sections}")
string(REPLACE "${semi}" ";" page "${page}")
file(WRITE ${OUT} "${page}")
