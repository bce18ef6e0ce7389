#pragma once
// The menu music: a few short tracks that loop, composed here as note patterns and rendered by a
// small synthesizer (bass, chords, a lead, drums). A track loops without a click: every note ends
// inside the bar it starts in.
#include <optional>
#include <string_view>
#include <vector>

namespace app::sound {

// The names the game's menu-music object lists ("menu_music_1" ...).
std::vector<std::string_view> menuTrackNames();

// The match music's clip name.
inline constexpr std::string_view kMatchMusic = "match_music";

// Mono samples at kRate of the track of that name (a menu track or the match music), a whole
// number of bars long; none for a name that is no track.
std::optional<std::vector<float>> menuTrack(std::string_view clipName);

}  // namespace app::sound
