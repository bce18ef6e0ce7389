#include <string>

#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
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
}

}  // namespace game::scenes
