# Writes OUT: a C++ source with every voice line of LINES, spoken by ESPEAK (espeak-ng) into a WAV
# file under WORK and built in as bytes. Without ESPEAK the lines are listed with no recording.
# Run as a script: cmake -DLINES=... -DOUT=... -DWORK=... [-DESPEAK=...] -P record_voice_lines.cmake
file(STRINGS ${LINES} lines)
set(arrays "")
set(entries "")
set(n 0)
foreach(line ${lines})
  if(line MATCHES "^#" OR NOT line MATCHES "\\|")
    continue()
  endif()
  string(FIND "${line}" "|" bar)
  string(SUBSTRING "${line}" 0 ${bar} clip)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${line}" ${start} -1 text)
  set(bytes "")
  if(ESPEAK)
    set(wav ${WORK}/${clip}.wav)
    execute_process(COMMAND ${ESPEAK} -v en -s 150 -w ${wav} "${text}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed AND EXISTS ${wav})
      file(READ ${wav} hex HEX)
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    else()
      message(WARNING "espeak-ng could not speak \"${text}\"; the game will hum it")
    endif()
  endif()
  if(bytes STREQUAL "")
    string(APPEND entries "    {\"${clip}\", \"${text}\", {}},\n")
  else()
    string(APPEND arrays "const std::uint8_t line${n}[] = {${bytes}};\n")
    string(APPEND entries "    {\"${clip}\", \"${text}\", line${n}},\n")
  endif()
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUT} "// Generated from voice_lines.txt at build time; do not edit.
#include \"app/sound/voice_data.h\"

namespace app::sound {
namespace {
${arrays}
const VoiceLineData kLines[] = {
${entries}};
}  // namespace

std::span<const VoiceLineData> voiceLineData() { return kLines; }

}  // namespace app::sound
")
