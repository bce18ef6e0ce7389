/*
 * Turns what the engine reports about the UI and its ads into plain shapes to draw, and turns
 * window input back into canvas input. An image goes through widgetState and imageLook for its
 * body, then through pictureDecor, which calls both again so that rim, sheen, icon and badge match
 * that body. Icons are lists of strokes built in a unit square, and the same strokes serve the
 * widgets and the ad boxes. adOverlay and AdOverlayPointer share the rect of adCloseButton, so
 * what is drawn and what is hit stay in step. Lists are returned in paint order, a later shape
 * lying over an earlier one, and canvas y grows upwards throughout.
 */
#include "app/view/ui_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "app/view/panel_fade.h"
#include "engine/platform/ads.h"
#include "engine/services/local_ad_network.h"
#include "engine/sim/look.h"
#include "game/scenes/pictures.h"

namespace app::view {
namespace {

using engine::Rect;
using engine::vec2;
using engine::vec3;
using engine::vec4;

// Goes through unsigned char because std::tolower is undefined for negative values, which a plain
// char above 127 can be.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

vec3 hsv(float h, float s, float v) {
    h = std::fmod(h, 360.0f) / 60.0f;
    const float c = v * s, x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    const int sector = static_cast<int>(h);
    const vec3 rgb = sector == 0 ? vec3(c, x, 0) : sector == 1 ? vec3(x, c, 0) : sector == 2 ? vec3(0, c, x)
                   : sector == 3 ? vec3(0, x, c) : sector == 4 ? vec3(x, 0, c) : vec3(c, 0, x);
    return rgb + vec3(v - c);
}

}  // namespace

CanvasViewport fitCanvas(int w, int h) {
    CanvasViewport v;
    // A minimised window may report a size of 0; raising it to 1 keeps the division below finite.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const float aspect = engine::kCanvasSize.x / engine::kCanvasSize.y;
    // A window wider than the canvas keeps its full height and gets bars left and right, otherwise
    // its full width with bars above and below. For an aspect of 2, a 1000 x 400 window would give
    // a viewport of 800 x 400 at x = 100, y = 0.
    if (static_cast<float>(w) / static_cast<float>(h) > aspect) {
        v.height = h;
        v.width = static_cast<int>(std::lround(static_cast<float>(h) * aspect));
    } else {
        v.width = w;
        v.height = static_cast<int>(std::lround(static_cast<float>(w) / aspect));
    }
    v.x = (w - v.width) / 2;
    v.y = (h - v.height) / 2;
    return v;
}

vec2 windowToCanvas(const CanvasViewport& v, int windowHeight, float x, float y) {
    // Window y runs down from the top while the viewport and the canvas count from the bottom, so
    // y is flipped before the viewport's offset is taken off. Nothing is clamped: a point on the
    // left or lower bar comes out negative.
    const float fromBottom = static_cast<float>(windowHeight) - y;
    return {(x - static_cast<float>(v.x)) / v.scale(), (fromBottom - static_cast<float>(v.y)) / v.scale()};
}

vec3 pictureColor(std::string_view sprite) {
    if (const engine::PictureLook* look = game::scenes::pictureLookFor(sprite)) return look->colour;
    // A picture the game does not describe: a colour of its own, the same every time.
    std::uint32_t hash = 2166136261u;
    // Hashing the lower-case name gives one colour to spellings that differ in case. The unsigned
    // product wraps by definition, so the result is the same on every run. Only the hue comes from
    // the hash, so two names can share a colour.
    for (char c : lower(sprite)) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hsv(static_cast<float>(hash % 360u), 0.55f, 0.6f);
}

WidgetState widgetState(const engine::UiDrawItem& item) {
    // Only what is pressed shows it: a slider the fight drives is not interactable, and still a bar.
    const auto* button = dynamic_cast<const engine::Button*>(item.widget);
    // A dynamic_cast of a null pointer gives null, so an item without a widget leaves as Normal on
    // the next line, and the code after that can use item.widget without a test.
    const auto* toggle = dynamic_cast<const engine::Toggle*>(item.widget);
    if (!button && !toggle) return WidgetState::Normal;
    if (!item.widget->interactable) {
        // Whether a button that cannot be used looks locked or merely greyed is up to its picture;
        // one the game does not describe counts as Disabled.
        const engine::PictureLook* picture = game::scenes::pictureLookFor(item.sprite);
        return picture && picture->lockable ? WidgetState::Locked : WidgetState::Disabled;
    }
    return item.widget->isPressed() ? WidgetState::Pressed : WidgetState::Normal;
}

ImageLook imageLook(const engine::UiDrawItem& item) {
    ImageLook look;
    look.rect = item.rect;
    // An image without a sprite is a flat patch of colour. It returns before the state is looked
    // at, so pressing or disabling its widget does not change it here.
    if (item.sprite.empty()) {
        look.color = item.color;
        return look;
    }
    // A picture the game left white shows in its stand-in colour; one the game tinted shows the tint
    // (a yellow health bar stays yellow). Either way the widget's state darkens it.
    const vec4 own = item.graphic ? item.graphic->color : item.color;
    const bool white = own.x >= 0.999f && own.y >= 0.999f && own.z >= 0.999f;
    look.color = white ? vec4(pictureColor(item.sprite), 1.0f) * item.color : item.color;
    const engine::PictureLook* picture = game::scenes::pictureLookFor(item.sprite);
    const vec2 size = item.rect.size();
    // The sides may differ by 15% of the longer one: 100 x 86 passes, 100 x 80 does not. A round
    // picture stretched further than that is drawn as a rounded box instead of a flat ellipse.
    const bool squarish = std::fabs(size.x - size.y) <= 0.15f * std::max(size.x, size.y);
    if (squarish && picture && picture->round)
        look.shape = UiShape::Ellipse;
    else {
        look.shape = UiShape::Rounded;
        // A quarter of the shorter side, capped at 12, which is reached at 48; a strip 20 high
        // gets 5.
        look.cornerRadius = std::min(12.0f, 0.25f * std::min(size.x, size.y));
    }
    switch (widgetState(item)) {
        case WidgetState::Pressed: {
            // Sunk into the screen: a little smaller about its centre.
            const vec2 c = item.rect.center(), half = size * 0.5f * 0.94f;
            look.rect = {c - half, c + half};
            break;
        }
        case WidgetState::Disabled:
        case WidgetState::Locked: {
            // The weights give the brightness the eye sees. The colour then moves three quarters
            // of the way to a grey of 0.8 times that brightness: pure red has grey 0.3, aims at
            // 0.24 and ends as (0.43, 0.18, 0.18). Alpha is kept, so a fading widget goes on
            // fading.
            const float grey = 0.3f * look.color.x + 0.59f * look.color.y + 0.11f * look.color.z;
            look.color = vec4(glm::mix(vec3(look.color), vec3(grey * 0.8f), 0.75f), look.color.w);
            break;
        }
        case WidgetState::Normal: break;
    }
    return look;
}

namespace {

// Builds strokes in the icon's own square: (-0.5, -0.5) bottom left to (0.5, 0.5) top right,
// scaled to the shorter side of the rect and turned with it.
struct Pen {
    vec2 centre;
    // The shorter side of the icon's rect in canvas units; every length given to the pen is a
    // fraction of it.
    float side;
    float turn;  // degrees
    vec4 colour;
    // Strokes are appended to the caller's list, which has to outlive the pen.
    std::vector<UiStroke>& out;

