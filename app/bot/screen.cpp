/*
 * Turns the current UI into what the bot can act on: points where a press lands, bar fill,
 * rectangles and label text. A button counts as pressable only when the topmost pointer target at
 * some point inside it leads back to that button, so covered ones drop out. Nothing is cached
 * between calls, so each answer holds for the world as it stands; missing objects give an empty
 * result.
 */
#include "app/bot/screen.h"

#include <array>
#include <limits>

namespace app::bot {

using engine::vec2;

bool reachesHandler(const engine::World& world, const engine::UiPointerHandler& handler, vec2 point) {
    const engine::PointerTarget* top = world.topTargetAt(point);
    if (!top) return false;
    // The top target may be the handler itself; otherwise it is a graphic that passes the press on
    // to one.
    if (dynamic_cast<const engine::UiPointerHandler*>(top) == &handler) return true;
    const auto* graphic = dynamic_cast<const engine::Graphic*>(top);
    return graphic && graphic->handlerFor(engine::UiPointerHandler::Down) == &handler;
}

bool reaches(const engine::World& world, const engine::Selectable& widget, vec2 point) {
    const auto* graphic = dynamic_cast<const engine::Graphic*>(world.topTargetAt(point));
    if (!graphic) return false;
    const engine::UiPointerHandler* handler =
        graphic->handlerFor(engine::UiPointerHandler::Down | engine::UiPointerHandler::Click);
    // A graphic with no handler gives null here, which never equals the widget's address.
    return handler == static_cast<const engine::UiPointerHandler*>(&widget);
}

std::optional<vec2> pressPoint(const engine::World& world, const engine::Button& button) {
    if (!button.takesTouches()) return std::nullopt;
    const engine::Graphic* look = button.target();
    if (look && look->color.w <= 0.02f) return std::nullopt;
    const engine::Rect r = button.rect();
    if (r.size().x <= 0.0f || r.size().y <= 0.0f) return std::nullopt;
    // The centre first, then a ring of points a quarter and then an eighth in from the edges.
    constexpr std::array<vec2, 9> kSpots{vec2{0.5f, 0.5f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.75f},
                                         {0.125f, 0.125f}, {0.875f, 0.125f}, {0.125f, 0.875f}, {0.875f, 0.875f}};
    // The first spot that reaches the button wins, so a partly covered one can still be pressed.
    // With min (100, 200) and size (80, 40) the centre tried is (140, 220), then (120, 220).
    for (const vec2 s : kSpots) {
        const vec2 p = r.min + s * r.size();
        if (!engine::Canvas::rect().contains(p)) continue;
        if (reaches(world, button, p)) return p;
    }
    return std::nullopt;
}

std::vector<SeenButton> pressableButtons(const engine::World& world) {
    std::vector<SeenButton> out;
    for (engine::Button* b : world.findObjectsOfType<engine::Button>())
        if (const auto p = pressPoint(world, *b)) out.push_back({b->gameObject().name(), b, *p});
    return out;
}

std::optional<SeenButton> pressable(const engine::World& world, std::string_view name) {
    return pressable(world, world.findObjectsOfType<engine::Button>(), name);
}

std::optional<SeenButton> pressable(const engine::World& world, const std::vector<engine::Button*>& buttons,
                                    std::string_view name) {
    // Names may repeat: a match that cannot be pressed is passed over for the next one.
    for (engine::Button* b : buttons)
        if (b->gameObject().name() == name)
            if (const auto p = pressPoint(world, *b)) return SeenButton{std::string(name), b, *p};
    return std::nullopt;
}

std::optional<float> barShare(const engine::World& world, std::string_view name) {
    const engine::GameObject* o = world.find(name);
    if (!o) return std::nullopt;
    const auto* slider = o->getComponent<engine::Slider>();
    if (!slider || !slider->isActiveAndEnabled()) return std::nullopt;
    return slider->normalizedValue();
}

std::optional<engine::Rect> shownRect(const engine::World& world, std::string_view name) {
    const engine::GameObject* o = world.find(name);
    if (!o) return std::nullopt;
    const auto* rt = o->getComponent<engine::RectTransform>();
    if (!rt) return std::nullopt;
    return rt->rect();
}

bool childShown(const engine::World& world, std::string_view parent, std::string_view child) {
    const engine::GameObject* o = world.find(parent);
    if (!o) return false;
    // Direct children only; one active match is enough.
    for (const engine::Transform* c : o->transform().children())
        if (c->gameObject().name() == child && c->gameObject().activeInHierarchy()) return true;
    return false;
}

std::string shownText(const engine::World& world, std::string_view name) {
    engine::GameObject* o = world.find(name);
    if (!o) return {};
    const engine::Text* t = o->getComponent<engine::Text>();
    // The name may belong to the label itself or to an object holding it.
    if (!t) t = o->getComponentInChildren<engine::Text>();
    // Hidden text reads as empty, which numberIn turns into no number.
    return t && t->visible() ? t->text : std::string();
}

// Reads the first run of digits: "1,250 coins" gives 1250, and "3, 4" gives 3 because that comma
// has no digit after it. A minus sign is skipped like other leading text.
std::optional<long> numberIn(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    if (i == text.size()) return std::nullopt;
    long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') continue;
        if (c < '0' || c > '9') break;
        // Checked before multiplying, so that ten times v plus a digit up to 9 cannot overflow.
        if (v > (std::numeric_limits<long>::max() - 9) / 10) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace app::bot
