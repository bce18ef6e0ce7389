/*
 * Adds the top row of a menu screen (title, back button, coin balance), a canvas with a chosen
 * mode and order, a drawn padlock and a loading overlay. The pieces are laid out with fixed
 * offsets from an anchor on their parent. Callers keep the returned pointers to fill in the text
 * or to switch the overlay on.
 */
#include "game/scenes/menu_parts.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/sim/tween.h"
#include "game/common/MenuKeys.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"
#include "game/services/BannerClearance.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::vec4;
using engine::World;

GameObject* screenCanvas(World& world, const std::string& name, engine::RenderMode mode, int sortingOrder) {
    GameObject* o = world.createObject(name);
    auto* canvas = o->addComponent<engine::Canvas>();
    canvas->renderMode = mode;
    canvas->sortingOrder = sortingOrder;
    o->addComponent<engine::RectTransform>();
    // Clear of the banner along the top, like every menu.
    o->addComponent<BannerClearance>();
    return o;
}

engine::Text* screenTitle(World& world, GameObject* parent, const std::string& text) {
    return label(widget(world, parent, "Title", {0.5f, 1.0f}, {0.0f, -48.0f}, {760.0f, 60.0f}), text, 40,
                 engine::TextAlign::MiddleCenter, kPale);
}

GameObject* backButton(World& world, GameObject* parent, GameObject* target, const char* component,
                       const char* operation, GameObject* clickSound) {
    GameObject* b = menuButton(world, parent, {"BackButton", "< BACK", {0.0f, 1.0f}, {90.0f, -48.0f}, {130.0f, 56.0f},
                                               "menu_button_grey", 22},
                               target, component, operation, clickSound);
    // The key calls the operation directly, without the button's bounce or click sound. Unlike
    // menuButton, this needs a target that is not null.
    target->addComponent<BackKey>()->onBack.add(target, component, operation);
    return b;
}

// The given name goes to the balance text, which starts empty until the caller fills it; the badge
// itself is called CoinBadge.
engine::Text* coinBadge(World& world, GameObject* parent, const std::string& name) {
    GameObject* badge = widget(world, parent, "CoinBadge", {1.0f, 1.0f}, {-130.0f, -48.0f}, {220.0f, 56.0f});
    picture(badge, "coin_panel", kWhite, false);
    GameObject* icon = widget(world, badge, "CoinIcon", {0.0f, 0.5f}, {30.0f, 0.0f}, {36.0f, 36.0f});
    picture(icon, "coin_icon", kWhite, false);
    label(group(world, icon, "Mark"), "$", 22, engine::TextAlign::MiddleCenter, {0.45f, 0.3f, 0.02f, 1.0f});
    return label(widget(world, badge, name, {0.0f, 0.5f}, {125.0f, 0.0f}, {150.0f, 44.0f}), "", 28,
                 engine::TextAlign::MiddleLeft, kGold);
}

void padlock(World& world, GameObject* body, vec4 colour) {
    // The shackle: an upturned U of three bars standing on the body.
    const auto* rt = body->getComponent<engine::RectTransform>();
    const vec2 size = rt ? rt->sizeDelta : vec2(40.0f);
    // The parts scale with the body: one of 56 by 46 gets a shackle about 34.7 by 25.3 with bars
    // 6.7 thick. Below a width of 25 the bars stay 3 thick.
    const float w = size.x * 0.62f, h = size.y * 0.55f, bar = std::max(3.0f, size.x * 0.12f);
    GameObject* shackle = widget(world, body, "Shackle", {0.5f, 1.0f}, {0.0f, h * 0.5f}, {w, h});
    // Each bar is moved in by half its thickness, so its outer edge lines up with the shackle's
    // box.
    picture(widget(world, shackle, "Left", {0.0f, 0.0f}, {bar * 0.5f, h * 0.5f}, {bar, h}), "", colour, false);
    picture(widget(world, shackle, "Right", {1.0f, 0.0f}, {-bar * 0.5f, h * 0.5f}, {bar, h}), "", colour, false);
    picture(widget(world, shackle, "Top", {0.5f, 1.0f}, {0.0f, -bar * 0.5f}, {w, bar}), "", colour, false);
    // The keyhole.
    picture(widget(world, body, "Keyhole", {0.5f, 0.5f}, {0.0f, 0.0f}, {bar, size.y * 0.35f}), "",
            {0.1f, 0.1f, 0.12f, 0.9f}, false);
}

GameObject* loadingOverlay(World& world, const std::string& name, const std::string& message) {
    GameObject* overlay = screenCanvas(world, name, engine::RenderMode::Overlay, 50);
    panel(world, overlay, "Shade", {0.03f, 0.04f, 0.07f, 0.93f});
    label(widget(world, overlay, "Message", {0.5f, 0.5f}, {0.0f, 40.0f}, {800.0f, 70.0f}), message, 40,
          engine::TextAlign::MiddleCenter, kPale);
    GameObject* track = widget(world, overlay, "Track", {0.5f, 0.5f}, {0.0f, -30.0f}, {420.0f, 14.0f});
    picture(track, "", {0.2f, 0.22f, 0.3f, 1.0f}, false);
    // A bar that fills and empties while the overlay is up.
    GameObject* runner = widget(world, track, "Runner", {0.0f, 0.5f}, {0.0f, 0.0f}, {420.0f, 14.0f}, {0.0f, 0.5f});
    picture(runner, "", kGold, false);
    // The runner's pivot is its left edge, so scaling x stretches it rightwards, from 21 units to
    // the track's full 420.
    auto* run = runner->addComponent<engine::TweenScale>();
    run->from = {0.05f, 1.0f, 1.0f};
    run->to = {1.0f, 1.0f, 1.0f};
    run->duration = 1.2f;
    // Keeps the bar moving when game time is slowed or stopped.
    run->ignoreTimeScale = true;
    run->loop = engine::TweenLoop::PingPong;
    overlay->setActive(false);
    return overlay;
}

}  // namespace game::scenes
