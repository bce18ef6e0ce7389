#pragma once
// Holds the ad-break overlays of a scene. Nothing reads them; the ad manager has overlays of its own.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world_local.h"

namespace game {

class AdBreaks : public engine::Component {
public:
    // Set when the component is created.
    static engine::WorldLocal<engine::Ref<AdBreaks>> instance;

    engine::Ref<engine::GameObject> AdsBreak;
    engine::Ref<engine::GameObject> Adsfeature;
    engine::Ref<engine::GameObject> Adsreward;
    engine::Ref<engine::GameObject> BigBannerLoading;

    void awake() override { instance = this; }
};

}  // namespace game
