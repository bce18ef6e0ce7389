/*
 * Puts the ad types into words, keeps the consent flags set for mediation adapters, and supplies
 * the network a world uses until one is installed. The consent setters reduce their arguments to
 * text and pass them to recordConsent, which appends to a list shared by whatever network derives
 * from AdNetwork. The fallback network holds no ads: its asynchronous calls hand their answer to a
 * Poster rather than calling back directly, so a caller must not expect a result by the time its
 * call returns. Its banners keep what they were created with and never load.
 */
#include "engine/platform/ads.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

const char* adPositionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return "top";
        case AdPosition::Bottom: return "bottom";
        case AdPosition::TopLeft: return "top-left";
        case AdPosition::TopRight: return "top-right";
        case AdPosition::BottomLeft: return "bottom-left";
        case AdPosition::BottomRight: return "bottom-right";
        case AdPosition::Center: return "centre";
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a position added without a name.
    return "top";
}

const char* adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded interstitial";
        case AdFormat::AppOpen: return "app open";
    }
    return "banner";
}

bool paysReward(AdFormat format) { return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial; }

const char* consentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: return "unknown";
        case ConsentStatus::NotRequired: return "not required";
        case ConsentStatus::Required: return "required";
        case ConsentStatus::Obtained: return "obtained";
    }
    return "unknown";
}

// The height is an eighth of the width in integer division, held between 50 and 90: 320 gives 40
// and so 50, 600 gives 75, 728 gives 91 and so 90. kFullWidth is not resolved here: -1 / 8 is 0,
// so the height becomes 50 and the width stays -1.
AdSize AdSize::anchoredAdaptive(int width) { return {Kind::AnchoredAdaptive, width, std::clamp(width / 8, 50, 90)}; }

std::string AdSize::describe() const {
    const char* name = "banner";
    switch (kind) {
        case Kind::Banner: name = "banner"; break;
        case Kind::MediumRectangle: name = "medium rectangle"; break;
        case Kind::SmartBanner: name = "smart banner"; break;
        case Kind::AnchoredAdaptive: name = "anchored adaptive banner"; break;
    }
    // kFullWidth is a marker, so it is spelled out instead of being printed as -1.
    return width == kFullWidth ? fmt::format("{} full-width x{}", name, height)
                               : fmt::format("{} {}x{}", name, width, height);
}

std::string AdError::describe() const { return fmt::format("code {}: {}", code, message); }

std::string ResponseInfo::describe() const {
    // Doubled braces are how fmt writes a literal brace; the three single pairs take the values.
    return fmt::format("{{ response id: {}, adapter: {}, unit: {} }}", responseId, adapter, unitId);
}

// The whole identifier has to match, case included; a prefix or a longer name gives nullopt.
std::optional<AdFormat> test_ads::formatOf(std::string_view unit) {
    if (unit == BannerUnit) return AdFormat::Banner;
    if (unit == InterstitialUnit) return AdFormat::Interstitial;
    if (unit == RewardedUnit) return AdFormat::Rewarded;
    if (unit == RewardedInterstitialUnit) return AdFormat::RewardedInterstitial;
    if (unit == AppOpenUnit) return AdFormat::AppOpen;
    return std::nullopt;
}

// ---------------------------------------------------------------- adapter consent

void AdNetwork::recordConsent(std::string_view adapter, std::string setting, std::string value) {
    // Appends without looking for an earlier entry, so setting the same flag twice leaves both in
    // the list, the newer one further back. The adapter name is not compared with
    // kMediationAdapters.
    adapterConsents_.push_back({std::string(adapter), std::move(setting), std::move(value)});
}
void AdNetwork::setHasUserConsent(std::string_view adapter, bool consent) {
    recordConsent(adapter, "has-user-consent", consent ? "true" : "false");
}
void AdNetwork::setConsentMetadata(std::string_view adapter, std::string_view key, bool value) {
    recordConsent(adapter, std::string(key), value ? "true" : "false");
}
void AdNetwork::setGdprConsent(std::string_view adapter, int consent) {
    // The number is stored as decimal text, unlike the boolean flags, which become "true" or
    // "false".
    recordConsent(adapter, "gdpr-consent", std::to_string(consent));
}
void AdNetwork::setDataUseConsent(std::string_view adapter, DataUseConsent consent) {
    recordConsent(adapter, "data-use-consent", consent == DataUseConsent::NonBehavioral ? "non-behavioral" : "behavioral");
}
void AdNetwork::setCcpaStatus(std::string_view adapter, bool optedIn) {
    recordConsent(adapter, "ccpa-status", optedIn ? "true" : "false");
}

