#include "tests/support/service_doubles.h"

#include <algorithm>

#include "game/assets/embedded.h"

namespace testing_support {

// ---------------------------------------------------------------- remote configuration

void FakeRemoteConfig::checkAndFixDependencies(std::function<void(engine::DependencyStatus)> done) {
    post_([done = std::move(done), s = dependency] { done(s); });
}

void FakeRemoteConfig::setDefaults(std::map<std::string, std::string> d, std::function<void()> done) {
    defaults_ = std::move(d);
    ++defaultsInstalled;
    post_([done = std::move(done)] {
        if (done) done();
    });
}

void FakeRemoteConfig::fetch(double cacheExpirationSeconds, std::function<void(engine::TaskOutcome)> done) {
    fetchExpirations.push_back(cacheExpirationSeconds);
    open_.push_back(std::move(done));
}

void FakeRemoteConfig::finishFetch(engine::TaskOutcome outcome, engine::FetchInfo info,
                                   std::map<std::string, std::string> values) {
    if (open_.empty()) return;
    auto done = open_.front();
    open_.erase(open_.begin());
    info_ = info;
    fetched_ = std::move(values);
    post_([done, outcome] { done(outcome); });
}

void FakeRemoteConfig::activate(std::function<void(bool)> done) {
    ++activations;
    active_ = fetched_;
    post_([done = std::move(done)] { done(true); });
}

engine::ConfigValue FakeRemoteConfig::getValue(std::string_view key) const {
    if (auto it = active_.find(std::string(key)); it != active_.end()) return {it->second, engine::ValueSource::Remote};
    if (auto it = defaults_.find(std::string(key)); it != defaults_.end()) return {it->second, engine::ValueSource::Default};
    return {};
}

// ---------------------------------------------------------------- analytics, application

std::vector<std::string> RecordingAnalytics::names() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.name);
    return out;
}

bool FakeApplication::openUrl(std::string_view url) {
    links.emplace_back(url);
    return true;
}

void FakeApplication::shareText(std::string_view subject, std::string_view text) {
    shares.push_back(std::string(subject) + "|" + std::string(text));
}

// ---------------------------------------------------------------- ads

void FakeAd::show(engine::RewardCallback onReward) {
    ++shows;
    if (!canShow()) {
        post_([self = shared_from_this()] { self->onFullScreenFailed.invoke(engine::AdError{1, "cannot show"}); });
        return;
    }
    shown = true;
    reward_ = std::move(onReward);
    post_([self = shared_from_this()] {
        self->onFullScreenOpened.invoke();
        self->onImpression.invoke();
    });
}

void FakeAd::watchToEnd() {
    if (reward_ && engine::paysReward(format_)) post_([r = reward_] { r(engine::Reward{10.0, "coins"}); });
    close();
}

void FakeAd::close() {
    reward_ = {};
    post_([self = shared_from_this()] { self->onFullScreenClosed.invoke(); });
}

void FakeBanner::load(const engine::AdRequest&) {
    ++loads;
    loaded_ = true;
    post_([self = shared_from_this()] { self->onLoaded.invoke(); });
}

void FakeAdNetwork::initialize(std::function<void(const engine::InitializationStatus&)> done) {
    ++initializations;
    post_([done = std::move(done), s = status] { done(s); });
}

std::shared_ptr<engine::BannerView> FakeAdNetwork::createBanner(std::string unitId, engine::AdSize size,
                                                                engine::AdPosition position) {
    auto b = std::make_shared<FakeBanner>(post_, std::move(unitId), size, position);
    banners.push_back(b);
    return b;
}

void FakeAdNetwork::loadFullScreen(engine::AdFormat format, std::string unitId, const engine::AdRequest&,
                                   engine::AdLoadCallback done) {
    loads.push_back({format, std::move(unitId), std::move(done), false});
}

void FakeAdNetwork::openAdInspector(std::function<void(std::optional<engine::AdError>)> closed) {
    ++inspectorOpenings;
    post_([closed = std::move(closed)] { closed(std::nullopt); });
}

void FakeAdNetwork::notifyAppState(engine::AppState state) {
    post_([this, state] { onAppStateChanged.invoke(state); });
}

void FakeAdNetwork::requestConsentInfoUpdate(const engine::ConsentRequestParameters&,
                                             std::function<void(std::optional<engine::FormError>)> done) {
    post_([done = std::move(done)] { done(std::nullopt); });
}

void FakeAdNetwork::loadConsentForm(engine::ConsentFormCallback done) {
    post_([done = std::move(done)] { done(nullptr, engine::FormError{1, "no form"}); });
}

FakeAdNetwork::Load* FakeAdNetwork::oldestOpen(engine::AdFormat format) {
    for (auto& l : loads)
        if (l.format == format && !l.answered) return &l;
    return nullptr;
}

std::shared_ptr<FakeAd> FakeAdNetwork::fill(engine::AdFormat format) {
    Load* l = oldestOpen(format);
    if (!l) return nullptr;
    l->answered = true;
    auto ad = std::make_shared<FakeAd>(post_, format, l->unit);
    post_([done = l->done, ad] { done(ad, std::nullopt); });
    return ad;
}

void FakeAdNetwork::fail(engine::AdFormat format, engine::AdError error) {
    if (Load* l = oldestOpen(format)) {
        l->answered = true;
        post_([done = l->done, error] { done(nullptr, error); });
    }
}

void FakeAdNetwork::answerNeither(engine::AdFormat format) {
    if (Load* l = oldestOpen(format)) {
        l->answered = true;
        post_([done = l->done] { done(nullptr, std::nullopt); });
    }
}

int FakeAdNetwork::loadsOf(engine::AdFormat format) const {
    return static_cast<int>(std::count_if(loads.begin(), loads.end(), [&](const Load& l) { return l.format == format; }));
}

int FakeAdNetwork::openLoadsOf(engine::AdFormat format) const {
    return static_cast<int>(
        std::count_if(loads.begin(), loads.end(), [&](const Load& l) { return l.format == format && !l.answered; }));
}

std::vector<std::string> FakeAdNetwork::unitsOf(engine::AdFormat format) const {
    std::vector<std::string> out;
    for (const auto& l : loads)
        if (l.format == format) out.push_back(l.unit);
    return out;
}

// ---------------------------------------------------------------- fixture

ServicesTest::ServicesTest() {
    game::assets::installEmbedded();
    const engine::Poster post = engine::mainThreadPoster(*world);
    ads_ = std::make_shared<FakeAdNetwork>(post);
    app_ = std::make_shared<FakeApplication>();
    analytics_ = std::make_shared<RecordingAnalytics>();
    remote_ = std::make_shared<FakeRemoteConfig>(post);
    world->system<engine::AdsSystem>().install(ads_);
    world->system<engine::ApplicationSystem>().install(app_);
    world->system<engine::AnalyticsSystem>().install(analytics_);
    world->system<engine::RemoteConfigSystem>().install(remote_);
}

ServicesTest::~ServicesTest() {
    world.reset();
    game::assets::installEmbedded();
}

}  // namespace testing_support
