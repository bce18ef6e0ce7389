#pragma once
// The ad network: banners, interstitial, rewarded, rewarded-interstitial and app-open ads, the
// mediation adapters' consent flags, app foreground / background notices and the user-consent
// form. Every callback and event reaches the game on the main thread.
//
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ops.h"
#include "engine/core/service.h"
#include "engine/core/world.h"

namespace engine {

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* adPositionName(AdPosition position);

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* adFormatName(AdFormat format);
bool paysReward(AdFormat format);

struct AdSize {
    enum class Kind { Banner, MediumRectangle, SmartBanner, AnchoredAdaptive };
    static constexpr int kFullWidth = -1;

    Kind kind = Kind::Banner;
    int width = 320;  // in canvas units; kFullWidth: as wide as the screen
    int height = 50;

    static AdSize banner() { return {Kind::Banner, 320, 50}; }
    static AdSize mediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
    static AdSize smartBanner() { return {Kind::SmartBanner, kFullWidth, 50}; }
    // The anchored adaptive size of the current orientation at `width`: its height grows with the
    // width, from 50 to 90.
    static AdSize anchoredAdaptive(int width);
    // "banner 320x50", "smart banner full-width x50", ...
    std::string describe() const;
    friend bool operator==(const AdSize&, const AdSize&) = default;
};

struct AdRequest {
    std::vector<std::string> keywords;
};

struct AdError {
    int code = 0;
    std::string message;
    std::string describe() const;  // "code 3: No fill."
};

struct ResponseInfo {
    std::string responseId;
    std::string adapter;  // the mediation adapter that served the ad
    std::string unitId;
    std::string describe() const;
};

struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
};

struct Reward {
    double amount = 0.0;
    std::string type;
};

using RewardCallback = std::function<void(const Reward&)>;

// A loaded interstitial, rewarded, rewarded-interstitial or app-open ad.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual AdFormat format() const = 0;
    virtual const std::string& unitId() const = 0;
    virtual ResponseInfo responseInfo() const = 0;
    // True while it is loaded, not yet shown, not destroyed, and nothing else is on screen.
    virtual bool canShow() const = 0;
    // Puts the ad on screen; the events below tell what happened (a refused show raises
    // onFullScreenFailed). For the rewarded formats `onReward` is called once, when the ad has
    // been watched to its end.
    virtual void show(RewardCallback onReward = {}) = 0;
    // Takes it off screen if it is there (no reward) and makes it unusable.
    virtual void destroy() = 0;

    Delegate<const AdValue&> onPaid;
    Delegate<> onImpression;
    Delegate<> onClicked;
    Delegate<> onFullScreenOpened;
    Delegate<> onFullScreenClosed;
    Delegate<const AdError&> onFullScreenFailed;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual const std::string& unitId() const = 0;
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;
    // Its size on screen, a full width resolved.
    virtual int widthOnScreen() const = 0;
    virtual int heightOnScreen() const = 0;
    // Loads an ad; a loaded banner is on screen until destroyed.
    virtual void load(const AdRequest& request) = 0;
    virtual void destroy() = 0;
    virtual bool loaded() const = 0;
    virtual bool destroyed() const = 0;
    virtual ResponseInfo responseInfo() const = 0;

    Delegate<> onLoaded;
    Delegate<const AdError&> onLoadFailed;
    Delegate<const AdValue&> onPaid;
    Delegate<> onImpression;
    Delegate<> onClicked;
    Delegate<> onFullScreenOpened;
    Delegate<> onFullScreenClosed;
};

// A load completes with an ad or an error (a network may, wrongly, give neither).
using AdLoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

enum class AdapterState { NotReady, Ready };
struct AdapterStatus {
    std::string name;
    AdapterState state = AdapterState::NotReady;
    std::string description;
};
struct InitializationStatus {
    std::vector<AdapterStatus> adapters;
};

enum class AppState { Foreground, Background };
enum class DataUseConsent { Behavioral, NonBehavioral };

struct AdapterConsentSetting {
    std::string adapter;
    std::string setting;  // "has-user-consent", a metadata key, "gdpr-consent", "data-use-consent", "ccpa-status"
    std::string value;
};

