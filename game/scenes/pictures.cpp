#include "game/scenes/pictures.h"

#include <algorithm>
#include <array>

namespace game::scenes {
namespace {

struct NamedPicture {
    std::string_view sprite;
    engine::PictureLook look;
};

using engine::Icon;
using engine::PictureLook;
using engine::vec3;

constexpr vec3 kInk{0.98f, 0.97f, 0.94f};

constexpr PictureLook round(vec3 colour, Icon icon = Icon::None, vec3 ink = kInk) {
    PictureLook l;
    l.colour = colour;
    l.round = true;
    l.icon = icon;
    l.iconColour = ink;
    return l;
}
constexpr PictureLook plain(vec3 colour, bool isRound = false) {
    PictureLook l;
    l.colour = colour;
    l.round = isRound;
    l.plain = true;
    return l;
}

// The HUD's buttons in the colours of what they do, each with the sign of what it does; the
// joystick grey; the bars and panels dark and plain.
constexpr std::array<NamedPicture, 95> kPictures{{
    {"combo_button", round({0.85f, 0.6f, 0.1f})},
    {"zoom_in", round({0.27f, 0.555999994f, 0.6f}, Icon::Plus)},
    {"zoom_out", round({0.27f, 0.528500021f, 0.6f}, Icon::Minus)},
    {"defend_button", round({0.500999928f, 0.27f, 0.6f}, Icon::Shield)},
    {"round_button", round({0.27f, 0.31400004f, 0.6f})},  // under a held button's icon
    {"punch_icon", round({0.8f, 0.22f, 0.2f}, Icon::Fist)},
    {"kick_icon", round({0.85f, 0.45f, 0.12f}, Icon::Boot)},
    {"block_icon", round({0.2f, 0.4f, 0.8f}, Icon::Shield)},
    {"dodge_icon", round({0.2f, 0.65f, 0.45f}, Icon::Dodge)},
    {"joystick_area", plain({0.78f, 0.8f, 0.84f}, true)},
    {"joystick_pad", round({0.25f, 0.27f, 0.3f}, Icon::Pad, {0.85f, 0.87f, 0.9f})},
    {"joystick_knob", round({0.78f, 0.8f, 0.84f}, Icon::Knob, {0.55f, 0.57f, 0.62f})},
    {"health_frame", plain({0.2f, 0.78f, 0.32f})},
    {"stamina_frame", plain({0.95f, 0.72f, 0.15f})},
    {"bar_fill", plain({0.85f, 0.86f, 0.88f})},
    {"timer_panel", plain({0.12f, 0.13f, 0.16f})},
    {"round_over_panel", plain({0.12f, 0.13f, 0.16f}, true)},
    {"hammer_button", round({0.55f, 0.57f, 0.62f})},
    {"weapon_button", round({0.62f, 0.42f, 0.25f})},
    {"partner_button", round({0.2f, 0.72f, 0.6f})},
    {"combo_icon", round({0.78f, 0.3f, 0.08f}, Icon::ComboBurst)},
    {"hammer_icon", round({0.28f, 0.3f, 0.36f}, Icon::Hammer)},
    {"weapon_icon", round({0.4f, 0.24f, 0.12f}, Icon::Chair)},
    {"partner_icon", round({0.08f, 0.42f, 0.36f}, Icon::Tag)},
    {"AdFrame", plain({0.12f, 0.13f, 0.16f})},  // the banner background's frame
    // The menus: buttons by what they do (go on orange, choices blue, yes green, leave red, quiet
    // grey), the framed panels and the coin purse dark, the coin and the badges gold.
    {"menu_button", {{0.93f, 0.5f, 0.1f}, false}},
    {"menu_button_blue", {{0.16f, 0.4f, 0.78f}, false}},
    {"menu_button_green", {{0.16f, 0.6f, 0.32f}, false}},
    {"menu_button_red", {{0.75f, 0.16f, 0.16f}, false}},
    {"menu_button_grey", {{0.36f, 0.38f, 0.44f}, false}},
    {"menu_panel", plain({0.13f, 0.15f, 0.22f})},
    {"coin_panel", plain({0.13f, 0.15f, 0.22f})},
    {"coin_icon", round({0.98f, 0.78f, 0.22f})},
    {"loading_sign", round({0.98f, 0.78f, 0.22f})},
    {"bar_track", plain({0.13f, 0.15f, 0.22f})},
    {"bar_fill_gold", plain({0.98f, 0.78f, 0.22f})},
    // The profile: four pictures and four flags in colours of their own, the name field light.
    {"avatar_0", round({0.85f, 0.3f, 0.25f})},
    {"avatar_1", round({0.25f, 0.55f, 0.9f})},
    {"avatar_2", round({0.35f, 0.75f, 0.35f})},
    {"avatar_3", round({0.7f, 0.4f, 0.85f})},
    {"flag_0", plain({0.2f, 0.3f, 0.65f})},
    {"flag_1", plain({0.8f, 0.65f, 0.1f})},
    {"flag_2", plain({0.25f, 0.4f, 0.8f})},
    {"flag_3", plain({0.55f, 0.12f, 0.12f})},
    {"name_field", plain({0.92f, 0.93f, 0.96f})},
    // The menu screens' tiles, plates, locks and highlights: dark tiles, blue and gold plates, gold
    // for what is chosen.
    {"menu_backdrop", plain({0.07f, 0.08f, 0.12f})},
    {"menu_frame", plain({0.14f, 0.16f, 0.23f})},
    {"glow", plain({1.0f, 0.82f, 0.25f})},
    {"roster_tile", plain({0.18f, 0.2f, 0.28f})},
    {"plate_blue", {{0.16f, 0.3f, 0.62f}, false}},
    {"plate_yellow", {{0.9f, 0.68f, 0.15f}, false}},
    {"bar_unselected", plain({0.08f, 0.12f, 0.3f})},
    {"bar_selected", plain({0.45f, 0.3f, 0.04f})},
    {"lock_unselected", round({0.75f, 0.78f, 0.85f})},
    {"lock_selected", round({1.0f, 0.95f, 0.8f})},
    {"level_tile", {{0.2f, 0.36f, 0.62f}, false}},
    {"level_lock", plain({0.1f, 0.11f, 0.14f})},
    {"reward_marker", {{0.85f, 0.3f, 0.55f}, false}},
    {"mode_card", plain({0.2f, 0.24f, 0.34f})},
    {"coin_flight", round({0.98f, 0.8f, 0.2f})},
    // The match's result panels: the pause button, the revive count-down's ring, the rating stars
    // and the wrestler badges of the complete panel, one in each wrestler's colours.
    {"pause_button", {{0.36f, 0.38f, 0.44f}, false}},
    {"countdown_ring", round({0.16f, 0.18f, 0.26f})},
    {"star_empty", round({0.3f, 0.32f, 0.38f}, Icon::Star, {0.55f, 0.57f, 0.62f})},
    {"star_fill", round({0.98f, 0.78f, 0.22f}, Icon::Star)},
    {"mockup_player", round({0.85f, 0.3f, 0.25f}, Icon::Bust)},
    {"mockup_big", round({0.25f, 0.55f, 0.9f}, Icon::Bust)},
    {"mockup_g1", round({0.35f, 0.75f, 0.35f}, Icon::Bust)},
    {"mockup_p5", round({0.7f, 0.4f, 0.85f}, Icon::Bust)},
    {"mockup_p4", round({0.9f, 0.6f, 0.15f}, Icon::Bust)},
    {"mockup_g2", round({0.2f, 0.7f, 0.7f}, Icon::Bust)},
    {"mockup_vorn", round({0.6f, 0.15f, 0.2f}, Icon::Bust)},
    {"mockup_brask", round({0.45f, 0.45f, 0.5f}, Icon::Bust)},
    {"result_panel", plain({0.12f, 0.13f, 0.16f})},
    // The match's opening: the wrestlers' portraits in their outfits' colours (the roster by index,
    // the opponents by their keys), the chips and hints of the loadout, and the three entrances.
    {"portrait_0", round({0.72f, 0.1f, 0.1f}, Icon::Star)},
    {"portrait_1", round({0.1f, 0.72f, 0.6f}, Icon::Star)},
    {"portrait_2", round({0.72f, 0.1f, 0.35f}, Icon::Star)},
    {"portrait_3", round({0.1f, 0.72f, 0.35f}, Icon::Star)},
    {"portrait_4", round({0.72f, 0.1f, 0.6f}, Icon::Star)},
    {"portrait_5", round({0.1f, 0.72f, 0.1f}, Icon::Star)},
    {"portrait_6", round({0.6f, 0.1f, 0.72f}, Icon::Star)},
    {"portrait_7", round({0.35f, 0.72f, 0.1f}, Icon::Star)},
    {"portrait_8", round({0.35f, 0.1f, 0.72f}, Icon::Star)},
    {"portrait_9", round({0.6f, 0.72f, 0.1f}, Icon::Star)},
    {"E1", round({0.1f, 0.1f, 0.72f}, Icon::Fist)},
    {"E2", round({0.72f, 0.6f, 0.1f}, Icon::Fist)},
    {"E3", round({0.1f, 0.35f, 0.72f}, Icon::Fist)},
    {"E4", round({0.72f, 0.35f, 0.1f}, Icon::Fist)},
    {"E5", round({0.1f, 0.6f, 0.72f}, Icon::Fist)},
    {"portrait_frame", round({0.98f, 0.78f, 0.22f})},
    {"combo_chip", {{0.98f, 0.78f, 0.22f}, false}},
    {"chip_remove", round({0.75f, 0.16f, 0.16f}, Icon::Cross)},
    {"hand_hint", round({1.0f, 0.95f, 0.8f}, Icon::Play, {0.3f, 0.2f, 0.05f})},
    {"entrance_dance", round({0.7f, 0.3f, 0.75f}, Icon::Star)},
    {"entrance_car", round({0.75f, 0.12f, 0.14f}, Icon::Play)},
    {"entrance_run", round({0.2f, 0.55f, 0.35f}, Icon::Dodge)},
}};

}  // namespace

const engine::PictureLook* pictureLookFor(std::string_view sprite) {
    const auto found =
        std::find_if(kPictures.begin(), kPictures.end(), [&](const NamedPicture& p) { return p.sprite == sprite; });
    return found == kPictures.end() ? nullptr : &found->look;
}

}  // namespace game::scenes
