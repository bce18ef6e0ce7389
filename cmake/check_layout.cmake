cmake_minimum_required(VERSION 3.22)
# Refuses an include that goes the wrong way between the engine's rooms, or from the game and its
# tests into what only the programs may use. Run at configure time and as a test:
#   cmake -DROOT=<source dir> -P cmake/check_layout.cmake
# Each entry: a folder, then the engine rooms its files may include.
set(rules
  "engine/core|core"
  "engine/sim|core sim"
  "engine/ui|core ui"
  "engine/platform|core platform"
  "engine/services|core platform services"
  "game|core sim ui platform"
  "tests/game|core sim ui platform"
  "tests/support|core sim ui platform")
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(problems "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      set(target "")
      if(line MATCHES "[\"<]engine/([a-z_]+)/")
        set(room "${CMAKE_MATCH_1}")
        if(NOT room IN_LIST allowed)
          set(target "the engine's ${room} room")
        endif()
      elseif(line MATCHES "[\"<]engine/[a-z_]+\\.h")
        set(target "an engine header outside the rooms")
      elseif(NOT folder MATCHES "^tests/" AND NOT folder STREQUAL "game" AND line MATCHES "[\"<](game|app)/")
        set(target "the game or the programs")
      elseif(folder MATCHES "^(game|tests/game|tests/support)" AND line MATCHES "[\"<](app/|sqlite3\\.h|httplib\\.h|SDL|epoxy/|GL/)")
        set(target "what only the programs use")
      endif()
      if(target)
        file(RELATIVE_PATH rel "${ROOT}" "${f}")
        string(STRIP "${line}" line)
        string(APPEND problems "  ${rel}: ${line} reaches ${target}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Includes that go the wrong way:\n${problems}")
endif()
