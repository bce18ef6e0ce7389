#pragma once
// The local ad network a run of the game plays against: each format loads after a set latency with
// a set fill rate, a shown full-screen ad is an overlay the player closes (or that closes by itself
// after its length in a headless run), and a rewarded ad pays only when watched to its end.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/ads.h"

namespace engine {

struct AdFormatSettings {
    double loadSeconds = 0.5;  // from the request to the answer, in real time
    double fill = 1.0;         // share of requests for a game's own units that get an ad
    double showSeconds = 5.0;  // length of a full-screen ad
};

struct LocalAdNetworkSettings {
    AdFormatSettings banner{0.4, 1.0, 0.0};
    AdFormatSettings interstitial{0.6, 1.0, 5.0};
    AdFormatSettings rewarded{0.8, 1.0, 15.0};
    AdFormatSettings rewardedInterstitial{0.8, 1.0, 15.0};
    AdFormatSettings appOpen{0.5, 1.0, 5.0};
    // A full-screen ad (and the consent form) closes by itself after its length; otherwise the
    // player closes it.
    bool autoClose = true;
    double initializeSeconds = 0.3;
    std::vector<std::string> adaptersNotReady;
    std::uint64_t seed = 1;  // fill draws
    int screenWidth = 1280;
    int screenHeight = 720;
    // The player is where consent is required (a debug geography in a request overrides it).
    bool inConsentRegion = false;
    double consentUpdateSeconds = 0.3;
    double consentFormSeconds = 3.0;
    Reward reward{10.0, "coins"};

    AdFormatSettings& of(AdFormat format);
    const AdFormatSettings& of(AdFormat format) const;
};

class LocalAdNetwork final : public AdNetwork, public std::enable_shared_from_this<LocalAdNetwork> {
public:
    // Make it with std::make_shared: its ads keep a weak reference to it.
    LocalAdNetwork(LocalAdNetworkSettings settings, Poster post);
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    void initialize(std::function<void(const InitializationStatus&)> done) override;
    std::shared_ptr<BannerView> createBanner(std::string unitId, AdSize size, AdPosition position) override;
    void loadFullScreen(AdFormat format, std::string unitId, const AdRequest& request, AdLoadCallback done) override;
    void openAdInspector(std::function<void(std::optional<AdError>)> closed) override;
    void notifyAppState(AppState state) override;
    void requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  std::function<void(std::optional<FormError>)> done) override;
    bool isConsentFormAvailable() const override { return formAvailable_; }
    ConsentStatus consentStatus() const override { return consentStatus_; }
    void loadConsentForm(ConsentFormCallback done) override;
    int screenWidth() const override { return settings_.screenWidth; }
    void pump(double realtime) override;

    // ---- what is on screen, for the window and the tests
    struct OnScreen {
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        double elapsed = 0.0;
        double length = 0.0;
        bool consentForm = false;
    };
    std::optional<OnScreen> onScreen() const;
    // The player presses the close button of what is on screen: a rewarded ad closed before its
    // end pays nothing; a consent form counts as answered. Does nothing when nothing is there.
    void closeOnScreen();
    // The player taps the full-screen ad on screen.
    void clickOnScreen();
    struct BannerOnScreen {
        std::string unitId;
        AdSize size;
        AdPosition position;
        int width = 0;
        int height = 0;
    };
    std::vector<BannerOnScreen> bannersOnScreen() const;
    // Every load asked of the network, in order: "interstitial local-test/interstitial".
    const std::vector<std::string>& loadRequests() const { return loadRequests_; }
    const LocalAdNetworkSettings& settings() const { return settings_; }

private:
    class FullScreen;
    class Banner;
    class Form;
    friend class FullScreen;
    friend class Banner;
    friend class Form;

    void after(double seconds, std::function<void()> work);
    void post(std::function<void()> work) { post_(std::move(work)); }
    std::optional<AdError> checkUnit(AdFormat format, const std::string& unitId);
    bool fills(AdFormat format, const std::string& unitId);
    ResponseInfo response(AdFormat format, const std::string& unitId);
    void present(const std::shared_ptr<FullScreen>& ad, RewardCallback onReward);
    void takeDown();
    void presentForm(std::function<void(std::optional<FormError>)> done);
    void answerForm();
    bool somethingOnScreen() const { return static_cast<bool>(showing_) || formShowing_; }

    struct Timed {
        double due = 0.0;
        std::uint64_t order = 0;
        std::function<void()> work;
    };

    LocalAdNetworkSettings settings_;
    Poster post_;
    std::mt19937_64 random_;
    double now_ = 0.0;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t nextResponse_ = 1;
    std::vector<Timed> timed_;
    std::vector<std::shared_ptr<Banner>> banners_;
    std::vector<std::string> loadRequests_;

    std::shared_ptr<FullScreen> showing_;
    RewardCallback showingReward_;
    double showingSince_ = 0.0;
    bool rewardPaid_ = false;

    bool formShowing_ = false;
    double formSince_ = 0.0;
    std::function<void(std::optional<FormError>)> formDone_;
    bool formAvailable_ = false;
    ConsentStatus consentStatus_ = ConsentStatus::Unknown;
};

}  // namespace engine
