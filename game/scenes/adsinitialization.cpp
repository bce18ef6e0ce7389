#include <string>

#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"
#include "game/state/scenes.h"
#include "game/menus/StartUp.h"
#include "game/services/AdsManager.h"
#include "game/services/BannerBgManager.h"
#include "game/services/PlumoInitializer.h"

namespace game::scenes {

namespace {
// A full-screen overlay over every other canvas: a dark panel that takes the touches, and a line of
// text in the middle. Built inactive; the ad manager shows it while it waits for an ad.
engine::GameObject* waitingOverlay(engine::World& world, const char* name, engine::GameObject* parent,
                                   const std::string& message) {
    engine::GameObject* overlay = world.createObject(name, parent);
    auto* canvas = overlay->addComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::Overlay;
    canvas->sortingOrder = 100;

    engine::GameObject* back = panel(world, overlay, "Panel", {0.0f, 0.0f, 0.0f, 0.75f});
    darkLabel(widget(world, back, "Message", engine::vec2(0.5f), engine::vec2(0.0f), {640.0f, 60.0f}), message, 28,
              engine::TextAlign::MiddleCenter);

    overlay->setActive(false);
    return overlay;
}
}  // namespace

// The surviving ad manager and remote-configuration start-up object. The manager's waiting
// overlays and banner background are its children, so they survive with it.
void buildAdsinitialization(engine::World& world) {
    engine::GameObject* ads = world.createObject("AdsManager");
    engine::GameObject* feature = waitingOverlay(world, "Adsfeature", ads, "Loading ad...");
    engine::GameObject* reward = waitingOverlay(world, "Adsreward", ads, "Loading your reward...");
    auto* painter = world.createObject("BannerBackground", ads)->addComponent<BannerBgManager>();

    auto* manager = ads->addComponent<AdsManager>();
    manager->Adsfeature = feature;
    manager->Adsreward = reward;
    manager->bannerBGScript = painter;
    manager->smallBanneradPosition = engine::AdPosition::Top;
    manager->adeptiveBanneradPosition = engine::AdPosition::Top;
    manager->bigBanneradPosition = engine::AdPosition::BottomLeft;

    world.createObject("PlumoInitializer")->addComponent<PlumoInitializer>();

    // What the player sees meanwhile.
    engine::GameObject* canvas = menuCanvas(world, "Canvas");
    menuTitle(world, canvas, "WRESTLE", "Ten wrestlers. Twenty-five bouts. One ladder.");
    label(widget(world, canvas, "LoadingText", {0.5f, 0.0f}, {0.0f, 320.0f}, {800.0f, 40.0f}), "Warming up the crowd...",
          26, engine::TextAlign::MiddleCenter, {0.88f, 0.9f, 0.95f, 1.0f});

    // The splash follows once the network has had its time to start.
    world.createObject("StartGameWithGDPR")->addComponent<StartGameWithGDPR>()->nextSceneName = std::string(Splash);
}

}  // namespace game::scenes
