#pragma once
// Recording doubles of the platform services, and a fixture that installs them in a fresh world.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads.h"
#include "engine/analytics.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/remote_config.h"
#include "tests/support/world_fixture.h"

namespace testing_support {

// Remote configuration whose answers the test gives: fetches wait for finishFetch.
class FakeRemoteConfig final : public engine::RemoteConfigService {
public:
    explicit FakeRemoteConfig(engine::Poster post) : post_(std::move(post)) {}

    void checkAndFixDependencies(std::function<void(engine::DependencyStatus)> done) override;
    std::string appInstanceName() const override { return "[TEST]"; }
    void setDefaults(std::map<std::string, std::string> d, std::function<void()> done) override;
    void fetch(double cacheExpirationSeconds, std::function<void(engine::TaskOutcome)> done) override;
    void activate(std::function<void(bool)> done) override;
    engine::FetchInfo info() const override { return info_; }
    engine::ConfigValue getValue(std::string_view key) const override;

    // Ends the oldest fetch still open: the service then reports `info` and holds `values` as fetched.
    void finishFetch(engine::TaskOutcome outcome, engine::FetchInfo info, std::map<std::string, std::string> values = {});
    // Values as if fetched and activated.
    void setActive(std::map<std::string, std::string> values) { active_ = std::move(values); }

    engine::DependencyStatus dependency = engine::DependencyStatus::Available;
    std::vector<double> fetchExpirations;  // one per fetch asked
    int defaultsInstalled = 0;
    int activations = 0;

private:
    engine::Poster post_;
    std::vector<std::function<void(engine::TaskOutcome)>> open_;
    engine::FetchInfo info_;
    std::map<std::string, std::string> fetched_, active_, defaults_;
};

class RecordingAnalytics final : public engine::AnalyticsService {
public:
    void record(const engine::AnalyticsEvent& event) override { events.push_back(event); }
    std::vector<std::string> names() const;
    std::vector<engine::AnalyticsEvent> events;
};

class FakeApplication final : public engine::ApplicationService {
public:
    bool openUrl(std::string_view url) override;
    void quit() override { ++quits; }
    void shareText(std::string_view subject, std::string_view text) override;
    engine::WallTime now() const override { return clock; }

    std::vector<std::string> links;
    std::vector<std::string> shares;
    int quits = 0;
    engine::WallTime clock = engine::WallTime{} + std::chrono::hours(24 * 365 * 50);
};

// A full-screen ad the test shows, closes and pays by hand.
class FakeAd final : public engine::FullScreenAd, public std::enable_shared_from_this<FakeAd> {
public:
    FakeAd(engine::Poster post, engine::AdFormat format, std::string unit)
        : post_(std::move(post)), format_(format), unit_(std::move(unit)) {}
    engine::AdFormat format() const override { return format_; }
    const std::string& unitId() const override { return unit_; }
    engine::ResponseInfo responseInfo() const override { return {"fake-response", "adapter.alpha", unit_}; }
    bool canShow() const override { return !shown && !destroyed; }
    void show(engine::RewardCallback onReward) override;
    void destroy() override { destroyed = true; }

    // The player watches it to its end (the reward, for the rewarded formats) and closes it.
    void watchToEnd();
    void close();

    int shows = 0;
    bool shown = false;
    bool destroyed = false;

private:
    engine::Poster post_;
    engine::AdFormat format_;
    std::string unit_;
    engine::RewardCallback reward_;
};

class FakeBanner final : public engine::BannerView, public std::enable_shared_from_this<FakeBanner> {
public:
    FakeBanner(engine::Poster post, std::string unit, engine::AdSize size, engine::AdPosition position)
        : post_(std::move(post)), unit_(std::move(unit)), size_(size), position_(position) {}
    const std::string& unitId() const override { return unit_; }
    engine::AdSize size() const override { return size_; }
    engine::AdPosition position() const override { return position_; }
    int widthOnScreen() const override { return size_.width == engine::AdSize::kFullWidth ? 1280 : size_.width; }
    int heightOnScreen() const override { return size_.height; }
    void load(const engine::AdRequest&) override;
    void destroy() override { destroyed_ = true; }
    bool loaded() const override { return loaded_; }
    bool destroyed() const override { return destroyed_; }
    engine::ResponseInfo responseInfo() const override { return {"fake-banner", "adapter.alpha", unit_}; }

    int loads = 0;

private:
    engine::Poster post_;
    std::string unit_;
    engine::AdSize size_;
    engine::AdPosition position_;
    bool loaded_ = false;
    bool destroyed_ = false;
};

// An ad network that records every call; full-screen loads wait for the test to answer them.
class FakeAdNetwork final : public engine::AdNetwork {
public:
    explicit FakeAdNetwork(engine::Poster post) : post_(std::move(post)) {}

    void initialize(std::function<void(const engine::InitializationStatus&)> done) override;
    std::shared_ptr<engine::BannerView> createBanner(std::string unitId, engine::AdSize size,
                                                     engine::AdPosition position) override;
    void loadFullScreen(engine::AdFormat format, std::string unitId, const engine::AdRequest&,
                        engine::AdLoadCallback done) override;
    void openAdInspector(std::function<void(std::optional<engine::AdError>)> closed) override;
    void notifyAppState(engine::AppState state) override;
    void requestConsentInfoUpdate(const engine::ConsentRequestParameters&,
                                  std::function<void(std::optional<engine::FormError>)> done) override;
    bool isConsentFormAvailable() const override { return false; }
    engine::ConsentStatus consentStatus() const override { return engine::ConsentStatus::NotRequired; }
    void loadConsentForm(engine::ConsentFormCallback done) override;
    int screenWidth() const override { return 1280; }

    struct Load {
        engine::AdFormat format;
        std::string unit;
        engine::AdLoadCallback done;
        bool answered = false;
    };
    // Answers the oldest open load of `format`: with a fresh ad, an error, or neither.
    std::shared_ptr<FakeAd> fill(engine::AdFormat format);
    void fail(engine::AdFormat format, engine::AdError error = {3, "No fill."});
    void answerNeither(engine::AdFormat format);
    int loadsOf(engine::AdFormat format) const;
    int openLoadsOf(engine::AdFormat format) const;
    std::vector<std::string> unitsOf(engine::AdFormat format) const;

    std::vector<Load> loads;
    std::vector<std::shared_ptr<FakeBanner>> banners;
    int initializations = 0;
    int inspectorOpenings = 0;
    engine::InitializationStatus status;

private:
    Load* oldestOpen(engine::AdFormat format);
    engine::Poster post_;
};

// A world with every service replaced by its double, and the game's data files in the catalogue.
class ServicesTest : public WorldTest {
protected:
    ServicesTest();
    ~ServicesTest() override;

    FakeAdNetwork& ads() { return *ads_; }
    FakeApplication& app() { return *app_; }
    RecordingAnalytics& events() { return *analytics_; }
    engine::RecordingDevice& device() { return *WorldTest::device; }
    FakeRemoteConfig& remote() { return *remote_; }

    std::shared_ptr<FakeAdNetwork> ads_;
    std::shared_ptr<FakeApplication> app_;
    std::shared_ptr<RecordingAnalytics> analytics_;
    std::shared_ptr<FakeRemoteConfig> remote_;
};

}  // namespace testing_support
