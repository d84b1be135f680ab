# Fails when a source includes a header of a folder it may not depend on, or one of Qt's GUI
# modules. Run by ps2deck_check_direction() as a build step:
#   cmake -DROOT=src -DALLOWED="tool|interpret|shell/Dialogs.h" -DSOURCES="a.cpp|b.h" -DSTAMP=out
#         [-DWIDGETS=ON] -P CheckDirection.cmake
# A source may always include its own folder. An entry with a file name allows that one header of
# its folder. The headers at ROOT's top are the composition root's: no folder may include them.
# WIDGETS=ON: the sources are widget code, so the Qt GUI modules are theirs to use.
string(REPLACE "|" ";" SOURCES "${SOURCES}")
string(REPLACE "|" ";" ALLOWED "${ALLOWED}")
cmake_minimum_required(VERSION 3.25)
set(faults "")
foreach(source IN LISTS SOURCES)
  if(NOT EXISTS "${source}")
    continue()
  endif()
  file(RELATIVE_PATH relative "${ROOT}" "${source}")
  string(REGEX REPLACE "/.*" "" own "${relative}")
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"(([A-Za-z_]+)/[A-Za-z_0-9./]+)\"")
      set(header "${CMAKE_MATCH_1}")
      set(folder "${CMAKE_MATCH_2}")
      if(NOT folder STREQUAL own AND NOT folder IN_LIST ALLOWED AND NOT header IN_LIST ALLOWED)
        string(APPEND faults "\n  ${relative}: ${line} (${own} may use: ${own} ${ALLOWED})")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z_0-9.]+)\"")
      set(header "${CMAKE_MATCH_1}")
      if(EXISTS "${ROOT}/${header}" AND NOT EXISTS "${ROOT}/${own}/${header}")
        string(APPEND faults "\n  ${relative}: ${line} (${own} may use: ${own} ${ALLOWED})")
      endif()
    elseif(NOT WIDGETS AND line MATCHES "<Qt(Widgets|Gui|Test)/")
      string(APPEND faults "\n  ${relative}: ${line} (this code links Qt::Core alone)")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes against the direction of dependency:${faults}")
endif()
file(WRITE "${STAMP}" "")
