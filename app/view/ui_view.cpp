#include "app/view/ui_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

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
    w = std::max(w, 1);
    h = std::max(h, 1);
    const float aspect = engine::kCanvasSize.x / engine::kCanvasSize.y;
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
    const float fromBottom = static_cast<float>(windowHeight) - y;
    return {(x - static_cast<float>(v.x)) / v.scale(), (fromBottom - static_cast<float>(v.y)) / v.scale()};
}

vec3 pictureColor(std::string_view sprite) {
    if (const engine::PictureLook* look = game::scenes::pictureLookFor(sprite)) return look->colour;
    // A picture the game does not describe: a colour of its own, the same every time.
    std::uint32_t hash = 2166136261u;
    for (char c : lower(sprite)) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hsv(static_cast<float>(hash % 360u), 0.55f, 0.6f);
}

ImageLook imageLook(const engine::UiDrawItem& item) {
    ImageLook look;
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
    const bool squarish = std::fabs(size.x - size.y) <= 0.15f * std::max(size.x, size.y);
    if (squarish && picture && picture->round)
        look.shape = UiShape::Ellipse;
    else {
        look.shape = UiShape::Rounded;
        look.cornerRadius = std::min(12.0f, 0.25f * std::min(size.x, size.y));
    }
    return look;
}

bool showsPictureName(const engine::UiDrawItem& item) {
    if (item.kind != engine::UiDrawItem::Kind::Image || item.sprite.empty() || item.fillMethod != engine::FillMethod::None ||
        item.rect.size().y < 24.0f || !item.graphic)
        return false;
    // A picture the game gives a look of its own is that look, not a name.
    if (game::scenes::pictureLookFor(item.sprite)) return false;
    // Graphics under it are drawn over its name: a frame with its fill, a pad with its knob.
    engine::GameObject& o = item.graphic->gameObject();
    if (o.getComponentsInChildren<engine::Graphic>().size() > 1) return false;
    const engine::Transform* parent = o.transform().parent();
    if (!parent) return true;
    engine::GameObject& widget = parent->gameObject();
    return !(widget.getComponent<engine::Selectable>() && widget.getComponentInChildren<engine::Text>());
}

Rect adCloseButton() {
    return {{engine::kCanvasSize.x - 110.0f, engine::kCanvasSize.y - 110.0f},
            {engine::kCanvasSize.x - 30.0f, engine::kCanvasSize.y - 30.0f}};
}

std::vector<OverlayBox> adOverlay(const engine::LocalAdNetwork& ads) {
    std::vector<OverlayBox> out;
    const vec2 canvas = engine::kCanvasSize;
    for (const auto& b : ads.bannersOnScreen()) {
        const float w = b.width > 0 ? static_cast<float>(b.width) : canvas.x;
        const float h = static_cast<float>(std::max(b.height, 1));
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
        OverlayBox box{{{x, y}, {x + w, y + h}}, {0.96f, 0.96f, 0.9f, 0.95f}, UiShape::Rect,
                       fmt::format("AD  {}", b.unitId), std::clamp(static_cast<int>(h * 0.35f), 10, 24),
                       {0.15f, 0.15f, 0.2f, 1.0f}};
        out.push_back(std::move(box));
    }
    if (const auto shown = ads.onScreen()) {
        out.push_back({engine::Canvas::rect(), {0.05f, 0.06f, 0.1f, 0.96f}, UiShape::Rect, "", 20, vec4(1.0f)});
        const std::string title = shown->consentForm ? "Your privacy choices"
                                                     : fmt::format("{} ad", engine::adFormatName(shown->format));
        out.push_back({{{240.0f, 400.0f}, {1040.0f, 520.0f}}, vec4(0.0f), UiShape::Rect, title, 48, vec4(1.0f)});
        const std::string detail = shown->consentForm ? "Close to accept and go on" : shown->unitId;
        out.push_back({{{240.0f, 330.0f}, {1040.0f, 390.0f}}, vec4(0.0f), UiShape::Rect, detail, 24,
                       {0.75f, 0.78f, 0.85f, 1.0f}});
        const float progress = shown->length > 0.0 ? static_cast<float>(std::clamp(shown->elapsed / shown->length, 0.0, 1.0))
                                                   : 1.0f;
        out.push_back({{{340.0f, 250.0f}, {940.0f, 266.0f}}, {0.25f, 0.27f, 0.32f, 1.0f}, UiShape::Rounded, "", 20, vec4(1.0f)});
        out.push_back({{{340.0f, 250.0f}, {340.0f + 600.0f * progress, 266.0f}}, {0.95f, 0.75f, 0.2f, 1.0f},
                       UiShape::Rounded, "", 20, vec4(1.0f)});
        const double left = std::max(0.0, shown->length - shown->elapsed);
        out.push_back({{{340.0f, 200.0f}, {940.0f, 240.0f}}, vec4(0.0f), UiShape::Rect,
                       left > 0.0 ? fmt::format("{:.0f} s", std::ceil(left)) : "done", 20, {0.75f, 0.78f, 0.85f, 1.0f}});
        out.push_back({adCloseButton(), {0.85f, 0.87f, 0.9f, 1.0f}, UiShape::Ellipse, "X", 36, {0.1f, 0.1f, 0.12f, 1.0f}});
    }
    return out;
}

bool AdOverlayPointer::handle(engine::LocalAdNetwork& ads, engine::PointerPhase phase, vec2 point) {
    if (!ads.onScreen()) {
        pressed_ = false;
        return false;
    }
    const bool onClose = adCloseButton().contains(point);
    switch (phase) {
        case engine::PointerPhase::Down:
            pressed_ = true;
            onClose_ = onClose;
            break;
        case engine::PointerPhase::Drag: break;
        case engine::PointerPhase::Up:
            if (!pressed_) return false;  // a press the game took before the ad came up ends in the game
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
