#pragma once
// The game's remote switches: every key the game reads from remote configuration, and the one way
// they are read.
#include <array>
#include <string_view>

namespace engine {
class World;
}

namespace game {

namespace switches {
inline constexpr std::string_view appOpen_Start = "appOpen_Start";                // app-open ad at the consent screen
inline constexpr std::string_view appOpen_Minimize = "appOpen_Minimize";          // app-open ad on return to the foreground
inline constexpr std::string_view playerprofile_ok = "playerprofile_ok";          // main menu label and profile interstitial
inline constexpr std::string_view interstitial_playbtn = "interstitial_playbtn";  // main menu play
inline constexpr std::string_view interstitial_cancel_500coinbtn = "interstitial_cancel_500coinbtn";
inline constexpr std::string_view interstitial_cross_rewardbtn = "interstitial_cross_rewardbtn";
inline constexpr std::string_view interstitial_modebtn = "interstitial_modebtn";            // character selection, select
inline constexpr std::string_view interstitial_levelbackbtn = "interstitial_levelbackbtn";  // level selection, back
inline constexpr std::string_view Objective_inter_ad_Wrestling_qv = "Objective_inter_ad_Wrestling_qv";  // objective okay
inline constexpr std::string_view interstitial_pausebtn = "interstitial_pausebtn";
inline constexpr std::string_view Resume_btn_interstitial = "Resume_btn_interstitial";
inline constexpr std::string_view interstitial_complete_nextbtn = "interstitial_complete_nextbtn";
inline constexpr std::string_view interstitial_fail_retrybtn = "interstitial_fail_retrybtn";

inline constexpr std::array<std::string_view, 13> kAll{
    appOpen_Start,        appOpen_Minimize,          playerprofile_ok,
    interstitial_playbtn, interstitial_cancel_500coinbtn, interstitial_cross_rewardbtn,
    interstitial_modebtn, interstitial_levelbackbtn, Objective_inter_ad_Wrestling_qv,
    interstitial_pausebtn, Resume_btn_interstitial,  interstitial_complete_nextbtn,
    interstitial_fail_retrybtn};
}  // namespace switches

// The switch's active remote value read as a boolean. A key with no value reads false, and so does
// a value that is neither true nor false (logged as a warning), so every caller carries on.
bool readRemoteSwitch(engine::World& world, std::string_view key);

}  // namespace game