    // Turns p counter-clockwise about the icon's centre, then scales it. With turn 90 the point
    // (0.5, 0) lands half a side straight above the centre.
    vec2 place(vec2 p) const {
        const float r = glm::radians(turn), s = std::sin(r), k = std::cos(r);
        return centre + side * vec2(k * p.x - s * p.y, s * p.x + k * p.y);
    }
    // Position, size, radius and ring are fractions of the side. Only the centre is moved by the
    // turn; the rect itself stays upright and the angle travels with the stroke, to be applied
    // about that centre. Shade darkens the colour but leaves its alpha alone.
    void shape(UiShape kind, vec2 at, vec2 size, float rotation = 0.0f, float radius = 0.0f, float ring = 0.0f,
               float shade = 1.0f) {
        const vec2 c = place(at), half = 0.5f * side * size;
        out.push_back({{c - half, c + half}, turn + rotation,
                       {vec3(colour) * shade, colour.w}, kind, radius * side, ring * side});
    }
    void disc(vec2 at, float d, float shade = 1.0f) { shape(UiShape::Ellipse, at, {d, d}, 0, 0, 0, shade); }
    void oval(vec2 at, vec2 size, float shade = 1.0f) { shape(UiShape::Ellipse, at, size, 0, 0, 0, shade); }
    void ring(vec2 at, float d, float width) { shape(UiShape::Ellipse, at, {d, d}, 0, 0, width); }
    void block(vec2 at, vec2 size, float radius, float rotation = 0.0f, float shade = 1.0f) {
        shape(UiShape::Rounded, at, size, rotation, radius, 0, shade);
    }
    // A round-ended bar from a to b.
    void line(vec2 a, vec2 b, float width) {
        // The bar is longer than the distance by one width, because its round ends reach half a
        // width past a and b: from -0.26 to 0.26 with width 0.12 it is 0.64 long. When a equals b
        // it shrinks to a dot.
        const vec2 d = b - a;
        const float length = glm::length(d);
        shape(UiShape::Rounded, (a + b) * 0.5f, {length + width, width}, glm::degrees(std::atan2(d.y, d.x)), width * 0.5f);
    }
    // Two bars meet at the tip and end `spread` to either side of `back`. Tip (0.26, 0), back
    // (-0.14, 0) and spread 0.3 put the ends at (-0.14, 0.3) and (-0.14, -0.3). Tip and back must
    // differ, since a zero vector has no direction to normalise.
    void chevron(vec2 tip, vec2 back, float spread, float width) {
        const vec2 d = glm::normalize(tip - back), n{-d.y, d.x};
        line(tip, back + n * spread, width);
        line(tip, back - n * spread, width);
    }
};

}  // namespace

// Works in the largest square centred in the rect, so an icon keeps its proportions on a wide
// button. The order of the calls within a case matters, as later strokes cover earlier ones.
std::vector<UiStroke> iconStrokes(engine::Icon icon, const Rect& rect, float rotation, vec4 colour) {
    std::vector<UiStroke> out;
    const vec2 size = rect.size();
    Pen pen{rect.center(), std::min(size.x, size.y), rotation, colour, out};
    using engine::Icon;
    switch (icon) {
        case Icon::None: break;
        case Icon::Fist:
            // Four knuckles over the back of the hand, the thumb folded across.
            pen.block({0.0f, -0.08f}, {0.5f, 0.36f}, 0.1f);
            // The knuckles sit 0.127 apart but are 0.15 across, so they overlap into one row
            // without gaps, from -0.19 to about 0.19.
            for (int i = 0; i < 4; ++i) pen.disc({-0.19f + 0.127f * static_cast<float>(i), 0.14f}, 0.15f);
            pen.block({-0.06f, -0.02f}, {0.34f, 0.1f}, 0.05f, 0.0f, 0.78f);
            pen.block({0.0f, -0.33f}, {0.3f, 0.16f}, 0.04f, 0.0f, 0.85f);  // the wrist tape
            break;
        case Icon::Boot:
            pen.block({-0.08f, 0.12f}, {0.26f, 0.46f}, 0.06f);           // the shaft
            pen.block({0.05f, -0.16f}, {0.52f, 0.2f}, 0.09f);            // the foot
            pen.block({0.05f, -0.29f}, {0.56f, 0.07f}, 0.03f, 0.0f, 0.7f);  // the sole
            for (float y : {0.02f, 0.14f, 0.26f}) pen.line({-0.16f, y}, {0.0f, y + 0.03f}, 0.035f);  // laces
            break;
        case Icon::Shield:
            pen.block({0.0f, 0.12f}, {0.56f, 0.3f}, 0.08f);
            pen.oval({0.0f, -0.06f}, {0.56f, 0.62f});
            pen.line({0.0f, 0.22f}, {0.0f, -0.28f}, 0.07f);
            pen.line({-0.2f, 0.08f}, {0.2f, 0.08f}, 0.07f);
            break;
        case Icon::Dodge:
            // A wrestler leaning away, with the lines of the move behind.
            pen.disc({0.14f, 0.24f}, 0.17f);
            pen.line({0.08f, 0.1f}, {-0.02f, -0.14f}, 0.12f);
            pen.line({-0.02f, -0.14f}, {0.1f, -0.34f}, 0.08f);
            pen.line({-0.02f, -0.14f}, {-0.16f, -0.32f}, 0.08f);
            pen.line({0.06f, 0.04f}, {0.26f, -0.04f}, 0.07f);
            for (int i = 0; i < 3; ++i) {
                const float y = 0.16f - 0.14f * static_cast<float>(i);
                pen.line({-0.38f, y}, {-0.18f, y}, 0.05f);
            }
            break;
        case Icon::Plus:
            pen.line({-0.26f, 0.0f}, {0.26f, 0.0f}, 0.12f);
            pen.line({0.0f, -0.26f}, {0.0f, 0.26f}, 0.12f);
            break;
        case Icon::Minus: pen.line({-0.26f, 0.0f}, {0.26f, 0.0f}, 0.12f); break;
        case Icon::Star:
            for (int i = 0; i < 5; ++i) {
                // Starting at 90 degrees puts the first arm straight up, the others following at
                // 162, 234, 306 and 378.
                const float a = glm::radians(90.0f + 72.0f * static_cast<float>(i));
                pen.line({0.0f, 0.0f}, 0.36f * vec2(std::cos(a), std::sin(a)), 0.12f);
            }
            pen.disc({0.0f, 0.0f}, 0.24f);
            break;
        case Icon::Bell:
            pen.oval({0.0f, 0.06f}, {0.44f, 0.5f});
            pen.block({0.0f, -0.14f}, {0.6f, 0.12f}, 0.06f);
            pen.disc({0.0f, -0.27f}, 0.12f);
            pen.disc({0.0f, 0.33f}, 0.09f);
            break;
        case Icon::Pad:
            pen.ring({0.0f, 0.0f}, 0.96f, 0.035f);
            for (int i = 0; i < 4; ++i) {
                const float a = glm::radians(90.0f * static_cast<float>(i));
                const vec2 d{std::cos(a), std::sin(a)};
                // The arrows point outwards to the right, up, left and down. Their tips at 0.42
                // stay clear of the ring, whose outer edge is at 0.48.
                pen.chevron(d * 0.42f, d * 0.34f, 0.07f, 0.035f);
            }
            break;
        case Icon::Knob:
            pen.ring({0.0f, 0.0f}, 0.98f, 0.06f);
            pen.oval({-0.12f, 0.16f}, {0.42f, 0.3f}, 1.0f);
            break;
        case Icon::Lock:
            pen.ring({0.0f, 0.12f}, 0.4f, 0.08f);
            pen.block({0.0f, -0.12f}, {0.56f, 0.4f}, 0.07f);
            pen.disc({0.0f, -0.08f}, 0.1f, 0.3f);
            pen.line({0.0f, -0.1f}, {0.0f, -0.22f}, 0.05f);
            break;
        case Icon::Play:
            pen.chevron({0.26f, 0.0f}, {-0.14f, 0.0f}, 0.3f, 0.13f);
            break;
        case Icon::Back:
            pen.chevron({-0.26f, 0.0f}, {0.14f, 0.0f}, 0.3f, 0.13f);
            break;
        case Icon::Cross:
            pen.line({-0.24f, -0.24f}, {0.24f, 0.24f}, 0.12f);
            pen.line({-0.24f, 0.24f}, {0.24f, -0.24f}, 0.12f);
            break;
        case Icon::Hammer:
            // A sledgehammer swung up: a long handle with its grip, the heavy head across its top.
            pen.line({-0.26f, -0.34f}, {0.14f, 0.2f}, 0.075f);
            pen.line({-0.26f, -0.34f}, {-0.15f, -0.19f}, 0.1f);  // the grip
            // The handle rises by (0.4, 0.54), about 53 degrees, so -36 sets the head nearly
            // square across it. The band uses the same angle and has to follow if the handle is
            // moved.
            pen.block({0.16f, 0.23f}, {0.46f, 0.2f}, 0.035f, -36.0f);
            pen.block({0.16f, 0.23f}, {0.46f, 0.06f}, 0.02f, -36.0f, 0.75f);  // the band round the head
            pen.block({-0.03f, 0.44f}, {0.08f, 0.2f}, 0.03f, -36.0f, 0.9f);   // the striking face
            break;
        case Icon::Chair:
            // A folding chair from the side: the back, the seat, the crossed legs.
            pen.block({-0.15f, 0.17f}, {0.09f, 0.5f}, 0.03f, -6.0f);
            pen.block({-0.17f, 0.36f}, {0.14f, 0.16f}, 0.04f, -6.0f, 0.85f);  // the backrest
            pen.block({0.04f, -0.04f}, {0.46f, 0.09f}, 0.03f);
            pen.line({-0.16f, -0.06f}, {0.22f, -0.38f}, 0.06f);
            pen.line({0.22f, -0.06f}, {-0.16f, -0.38f}, 0.06f);
            pen.line({-0.24f, -0.38f}, {-0.08f, -0.38f}, 0.05f);
            pen.line({0.14f, -0.38f}, {0.3f, -0.38f}, 0.05f);
            break;
        case Icon::ComboBurst: {
            // A fist punching through a burst: eight spikes round it.
            for (int i = 0; i < 8; ++i) {
                // The 22.5 degree offset leaves the spikes astride the axes, none pointing
                // straight up or sideways. Their ends alternate between 0.48 and 0.42 from the
                // centre for a ragged edge.
                const float a = glm::radians(22.5f + 45.0f * static_cast<float>(i));
                const vec2 d{std::cos(a), std::sin(a)};
                const float reach = i % 2 ? 0.42f : 0.48f;
                pen.line(d * 0.3f, d * reach, 0.07f);
            }
            const vec2 c = pen.place({0.0f, 0.0f});
            const float inner = pen.side * 0.62f;
            // The fist is built by a second call with a rect 0.62 of the side about the same
            // centre, turned by the same angle. That call fills a list of its own, so appending
            // here does not disturb the loop, and coming after the spikes the fist covers their
            // inner ends.
            for (UiStroke& st : iconStrokes(Icon::Fist, {c - vec2(inner * 0.5f), c + vec2(inner * 0.5f)}, rotation, colour))
                out.push_back(st);
            break;
        }
        case Icon::Bust:
            // Head and broad shoulders in one silhouette, as a portrait's stand-in.
            pen.block({0.0f, -0.3f}, {0.8f, 0.36f}, 0.16f);
            pen.block({0.0f, -0.08f}, {0.2f, 0.16f}, 0.05f);
            pen.oval({0.0f, 0.15f}, {0.32f, 0.38f});
            break;
        case Icon::Tag: {
            // Two hands reaching up from either side and meeting palm to palm, with the slap between.
            for (float side : {-1.0f, 1.0f}) {
                // Multiplying x and the rotation by side mirrors the whole hand, so one set of
                // numbers serves both.
                pen.line({side * 0.4f, -0.38f}, {side * 0.12f, -0.02f}, 0.13f);  // the forearm
                pen.block({side * 0.09f, 0.08f}, {0.16f, 0.2f}, 0.06f, side * 20.0f);  // the palm
                for (int f = 0; f < 3; ++f) {
                    // The fingers start 0.03, 0.08 and 0.13 from the middle and grow shorter
                    // outwards, their tips at heights 0.3, 0.275 and 0.25.
                    const float x = side * (0.03f + 0.05f * static_cast<float>(f));
                    pen.line({x, 0.16f}, {x + side * 0.03f, 0.3f - 0.025f * static_cast<float>(f)}, 0.045f);
                }
                pen.line({side * 0.17f, 0.04f}, {side * 0.24f, 0.16f}, 0.045f);  // the thumb
            }
            for (int i = -1; i <= 1; ++i) {
                // Three short rays at 58, 90 and 122 degrees, fanning out above the fingertips.
                const float a = glm::radians(90.0f + 32.0f * static_cast<float>(i));
                const vec2 d{std::cos(a), std::sin(a)};
                pen.line(vec2(0.0f, 0.3f) + d * 0.07f, vec2(0.0f, 0.3f) + d * 0.17f, 0.04f);
            }
            break;
        }
    }
    return out;
}

std::vector<UiStroke> pictureDecor(const engine::UiDrawItem& item) {
    std::vector<UiStroke> out;
    // Comes before the test for a sprite, so that a focused image without one still gets its band.
    if (item.kind == engine::UiDrawItem::Kind::Image && item.focused) {
        // The keyboard's focus: a bright band just outside the widget.
        const float band = std::clamp(0.08f * std::min(item.rect.size().x, item.rect.size().y), 4.0f, 8.0f);
        out.push_back({{item.rect.min - vec2(band), item.rect.max + vec2(band)}, item.rotation, {1.0f, 0.86f, 0.2f, 1.0f},
                       UiShape::Rounded, 2.0f * band, band});
    }
    if (item.kind != engine::UiDrawItem::Kind::Image || item.sprite.empty()) return out;
    const ImageLook look = imageLook(item);
    const engine::PictureLook* picture = game::scenes::pictureLookFor(item.sprite);
    const WidgetState state = widgetState(item);
    const vec2 size = look.rect.size();
    const bool filling = item.fillMethod != engine::FillMethod::None;
    // Filled bars, pictures marked plain and anything under 16 on its shorter side get no rim or
    // sheen. The icon, the focus band and the lock badge do not depend on this.
    const bool plain = filling || (picture && picture->plain) || std::min(size.x, size.y) < 16.0f;
    if (!plain && look.color.w > 0.05f) {
        // One light from above: a rim a shade darker, and a sheen over the upper part.
        const float rim = std::max(1.5f, 0.035f * std::min(size.x, size.y));
        out.push_back({look.rect, item.rotation, {vec3(look.color) * 0.55f, look.color.w}, look.shape, look.cornerRadius,
                       rim});
        // A pressed widget loses its sheen, which adds to the sunken look. Otherwise the ellipse
        // spans 60% of the width and lies between 11% and 41% of the height above the centre,
        // inside the upper half.
        if (state != WidgetState::Pressed) {
            const vec2 c = look.rect.center() + vec2(0.0f, size.y * 0.26f);
            const vec2 half{size.x * 0.3f, size.y * 0.15f};
            out.push_back({{c - half, c + half}, item.rotation, {1.0f, 1.0f, 1.0f, 0.16f * look.color.w},
                           UiShape::Ellipse, 0.0f, 0.0f});
        }
    }
    // A widget that says what it does in words needs no sign over them; a one-letter caption
    // ("+") is a sign itself, and the icon draws it large.
    const bool labelled = item.widget && [&] {
        for (const engine::Text* t : item.widget->gameObject().getComponentsInChildren<engine::Text>())
            if (t->text.size() > 1) return true;
        return false;
    }();
    if (picture && picture->icon != engine::Icon::None && look.color.w > 0.0f && !labelled) {
        // The icon in its own colour, greyed with its widget; on a picture of its own (an icon
        // child of a labelled button) it fills the rect, on a widget it keeps clear of the rim.
        // An icon child greys with the button it sits on.
        const engine::Selectable* holder = nullptr;
        // Looks just one level up: a Selectable further above does not grey the icon. An image
        // with a widget of its own goes by that widget's state instead.
        if (!item.widget && item.graphic)
            if (const engine::Transform* up = item.graphic->transform().parent())
                holder = up->gameObject().getComponent<engine::Selectable>();
        const bool greyed = state == WidgetState::Disabled || state == WidgetState::Locked ||
                            (holder && !holder->interactable);
        vec3 ink = picture->iconColour;
        // Moves 60% of the way to a middle grey, so a white icon drops to 0.73 while keeping a
        // hint of its colour.
        if (greyed) ink = glm::mix(ink, vec3(0.55f), 0.6f);
        // The size comes from the look, not the item, so the icon shrinks together with a pressed
        // button.
        const vec2 c = look.rect.center(), half = size * 0.5f * (item.widget ? 0.8f : 1.0f);
        for (UiStroke& s : iconStrokes(picture->icon, {c - half, c + half}, item.rotation,
                                       {ink, std::min(1.0f, look.color.w * 1.1f)}))
            out.push_back(s);
    }
    if (state == WidgetState::Locked) {
        // On a 100 x 100 widget the badge is 45 across with its centre 24.75 in from the right and
        // top edges, which leaves a margin of 2.25. It is drawn last and with no rotation, so it
        // lies over the icon and stays upright on a turned widget.
        const float d = 0.45f * std::min(size.x, size.y);
        const vec2 c = look.rect.max - vec2(d * 0.55f);
        out.push_back({{c - vec2(d * 0.5f), c + vec2(d * 0.5f)}, 0.0f, {0.1f, 0.1f, 0.12f, 0.9f}, UiShape::Ellipse});
        for (UiStroke& s : iconStrokes(engine::Icon::Lock, {c - vec2(d * 0.42f), c + vec2(d * 0.42f)}, 0.0f,
                                       {0.95f, 0.8f, 0.3f, 1.0f}))
            out.push_back(s);
    }
    return out;
}

// A square of 80, set 30 in from the top and right edges of the canvas. Moving it here moves both
// the drawn button and the place that reacts to the pointer.
Rect adCloseButton() {
    return {{engine::kCanvasSize.x - 110.0f, engine::kCanvasSize.y - 110.0f},
            {engine::kCanvasSize.x - 30.0f, engine::kCanvasSize.y - 30.0f}};
}

namespace {

// The game's own colours: the HUD's night blue, the bars' gold and the trail's red.
constexpr vec4 kAdNight{0.07f, 0.08f, 0.13f, 0.97f};
constexpr vec4 kAdGold{0.98f, 0.82f, 0.16f, 1.0f};
constexpr vec4 kAdRed{0.86f, 0.16f, 0.12f, 1.0f};
constexpr vec4 kAdInk{0.1f, 0.09f, 0.12f, 1.0f};
constexpr vec4 kAdMist{0.8f, 0.83f, 0.9f, 1.0f};

// What the game says of itself in the ads it shows while the network serves none of its own.
struct HouseAd {
    // Shown on the full-screen card and on strips at least 600 wide; narrower strips and
    // card-shaped banners take the short one.
    const char* headline;
    const char* shortHeadline;  // for a small banner
    const char* line;
    const char* action;
    engine::Icon icon;
};
// adOverlay compares the addresses of these entries and steps from one to the next, so they must
// stay in one array with at least two of them. Adding an entry is fine for the index, which uses
// std::size, but changes which ad a unit gets.
constexpr HouseAd kHouseAds[] = {
    {"A NEW CHALLENGER AWAITS", "NEW CHALLENGER", "Ten wrestlers, one belt. Pick yours and step in.", "FIGHT",
     engine::Icon::ComboBurst},
    {"CLIMB THE LADDER", "CLIMB THE LADDER", "Twenty-five levels stand between you and the title.", "PLAY",
     engine::Icon::Star},
    {"BRING THE HAMMER", "BRING THE HAMMER", "Once a match the sledgehammer is yours: make it count.", "PLAY",
     engine::Icon::Hammer},
    {"TAG TEAM NIGHTS", "TAG TEAM NIGHTS", "From level 6 a partner waits on the apron for your hand.", "PLAY",
     engine::Icon::Tag},
};

// The same ad for the same unit, so that a banner does not change under the player's eyes.
const HouseAd& houseAdFor(std::string_view unit, int salt) {
    // The salt shifts the start of the hash, so the same unit can get another ad in another place:
    // banners pass 0, the full-screen ad its format plus 1.
    std::uint32_t h = 2166136261u + static_cast<std::uint32_t>(salt);
    for (const char c : unit) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return kHouseAds[h % std::size(kHouseAds)];
}

void addIcon(std::vector<OverlayBox>& out, engine::Icon icon, const Rect& r, vec4 colour) {
    // The strokes carry over one to one with an empty text, so the text size and text colour given
    // here have nothing to act on.
    for (const UiStroke& s : iconStrokes(icon, r, 0.0f, colour))
        out.push_back({s.rect, s.color, s.shape, "", 20, vec4(1.0f), s.radius, s.rotation, s.ring});
}

OverlayBox textBox(const Rect& r, std::string text, float size, vec4 colour, bool display,
                   engine::TextAlign align = engine::TextAlign::MiddleCenter) {
    // The fill has alpha 0, so only the words show and whatever was added before stays visible
    // behind them. The size is rounded to a whole number.
    OverlayBox b{r, vec4(0.0f), UiShape::Rect, std::move(text), static_cast<int>(std::lround(size)), colour};
    b.display = display;
    b.align = align;
    return b;
}

// The small gold "Ad" mark of an ad, its top left corner at `corner`.
void addAdMark(std::vector<OverlayBox>& out, vec2 corner, float height) {
    // The corner is the top left and y grows upwards, so the rect hangs below it. A height of 16
    // gives a mark 30.4 wide with letters of 12.
    const vec2 size{height * 1.9f, height};
    const Rect r{corner - vec2(0.0f, size.y), corner + vec2(size.x, 0.0f)};
    OverlayBox mark{r, kAdGold, UiShape::Rounded, "Ad", static_cast<int>(std::lround(height * 0.78f)), kAdInk};
    mark.radius = height * 0.3f;
    out.push_back(mark);
}

// A medallion in the trail's red with the ad's icon in gold.
void addMedallion(std::vector<OverlayBox>& out, vec2 centre, float diameter, engine::Icon icon) {
    // Disc, rim and icon are added in that order, since the rim and the icon must lie over the
    // red. The icon's square is 62% of the diameter, so even its corners, at 88%, stay inside the
    // circle.
    const vec2 half(diameter * 0.5f);
    out.push_back({{centre - half, centre + half}, kAdRed, UiShape::Ellipse, "", 20, vec4(1.0f)});
    OverlayBox rim{{centre - half, centre + half}, kAdGold, UiShape::Ellipse, "", 20, vec4(1.0f)};
    rim.ring = std::max(1.5f, diameter * 0.05f);
    out.push_back(rim);
    addIcon(out, icon, {centre - half * 0.62f, centre + half * 0.62f}, kAdGold);
}

void addButton(std::vector<OverlayBox>& out, const Rect& r, const char* caption) {
    OverlayBox b{r, kAdGold, UiShape::Rounded, caption, static_cast<int>(std::lround(r.size().y * 0.56f)), kAdInk};
    // A radius of half the height makes the ends full half circles.
    b.radius = r.size().y * 0.5f;
    b.display = true;
    out.push_back(b);
}

// A banner: a strip (or for a medium rectangle a card) in the HUD's night blue edged in gold, the
// medallion, the headline and, where there is room, the line, the button and the mark.
void addBanner(std::vector<OverlayBox>& out, const Rect& r, const HouseAd& ad) {
    const vec2 size = r.size();
    OverlayBox back{r, kAdNight, UiShape::Rounded, "", 20, vec4(1.0f)};
    back.radius = std::min(12.0f, 0.2f * std::min(size.x, size.y));
    out.push_back(back);
    // The edge is the same box again as a ring; being a copy it takes the rounding too, so set the
    // radius before this line.
    OverlayBox edge = back;
    edge.color = {kAdGold.x, kAdGold.y, kAdGold.z, 0.85f};
    edge.ring = 2.0f;
    out.push_back(edge);
    // Shape decides the layout, not size: 300 x 250 is a card because 250 exceeds 150, while 320 x
    // 50 is a strip.
    if (size.y > size.x * 0.5f) {
        // A card: the medallion over the headline, the line and the button.
        const float u = std::min(size.x, size.y);
        const vec2 c = r.center();
        addMedallion(out, {c.x, r.max.y - 0.26f * size.y}, 0.34f * u, ad.icon);
        out.push_back(textBox({{r.min.x + 10, c.y - 0.02f * size.y}, {r.max.x - 10, c.y + 0.1f * size.y}}, ad.shortHeadline,
                              0.09f * u, kAdGold, true));
        out.push_back(textBox({{r.min.x + 14, c.y - 0.2f * size.y}, {r.max.x - 14, c.y - 0.03f * size.y}}, ad.line,
                              0.055f * u, kAdMist, false));
        addButton(out, {{c.x - 0.25f * size.x, r.min.y + 0.07f * size.y}, {c.x + 0.25f * size.x, r.min.y + 0.2f * size.y}},
                  ad.action);
        addAdMark(out, {r.min.x + 8, r.max.y - 8}, std::clamp(0.06f * u, 11.0f, 16.0f));
        return;
    }
    const float h = size.y;
    // Strips from 600 up have room to spare, so the medallion and the button each move inwards by
    // half the height; the offsets below must agree on that.
    const bool wide = size.x >= 600.0f;
    const float pad = 0.14f * h;
    addMedallion(out, {r.min.x + pad + 0.4f * h + (wide ? 0.5f * h : 0.0f), r.center().y}, 0.8f * h, ad.icon);
    // 1.7 times the height, but at least 70 so that the caption has room on strips lower than
    // about 41.
    const float buttonW = std::max(70.0f, 1.7f * h);
    const Rect button{{r.max.x - pad - buttonW, r.center().y - 0.27f * h}, {r.max.x - pad, r.center().y + 0.27f * h}};
    if (wide) addButton(out, {button.min - vec2(0.5f * h, 0.0f), button.max - vec2(0.5f * h, 0.0f)}, ad.action);
    else addButton(out, button, ad.action);
    // The text takes what is left between medallion and button. On 728 x 90 the pad is 12.6, the
    // medallion runs from 57.6 to 129.6 and the shifted button starts at 517.4, so the text gets
    // 151.2 to 504.8.
    const float textLeft = r.min.x + 2.0f * pad + 0.8f * h + (wide ? 0.5f * h : 0.0f) + 0.1f * h;
    const float textRight = (wide ? button.min.x - 0.5f * h : button.min.x) - pad;
    // Two lines need both the width and a height of 70; at 90 high they come out at sizes 31 and
    // 18. Lower or narrower strips show one headline over the full height, at size 18 for 320 x
    // 50.
    if (wide && h >= 70.0f) {
        out.push_back(textBox({{textLeft, r.center().y + 0.02f * h}, {textRight, r.max.y - 0.08f * h}}, ad.headline,
                              0.34f * h, kAdGold, true, engine::TextAlign::MiddleLeft));
        out.push_back(textBox({{textLeft, r.min.y + 0.1f * h}, {textRight, r.center().y - 0.02f * h}}, ad.line, 0.2f * h,
                              kAdMist, false, engine::TextAlign::MiddleLeft));
    } else {
        out.push_back(textBox({{textLeft, r.min.y}, {textRight, r.max.y}}, wide ? ad.headline : ad.shortHeadline,
                              std::clamp(0.36f * h, 12.0f, 30.0f), kAdGold, true, engine::TextAlign::MiddleLeft));
    }
    addAdMark(out, {r.min.x + 0.1f * h, r.max.y - 0.1f * h}, std::clamp(0.24f * h, 10.0f, 16.0f));
}

}  // namespace

// Gives one rect per banner in the order of bannersOnScreen; adOverlay pairs the two lists by
// index, so no banner may be skipped here.
std::vector<Rect> bannerRects(const engine::LocalAdNetwork& ads) {
    std::vector<Rect> out;
    const vec2 canvas = engine::kCanvasSize;
    for (const auto& b : ads.bannersOnScreen()) {
        // A width of 0 or less means the full width of the canvas, and a height below 1 is raised
        // to 1.
        const float w = b.width > 0 ? static_cast<float>(b.width) : canvas.x;
        const float h = static_cast<float>(std::max(b.height, 1));
        // Starts at the top centre, so the cases below change only the coordinate in which they
        // differ.
        float x = (canvas.x - w) * 0.5f, y = canvas.y - h;
        switch (b.position) {
            case engine::AdPosition::Top: break;
            case engine::AdPosition::Bottom: y = 0.0f; break;
            case engine::AdPosition::TopLeft: x = 0.0f; break;
            case engine::AdPosition::TopRight: x = canvas.x - w; break;
            case engine::AdPosition::BottomLeft: x = 0.0f, y = 0.0f; break;
            case engine::AdPosition::BottomRight: x = canvas.x - w, y = 0.0f; break;
            case engine::AdPosition::Center: y = (canvas.y - h) * 0.5f; break;
        }
        out.push_back({{x, y}, {x + w, y + h}});
    }
    return out;
}

std::vector<OverlayBox> adOverlay(const engine::LocalAdNetwork& ads) {
    std::vector<OverlayBox> out;
    const std::vector<Rect> rects = bannerRects(ads);
    const auto banners = ads.bannersOnScreen();
    // Banners go in first: when a full-screen ad is up, its opaque background, added later, covers
    // them.
    for (std::size_t i = 0; i < rects.size(); ++i) addBanner(out, rects[i], houseAdFor(banners[i].unitId, 0));
    const auto shown = ads.onScreen();
    if (!shown) return out;

    // Over everything: the hall's dark, gold beams fanning out behind a card.
    out.push_back({engine::Canvas::rect(), {0.03f, 0.03f, 0.06f, 1.0f}, UiShape::Rect, "", 20, vec4(1.0f)});
    const vec2 centre{640.0f, 380.0f};
    for (int i = 0; i < 9; ++i) {
        OverlayBox beam{{centre - vec2(34.0f, 600.0f), centre + vec2(34.0f, 600.0f)}, {kAdGold.x, kAdGold.y, kAdGold.z, 0.035f},
                        UiShape::Rect, "", 20, vec4(1.0f)};
        // Nine beams from -80 to 80 degrees in steps of 20, the fifth upright. Each is 1200 long
        // and centred behind the card, so it shows on both sides of it.
        beam.rotation = -80.0f + 20.0f * static_cast<float>(i);
        out.push_back(beam);
    }
    const Rect card{{240.0f, 130.0f}, {1040.0f, 610.0f}};
    OverlayBox back{card, {0.08f, 0.09f, 0.15f, 1.0f}, UiShape::Rounded, "", 20, vec4(1.0f)};
    back.radius = 24.0f;
    out.push_back(back);
    OverlayBox edge = back;
    edge.color = kAdGold;
    edge.ring = 3.0f;
    out.push_back(edge);

    const double left = std::max(0.0, shown->length - shown->elapsed);
    // A length of 0 would divide by zero; such an ad counts as finished and its bar is full.
    const float progress =
        shown->length > 0.0 ? static_cast<float>(std::clamp(shown->elapsed / shown->length, 0.0, 1.0)) : 1.0f;
    if (shown->consentForm) {
        // Not an ad: the game's own question, with no mark.
        addMedallion(out, {640.0f, 490.0f}, 120.0f, engine::Icon::Shield);
        out.push_back(textBox({{260.0f, 350.0f}, {1020.0f, 410.0f}}, "YOUR PRIVACY CHOICES", 48, kAdGold, true));
        out.push_back(textBox({{260.0f, 280.0f}, {1020.0f, 330.0f}}, "Close to accept and go on", 26, kAdMist, false));
    } else {
        // Another of the house ads than the banner on screen shows.
        const HouseAd* pick = &houseAdFor(shown->unitId, static_cast<int>(shown->format) + 1);
        // The two salts can still land on the same entry, so the pointers are compared with the
        // first banner's ad. On a match the next entry is taken, the last one wrapping round to
        // the first.
        if (!banners.empty() && pick == &houseAdFor(banners.front().unitId, 0))
            pick = &kHouseAds[static_cast<std::size_t>(pick - kHouseAds + 1) % std::size(kHouseAds)];
        const HouseAd& ad = *pick;
        addAdMark(out, {card.min.x + 20.0f, card.max.y - 18.0f}, 22.0f);
        addMedallion(out, {640.0f, 500.0f}, 140.0f, ad.icon);
        // One line across the card: the display face's capitals take about 0.68 of their size each.
        const float headlineSize =
            std::min(54.0f, 740.0f / (0.68f * static_cast<float>(std::string_view(ad.headline).size())));
        out.push_back(textBox({{260.0f, 360.0f}, {1020.0f, 420.0f}}, ad.headline, headlineSize, kAdGold, true));
        out.push_back(textBox({{270.0f, 305.0f}, {1010.0f, 350.0f}}, ad.line, 24, kAdMist, false));
        addButton(out, {{530.0f, 225.0f}, {750.0f, 285.0f}}, ad.action);
        const bool pays = engine::paysReward(shown->format);
        std::string count;
        // Rounded up, so 4.2 seconds left reads as 5 and the count does not show 0 while time
        // remains. At the end a paying format says so, and the others show an empty line.
        if (pays) count = left > 0.0 ? fmt::format("Reward in {:.0f} s", std::ceil(left)) : "Reward earned";
        else count = left > 0.0 ? fmt::format("{:.0f} s", std::ceil(left)) : "";
        out.push_back(textBox({{340.0f, 170.0f}, {940.0f, 205.0f}}, count, 20, kAdMist, false));
        OverlayBox track{{{340.0f, 150.0f}, {940.0f, 160.0f}}, {0.25f, 0.27f, 0.34f, 1.0f}, UiShape::Rounded, "", 20, vec4(1.0f)};
        track.radius = 5.0f;
        out.push_back(track);
        OverlayBox fill = track;
        // At least 10, twice the track's radius, so the fill begins as a round dot instead of a
        // sliver. Half way it ends at 640, and when finished at 940, the end of the track.
        fill.rect.max.x = 340.0f + std::max(10.0f, 600.0f * progress);
        fill.color = kAdGold;
        out.push_back(fill);
    }
    // Added for the consent form and the ads alike, and after everything else so that nothing
    // covers it.
    OverlayBox close{adCloseButton(), {0.85f, 0.87f, 0.9f, 1.0f}, UiShape::Ellipse, "", 20, vec4(1.0f)};
    out.push_back(close);
    const vec2 c = adCloseButton().center();
    addIcon(out, engine::Icon::Cross, {c - vec2(22.0f), c + vec2(22.0f)}, kAdInk);
    return out;
}

std::vector<OverlayBox> KeyHintOverlay::boxes(const std::vector<game::DesktopControls::Hint>& hints) {
    // Time is counted in calls, so this must run once per frame; a second call in the same frame
    // would make the hints appear twice as fast.
    ++frame_;
    std::unordered_map<std::string, int> since;
    std::vector<OverlayBox> out;
    for (const game::DesktopControls::Hint& hint : hints) {
        // The lookup uses the map of the previous call while a new one is filled. A target seen
        // before keeps its first frame; a new one starts at the present frame with k = 0.
        const auto it = shownSince_.find(hint.target);
        const int from = it != shownSince_.end() ? it->second : frame_;
        since[hint.target] = from;
        // Drawn as its button is: clear on the frame it appears, whole after the entrance.
        const float k = std::clamp(static_cast<float>(frame_ - from) / static_cast<float>(PanelFade::kFrames), 0.0f, 1.0f);
        // An estimate from the length of the text: two characters give a box 36 wide.
        const float width = 14.0f + 11.0f * static_cast<float>(hint.text.size());
        // The middle of the box's left edge. A box 36 wide starts 12.6 inside the button's right
        // edge and sticks out 23.4 beyond it, centred 10 below the top.
        const vec2 corner = hint.button.max - vec2(width * 0.35f, 10.0f);
        out.push_back({{corner - vec2(0.0f, 12.0f), corner + vec2(width, 12.0f)}, {0.05f, 0.05f, 0.08f, 0.8f * k},
                       UiShape::Rounded, hint.text, 16, {1.0f, 0.9f, 0.45f, k}});
    }
    // Replacing the map drops the targets not hinted this time, so it does not grow, and a hint
    // that comes back fades in afresh.
    shownSince_ = std::move(since);
    return out;
}

// Returns true when the ad takes the event and false when it belongs to the game.
bool AdOverlayPointer::handle(engine::LocalAdNetwork& ads, engine::PointerPhase phase, vec2 point) {
    if (!ads.onScreen()) {
        // Forgets a press whose ad has gone before the release, so that it cannot count as a press
        // on the next ad.
        pressed_ = false;
        return false;
    }
    const bool onClose = adCloseButton().contains(point);
    switch (phase) {
        case engine::PointerPhase::Down:
            pressed_ = true;
            // The place of the press is kept because the release alone does not tell what was
            // meant.
            onClose_ = onClose;
            break;
        case engine::PointerPhase::Drag: break;
        case engine::PointerPhase::Up:
            if (!pressed_) return false;  // a press the game took before the ad came up ends in the game
            // Press and release must agree: both on the button closes the ad, both off it clicks
            // the ad. Sliding on or off the button in between does neither, which lets the player
            // change their mind, yet the release is still kept from the game.
            if (onClose_ && onClose)
                ads.closeOnScreen();
            else if (!onClose_ && !onClose)
                ads.clickOnScreen();
            pressed_ = false;
            break;
    }
    return true;
}

}  // namespace app::view
