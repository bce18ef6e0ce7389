/*
 * Routes an ad test panel's button presses to the ad manager. Handlers that reach the manager look
 * up AdsManager::Instance at the moment of the press and keep no pointer, so a manager that
 * appears later or replaces another is picked up without any rewiring.
 */
#include "game/services/AdsTest.h"

#include "game/services/AdsManager.h"

namespace game {

const engine::OpTable& AdsTest::operations() const {
    // Built on the first call and shared by every AdsTest, so it may hold method pointers but
    // nothing belonging to one instance.
    static const engine::OpTable table{
        engine::op("VexoBanner", &AdsTest::VexoBanner),
        engine::op("VexoAdaptiveBanner", &AdsTest::VexoAdaptiveBanner),
        engine::op("VexoIntersitial", &AdsTest::VexoIntersitial),
        engine::op("VexoReward", &AdsTest::VexoReward),
        engine::op("VexoOpenapp", &AdsTest::VexoOpenapp),
        engine::op("VexoBigBanner", &AdsTest::VexoBigBanner),
        engine::op("VexoDestroyBigBanner", &AdsTest::VexoDestroyBigBanner),
        engine::op("VexoTopBannerDestroy", &AdsTest::VexoTopBannerDestroy),
    };
    return table;
}

void AdsTest::VexoBanner() {
    if (AdsManager* m = AdsManager::Instance.get()) m->TopBannerVexo();
}
void AdsTest::VexoAdaptiveBanner() {
    if (AdsManager* m = AdsManager::Instance.get()) m->TopBannerVexo();
}
void AdsTest::VexoIntersitial() {
    if (AdsManager* m = AdsManager::Instance.get()) m->ShowInterstialAds();
}
void AdsTest::VexoReward() {
    if (AdsManager* m = AdsManager::Instance.get()) m->ShowRewardedAds();
}
void AdsTest::VexoOpenapp() {
    if (AdsManager* m = AdsManager::Instance.get()) m->ShowAppOpen();
}

}  // namespace game
