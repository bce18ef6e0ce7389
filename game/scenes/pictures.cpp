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
constexpr std::array<NamedPicture, 18> kPictures{{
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
    {"AdFrame", plain({0.12f, 0.13f, 0.16f})},  // the banner background's frame
}};

}  // namespace

const engine::PictureLook* pictureLookFor(std::string_view sprite) {
    const auto found =
        std::find_if(kPictures.begin(), kPictures.end(), [&](const NamedPicture& p) { return p.sprite == sprite; });
    return found == kPictures.end() ? nullptr : &found->look;
}

}  // namespace game::scenes
