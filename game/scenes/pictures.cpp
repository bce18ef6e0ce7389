#include "game/scenes/pictures.h"

#include <algorithm>
#include <array>

namespace game::scenes {
namespace {

struct NamedPicture {
    std::string_view sprite;
    engine::PictureLook look;
};

// The HUD's buttons in the colours of what they do, the joystick grey, the bars and panels dark.
constexpr std::array<NamedPicture, 56> kPictures{{
    {"combo_button", {{0.85f, 0.6f, 0.1f}, true}},
    {"zoom_in", {{0.27f, 0.555999994f, 0.6f}, true}},
    {"zoom_out", {{0.27f, 0.528500021f, 0.6f}, true}},
    {"defend_button", {{0.500999928f, 0.27f, 0.6f}, true}},
    {"round_button", {{0.27f, 0.31400004f, 0.6f}, true}},
    {"punch_icon", {{0.8f, 0.22f, 0.2f}, true}},
    {"kick_icon", {{0.85f, 0.45f, 0.12f}, true}},
    {"block_icon", {{0.2f, 0.4f, 0.8f}, true}},
    {"dodge_icon", {{0.2f, 0.65f, 0.45f}, true}},
    {"joystick_area", {{0.78f, 0.8f, 0.84f}, true}},
    {"joystick_pad", {{0.25f, 0.27f, 0.3f}, true}},
    {"joystick_knob", {{0.78f, 0.8f, 0.84f}, true}},
    {"health_frame", {{0.2f, 0.78f, 0.32f}, false}},
    {"stamina_frame", {{0.95f, 0.72f, 0.15f}, false}},
    {"bar_fill", {{0.85f, 0.86f, 0.88f}, false}},
    {"timer_panel", {{0.12f, 0.13f, 0.16f}, false}},
    {"round_over_panel", {{0.12f, 0.13f, 0.16f}, true}},
    {"hammer_button", {{0.55f, 0.57f, 0.62f}, true}},
    {"weapon_button", {{0.62f, 0.42f, 0.25f}, true}},
    {"partner_button", {{0.2f, 0.72f, 0.6f}, true}},
    {"AdFrame", {{0.12f, 0.13f, 0.16f}, false}},  // the banner background's frame
    // The menus: buttons by what they do (go on orange, choices blue, yes green, leave red, quiet
    // grey), the framed panels and the coin purse dark, the coin and the badges gold.
    {"menu_button", {{0.93f, 0.5f, 0.1f}, false}},
    {"menu_button_blue", {{0.16f, 0.4f, 0.78f}, false}},
    {"menu_button_green", {{0.16f, 0.6f, 0.32f}, false}},
    {"menu_button_red", {{0.75f, 0.16f, 0.16f}, false}},
    {"menu_button_grey", {{0.36f, 0.38f, 0.44f}, false}},
    {"menu_panel", {{0.13f, 0.15f, 0.22f}, false}},
    {"coin_panel", {{0.13f, 0.15f, 0.22f}, false}},
    {"coin_icon", {{0.98f, 0.78f, 0.22f}, true}},
    {"loading_sign", {{0.98f, 0.78f, 0.22f}, true}},
    {"bar_track", {{0.13f, 0.15f, 0.22f}, false}},
    {"bar_fill_gold", {{0.98f, 0.78f, 0.22f}, false}},
    // The profile: four pictures and four flags in colours of their own, the name field light.
    {"avatar_0", {{0.85f, 0.3f, 0.25f}, true}},
    {"avatar_1", {{0.25f, 0.55f, 0.9f}, true}},
    {"avatar_2", {{0.35f, 0.75f, 0.35f}, true}},
    {"avatar_3", {{0.7f, 0.4f, 0.85f}, true}},
    {"flag_0", {{0.2f, 0.3f, 0.65f}, false}},
    {"flag_1", {{0.8f, 0.65f, 0.1f}, false}},
    {"flag_2", {{0.25f, 0.4f, 0.8f}, false}},
    {"flag_3", {{0.55f, 0.12f, 0.12f}, false}},
    {"name_field", {{0.92f, 0.93f, 0.96f}, false}},
    // The menu screens' tiles, plates, locks and highlights: dark tiles, blue and gold plates, gold
    // for what is chosen.
    {"menu_backdrop", {{0.07f, 0.08f, 0.12f}, false}},
    {"menu_frame", {{0.14f, 0.16f, 0.23f}, false}},
    {"glow", {{1.0f, 0.82f, 0.25f}, false}},
    {"roster_tile", {{0.18f, 0.2f, 0.28f}, false}},
    {"plate_blue", {{0.16f, 0.3f, 0.62f}, false}},
    {"plate_yellow", {{0.9f, 0.68f, 0.15f}, false}},
    {"bar_unselected", {{0.08f, 0.12f, 0.3f}, false}},
    {"bar_selected", {{0.45f, 0.3f, 0.04f}, false}},
    {"lock_unselected", {{0.75f, 0.78f, 0.85f}, true}},
    {"lock_selected", {{1.0f, 0.95f, 0.8f}, true}},
    {"level_tile", {{0.2f, 0.36f, 0.62f}, false}},
    {"level_lock", {{0.1f, 0.11f, 0.14f}, false}},
    {"reward_marker", {{0.85f, 0.3f, 0.55f}, false}},
    {"mode_card", {{0.2f, 0.24f, 0.34f}, false}},
    {"coin_flight", {{0.98f, 0.8f, 0.2f}, true}},
}};

}  // namespace

const engine::PictureLook* pictureLookFor(std::string_view sprite) {
    const auto found =
        std::find_if(kPictures.begin(), kPictures.end(), [&](const NamedPicture& p) { return p.sprite == sprite; });
    return found == kPictures.end() ? nullptr : &found->look;
}

}  // namespace game::scenes
