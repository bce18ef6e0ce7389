/*
 * Reads the ad identifiers and options from a JSON asset and keeps the result for the world.
 * Instance loads on first use through Load, which finds the text in the asset catalogue, has
 * FromJson turn it into an object and registers that object only on success.
 */
#include "game/services/AdsIDS.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace game {

engine::WorldLocal<std::shared_ptr<AdsIDS>> AdsIDS::instance;

AdsIDS* AdsIDS::Instance() {
    // A failed load leaves the instance unset, so each later call tries again and logs the error
    // again.
    if (!instance) Load(kAdIdsResource);
    return instance.get();
}

std::shared_ptr<AdsIDS> AdsIDS::Load(std::string_view resourcePath) {
    const std::string file = fmt::format("resources/{}.json", resourcePath);
    const std::optional<std::string_view> text = engine::AssetCatalog::global().find(file);
    if (!text) {
        engine::Debug::logError(fmt::format("The ad-id asset \"{}\" is missing; ads are off", resourcePath));
        return nullptr;
    }
    std::string error;
    auto asset = FromJson(*text, &error);
    if (!asset) {
        engine::Debug::logError(fmt::format("The ad-id asset \"{}\" cannot be read ({}); ads are off", resourcePath, error));
        return nullptr;
    }
    // Loading again replaces the registered asset; whoever holds the earlier shared pointer keeps
    // the earlier values.
    instance = asset;
    return asset;
}

namespace {
// Copies one field if it is present and of the right type. A missing field keeps its default
// silently. For example, "TestAds": 1 is a number and not a boolean, so it is logged and TestAds
// stays true. Types other than bool are checked as strings.
template <class T>
void take(const nlohmann::json& doc, const char* field, T& into) {
    auto it = doc.find(field);
    if (it == doc.end()) return;
    const bool fits = std::is_same_v<T, bool> ? it->is_boolean() : it->is_string();
    if (!fits) {
        engine::Debug::logError(fmt::format("Ad-id asset: \"{}\" has the wrong type; its default is kept", field));
        return;
    }
    into = it->get<T>();
}
}  // namespace

std::shared_ptr<AdsIDS> AdsIDS::FromJson(std::string_view text, std::string* error) {
    // The last argument turns exceptions off: broken text comes back as a discarded value. Valid
    // JSON that is not an object, such as [], is refused by the same test.
    const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = "it is not a JSON object";
        return nullptr;
    }
    auto a = std::make_shared<AdsIDS>();
    take(doc, "adsEnabled", a->adsEnabled);
    take(doc, "TestAds", a->TestAds);
    take(doc, "OpenApp", a->OpenApp);
    take(doc, "vexoAapID", a->vexoAapID);
    take(doc, "vexoBannerID", a->vexoBannerID);
    take(doc, "vexoBigBannerID", a->vexoBigBannerID);
    take(doc, "vexoAdeptiveBannerID", a->vexoAdeptiveBannerID);
    take(doc, "vexoIntertestialID", a->vexoIntertestialID);
    take(doc, "vexoRewadedAdId", a->vexoRewadedAdId);
    take(doc, "appOpenID", a->appOpenID);
    take(doc, "VexoSingelInterstialRequest", a->VexoSingelInterstialRequest);
    return a;
}

}  // namespace game
