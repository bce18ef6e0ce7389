# The installed game: `cmake --install` into an empty folder puts the programs, the menu entry, the
# icons, the man page, the README and the licence in place; the menu entry passes
# desktop-file-validate; and the installed program plays headless from another working folder.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -P tests/app/install_check.cmake
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
file(MAKE_DIRECTORY "${prefix}" "${WORK}/elsewhere" "${WORK}/xdg")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(problems "")
foreach(f bin/wrestle bin/wrestle-window share/applications/wrestle.desktop share/man/man6/wrestle.6
          share/doc/wrestle/README.md share/doc/wrestle/LICENSE share/doc/wrestle/examples/fight-back.txt)
  if(NOT EXISTS "${prefix}/${f}")
    string(APPEND problems "  ${f} is not installed\n")
  endif()
endforeach()
# Each icon is a PNG of its own size (the width and height in the header, big-endian).
foreach(size 16 32 48 64 128 256)
  set(icon "${prefix}/share/icons/hicolor/${size}x${size}/apps/wrestle.png")
  if(NOT EXISTS "${icon}")
    string(APPEND problems "  no ${size}x${size} icon\n")
    continue()
  endif()
  file(READ "${icon}" header HEX LIMIT 24)
  string(SUBSTRING "${header}" 0 16 magic)
  string(SUBSTRING "${header}" 32 8 width)
  math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" want "${want}")
  string(LENGTH "${want}" length)
  math(EXPR pad "8 - ${length}")
  string(REPEAT "0" ${pad} zeros)
  if(NOT magic STREQUAL "89504e470d0a1a0a" OR NOT width STREQUAL "${zeros}${want}")
    string(APPEND problems "  the ${size}x${size} icon is not a PNG of that size (${magic}, width ${width})\n")
  endif()
endforeach()
file(READ "${prefix}/share/man/man6/wrestle.6" man)
foreach(section "SH SYNOPSIS" "SH OPTIONS" "SH EXIT STATUS" "SH SCENES" "SH CONTROLS" "\\-\\-headless")
  string(FIND "${man}" "${section}" at)
  if(at LESS 0)
    string(APPEND problems "  the man page has no \"${section}\"\n")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  string(APPEND problems "  desktop-file-validate is missing (scripts/install-deps.sh installs desktop-file-utils)\n")
else()
  execute_process(COMMAND "${VALIDATE}" "${prefix}/share/applications/wrestle.desktop" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    string(APPEND problems "  desktop-file-validate: ${out}\n")
  endif()
endif()

# The installed program, from a folder that is neither the source nor the build, with the saved
# game in its default place under the user's data folder.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_HOME=${WORK}/xdg" "${prefix}/bin/wrestle" --headless --seconds 5
                WORKING_DIRECTORY "${WORK}/elsewhere" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "run ended: 300 frames")
  string(APPEND problems "  the installed wrestle --headless --seconds 5 exited ${rc}:\n${out}\n")
endif()
file(GLOB_RECURSE saved "${WORK}/xdg/*prefs.sqlite3")
if(NOT saved)
  string(APPEND problems "  the installed program kept no saved game under XDG_DATA_HOME\n")
endif()

if(problems)
  message(FATAL_ERROR "The installed game:\n${problems}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "installed and played from ${prefix}")