// ---- user consent
enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
const char* consentStatusName(ConsentStatus status);
enum class DebugGeography { Disabled, EEA, NotEEA };
struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};
struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};
struct FormError {
    int code = 0;
    std::string message;
};
class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    // Shows the form; `done` runs once the player has answered it, or with the reason it could
    // not be shown.
    virtual void show(std::function<void(std::optional<FormError>)> done) = 0;
};
using ConsentFormCallback = std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;

// The network's published test identifiers: used instead of a game's own, they always fill.
namespace test_ads {
inline constexpr std::string_view AppId = "local-test~app";
inline constexpr std::string_view BannerUnit = "local-test/banner";
inline constexpr std::string_view InterstitialUnit = "local-test/interstitial";
inline constexpr std::string_view RewardedUnit = "local-test/rewarded";
inline constexpr std::string_view RewardedInterstitialUnit = "local-test/rewarded-interstitial";
inline constexpr std::string_view AppOpenUnit = "local-test/app-open";
// The format a test unit serves; none for other units.
std::optional<AdFormat> formatOf(std::string_view unit);
}  // namespace test_ads

// The mediation adapters behind the network, in the order it reports them.
inline constexpr std::array<std::string_view, 6> kMediationAdapters{"adapter.alpha", "adapter.beta",    "adapter.gamma",
                                                                    "adapter.delta", "adapter.epsilon", "adapter.zeta"};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Starts the network; `done` reports each mediation adapter's state.
    virtual void initialize(std::function<void(const InitializationStatus&)> done) = 0;

    // A banner of `size` at `position`; it shows nothing until loaded.
    virtual std::shared_ptr<BannerView> createBanner(std::string unitId, AdSize size, AdPosition position) = 0;
    virtual void loadFullScreen(AdFormat format, std::string unitId, const AdRequest& request, AdLoadCallback done) = 0;
    void loadInterstitial(std::string unitId, const AdRequest& r, AdLoadCallback done) {
        loadFullScreen(AdFormat::Interstitial, std::move(unitId), r, std::move(done));
    }
    void loadRewarded(std::string unitId, const AdRequest& r, AdLoadCallback done) {
        loadFullScreen(AdFormat::Rewarded, std::move(unitId), r, std::move(done));
    }
    void loadRewardedInterstitial(std::string unitId, const AdRequest& r, AdLoadCallback done) {
        loadFullScreen(AdFormat::RewardedInterstitial, std::move(unitId), r, std::move(done));
    }
    void loadAppOpen(std::string unitId, const AdRequest& r, AdLoadCallback done) {
        loadFullScreen(AdFormat::AppOpen, std::move(unitId), r, std::move(done));
    }

    // A debugging overlay listing the network's state; `closed` runs when it closes.
    virtual void openAdInspector(std::function<void(std::optional<AdError>)> closed) = 0;

    // The platform tells the network the app went to the background or came back; subscribers
    // of onAppStateChanged hear it on the main thread.
    virtual void notifyAppState(AppState state) = 0;
    Delegate<AppState> onAppStateChanged;

    // Consent flags for the mediation adapters, passed on with every request.
    void setHasUserConsent(std::string_view adapter, bool consent);
    void setConsentMetadata(std::string_view adapter, std::string_view key, bool value);
    void setGdprConsent(std::string_view adapter, int consent);
    void setDataUseConsent(std::string_view adapter, DataUseConsent consent);
    void setCcpaStatus(std::string_view adapter, bool optedIn);
    const std::vector<AdapterConsentSetting>& adapterConsents() const { return adapterConsents_; }

    // User consent: update the consent information, then load and show the form when needed.
    virtual void requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          std::function<void(std::optional<FormError>)> done) = 0;
    virtual bool isConsentFormAvailable() const = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual void loadConsentForm(ConsentFormCallback done) = 0;

    // The screen's width in canvas units, for full-width sizes.
    virtual int screenWidth() const = 0;
    // Called by the world at the end of every frame, on the main thread, with its real time.
    virtual void pump(double /*realtime*/) {}

private:
    void recordConsent(std::string_view adapter, std::string setting, std::string value);
    std::vector<AdapterConsentSetting> adapterConsents_;
};

// Holds the world's ad network and pumps it at the end of every frame.
using AdsSystem = ServiceSlot<AdNetwork>;

// The world's ad network. Until one is installed it is a network without ads: every load fails
// ("No ad network"), banners never fill, no consent is needed.
AdNetwork& adNetwork(World& world);

}  // namespace engine
