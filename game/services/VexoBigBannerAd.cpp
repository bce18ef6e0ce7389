/*
 * Ties the ad manager's big banner to this component being enabled: onEnable has it shown,
 * onDisable takes it down. BigBanner, also callable by name, is a separate route that requests a
 * banner of the chosen style. The manager is looked up at each use, and without one the two
 * showing routes log an error while onDisable just returns.
 */
#include "game/services/VexoBigBannerAd.h"

#include "engine/core/log.h"
#include "game/services/AdsManager.h"
#include "game/services/BannerBgManager.h"

namespace game {

engine::WorldLocal<engine::Ref<VexoBigBannerAd>> VexoBigBannerAd::instance;

const engine::OpTable& VexoBigBannerAd::operations() const {
    static const engine::OpTable table{engine::op("BigBanner", &VexoBigBannerAd::BigBanner)};
    return table;
}

void VexoBigBannerAd::start() { instance = this; }

// Runs before either showing route, so a changed `bannerstyle` counts from the next call and a
// `size` set by hand is overwritten.
void VexoBigBannerAd::setBannerSize() {
    switch (bannerstyle) {
        case adsize::banner: size = engine::AdSize::banner(); break;
        case adsize::smartbanner: size = engine::AdSize::smartBanner(); break;
        case adsize::bigbanner: size = engine::AdSize::mediumRectangle(); break;
    }
}

void VexoBigBannerAd::onEnable() {
    setBannerSize();
    AdsManager* manager = AdsManager::Instance.get();
    if (!manager) {
        engine::Debug::logError("VexoBigBannerAd: there is no ad manager, so no big banner is shown");
        return;
    }
    // Show_Big_Banner takes no arguments, so the position is left in the manager's field first;
    // `size` is not passed on this route.
    manager->bigBanneradPosition = adPosition;
    manager->Show_Big_Banner();
}

void VexoBigBannerAd::onDisable() {
    AdsManager* manager = AdsManager::Instance.get();
    if (!manager) return;
    manager->DestorybIGBanner();
    if (manager->bannerBGScript) manager->bannerBGScript->ClearNative();
}

void VexoBigBannerAd::BigBanner() {
    setBannerSize();
    AdsManager* manager = AdsManager::Instance.get();
    if (!manager) {
        engine::Debug::logError("VexoBigBannerAd: there is no ad manager, so no banner is requested");
        return;
    }
    manager->bigBanneradPosition = adPosition;
    if (manager->bannerBGScript) manager->bannerBGScript->SetDefaultNativeSize();
    engine::Debug::log("VexoBigBannerAd Script " + size.describe());
    manager->RequestBanner(size, adPosition);
}

}  // namespace game
