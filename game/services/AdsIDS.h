#pragma once
// The ad-id asset: the game's ad unit identifiers and ad options, a data file loaded from the
// resource path "Ad ids".
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/world_local.h"

namespace game {

inline constexpr std::string_view kAdIdsResource = "Ad ids";

class AdsIDS {
public:
    // The asset this world registered when it loaded it or first looked it up.
    static engine::WorldLocal<std::shared_ptr<AdsIDS>> instance;
    // `instance`, loading the asset from "Ad ids" on first use; null while there is none.
    static AdsIDS* Instance();
    // Loads the asset at a resource path (a data file "resources/<path>.json" of the catalogue) and
    // registers it as `instance`. Null, logged, when the file is missing or is not a JSON object.
    static std::shared_ptr<AdsIDS> Load(std::string_view resourcePath = kAdIdsResource);
    // Reads the asset's text: stored values replace the defaults; a value of the wrong type keeps
    // its default (logged). Null with `error` set when the text is not a JSON object.
    static std::shared_ptr<AdsIDS> FromJson(std::string_view text, std::string* error = nullptr);

    bool adsEnabled = true;   // stored; the ad manager does not read it
    bool TestAds = true;      // use the ad network's published test identifiers
    bool OpenApp = true;      // initialise the network and enable the app-open rules
    std::string vexoAapID;
    std::string vexoBannerID;
    std::string vexoBigBannerID;
    std::string vexoAdeptiveBannerID;
    std::string vexoIntertestialID;
    std::string vexoRewadedAdId;
    std::string appOpenID;
    bool VexoSingelInterstialRequest = false;  // an interstitial is not reloaded after it closes
};

}  // namespace game
