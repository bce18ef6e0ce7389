/*
 * Keeps one rewarded interstitial in _reviveAd: LoadAd fills it when the network answers, ShowAd
 * plays it and DestroyAd empties it. LoadAd has to have finished before ShowAd can do more than
 * log an error. The reward runs from the show callback to CallReviveAdSuccessful, which searches
 * the world for the result screen's component, so this class needs no reference to it.
 */
#include "game/services/ReviveAdController.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/services/AdEventLogs.h"

namespace game {

const engine::OpTable& ReviveAdController::operations() const {
    static const engine::OpTable table{
        engine::op("LoadAd", &ReviveAdController::LoadAd),
        engine::op("ShowAd", &ReviveAdController::ShowAd),
        engine::op("DestroyAd", &ReviveAdController::DestroyAd),
    };
    return table;
}

void ReviveAdController::onDestroy() { DestroyAd(); }

void ReviveAdController::LoadAd() {
    // The held ad is released before the new request, so until the answer comes ShowAd finds
    // nothing to show. A failed load leaves the slot empty too.
    if (_reviveAd) DestroyAd();
    engine::Debug::log("Loading rewarded interstitial ad.");
    engine::adNetwork(world()).loadRewardedInterstitial(
        std::string(_adUnitId), engine::AdRequest{},
        [self = engine::Ref<ReviveAdController>(this)](std::shared_ptr<engine::FullScreenAd> ad,
                                                       std::optional<engine::AdError> error) {
            if (!self) return;
            if (error) {
                engine::Debug::logError("Rewarded interstitial ad failed to load an ad with error : " + error->describe());
                return;
            }
            // Neither an ad nor an error is treated as a failed load, because the lines below
            // dereference the ad.
            if (!ad) {
                engine::Debug::logError(
                    "Unexpected error: Rewarded interstitial load event fired with null ad and null error.");
                return;
            }
            engine::Debug::log("Rewarded interstitial ad loaded with response : " + ad->responseInfo().describe());
            self->world().transcript("ad loaded: rewarded interstitial");
            self->_reviveAd = ad;
            attachFullScreenLogs(*ad, "Rewarded interstitial ad");
            ad->onFullScreenOpened.add([self] {
                if (self) self->world().transcript("ad shown: rewarded interstitial");
            });
        });
}

void ReviveAdController::ShowAd() {
    // An ad that is held but cannot be shown gets the same message as no ad, and stays in the
    // slot.
    if (!_reviveAd || !_reviveAd->canShow()) {
        engine::Debug::logError("Rewarded interstitial ad is not ready yet.");
        return;
    }
    // The ad stays in _reviveAd after showing, until the next LoadAd or DestroyAd releases it.
    _reviveAd->show([self = engine::Ref<ReviveAdController>(this)](const engine::Reward& reward) {
        if (!self) return;
        self->world().transcript(fmt::format("reward paid: {} {} (revive)", reward.amount, reward.type));
        CallReviveAdSuccessful(self->world());
    });
}

void ReviveAdController::DestroyAd() {
    // Makes a repeated call do nothing, as when onDestroy follows an explicit DestroyAd.
    if (!_reviveAd) return;
    engine::Debug::log("Destroying rewarded interstitial ad.");
    _reviveAd->destroy();
    _reviveAd.reset();
}

bool CallReviveAdSuccessful(engine::World& world) {
    // The result screen's component is reached by its class name and operation, as a button would.
    for (engine::Component* c : world.findObjectsOfType<engine::Component>())
        if (c->typeName() == "UI" && c->operations().find("ReviveAdSuccessful"))
            return c->callOperation("ReviveAdSuccessful");
    engine::Debug::logError("The revive reward found no UI with ReviveAdSuccessful");
    return false;
}

}  // namespace game