// ---------------------------------------------------------------- a world without an ad network

namespace {

constexpr const char* kNoNetwork = "No ad network";

// Loading raises neither onLoaded nor onLoadFailed, so loaded() stays false and the size on screen
// stays 0. The one thing that changes after construction is the destroyed flag.
class NoBanner final : public BannerView {
public:
    NoBanner(std::string unit, AdSize size, AdPosition position) : unit_(std::move(unit)), size_(size), position_(position) {}
    const std::string& unitId() const override { return unit_; }
    AdSize size() const override { return size_; }
    AdPosition position() const override { return position_; }
    int widthOnScreen() const override { return 0; }
    int heightOnScreen() const override { return 0; }
    void load(const AdRequest&) override {}
    void destroy() override { destroyed_ = true; }
    bool loaded() const override { return false; }
    bool destroyed() const override { return destroyed_; }
    ResponseInfo responseInfo() const override { return {}; }

private:
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    bool destroyed_ = false;
};

// Answers everything on the next frame, and never with an ad.
class NoAdNetwork final : public AdNetwork {
public:
    explicit NoAdNetwork(Poster post) : post_(std::move(post)) {}
    void initialize(std::function<void(const InitializationStatus&)> done) override {
        // The callback is moved into the closure because the parameter is gone once this function
        // returns. An empty std::function would throw when called, hence the test. The status
        // carries an empty adapter list.
        post_([done = std::move(done)] {
            if (done) done(InitializationStatus{});
        });
    }
    std::shared_ptr<BannerView> createBanner(std::string unitId, AdSize size, AdPosition position) override {
        return std::make_shared<NoBanner>(std::move(unitId), size, position);
    }
    void loadFullScreen(AdFormat, std::string, const AdRequest&, AdLoadCallback done) override {
        post_([done = std::move(done)] {
            // A null ad comes together with an error, so a caller sees the failure whichever of
            // the two it tests.
            if (done) done(nullptr, AdError{0, kNoNetwork});
        });
    }
    void openAdInspector(std::function<void(std::optional<AdError>)> closed) override {
        post_([closed = std::move(closed)] {
            if (closed) closed(AdError{0, kNoNetwork});
        });
    }
    void notifyAppState(AppState state) override {
        // Unlike the other posted answers this one uses the network itself, so the network must
        // still exist when it runs. The delegate is invoked then, not during notifyAppState.
        post_([this, state] { onAppStateChanged.invoke(state); });
    }
    void requestConsentInfoUpdate(const ConsentRequestParameters&, std::function<void(std::optional<FormError>)> done) override {
        post_([done = std::move(done)] {
            // No error means the update succeeded. With consentStatus() at NotRequired and no form
            // available, a consent flow can end here without showing anything.
            if (done) done(std::nullopt);
        });
    }
    bool isConsentFormAvailable() const override { return false; }
    ConsentStatus consentStatus() const override { return ConsentStatus::NotRequired; }
    void loadConsentForm(ConsentFormCallback done) override {
        post_([done = std::move(done)] {
            // Asking for a form despite isConsentFormAvailable() being false gets an error and a
            // null form.
            if (done) done(nullptr, FormError{0, kNoNetwork});
        });
    }
    int screenWidth() const override { return 1280; }

private:
    Poster post_;
};

}  // namespace

AdNetwork& adNetwork(World& world) {
    // The fallback is built from a poster tied to this world, which is why the factory captures
    // the world.
    return serviceOf<AdNetwork>(world, [&world] { return std::make_shared<NoAdNetwork>(mainThreadPoster(world)); });
}

}  // namespace engine
