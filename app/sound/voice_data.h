#pragma once
// The voice lines, recorded at build time (see voice_lines.txt and record_voice_lines.cmake).
#include <cstdint>
#include <span>
#include <string_view>

namespace app::sound {

struct VoiceLineData {
    std::string_view clip;
    std::string_view text;
    std::span<const std::uint8_t> wav;  // empty when the build had no speech synthesizer
};

std::span<const VoiceLineData> voiceLineData();

}  // namespace app::sound
