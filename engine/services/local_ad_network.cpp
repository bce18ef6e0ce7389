/*
 * Simulates an ad network on a clock that moves only when pump() is called. Requests queue delayed
 * work through after(); pump() runs what is due, and results and events go out through post()
 * instead of being invoked directly. One full-screen ad or consent form holds the screen at a
 * time, tracked by showing_ and formShowing_, while banners live in banners_ beside them. Ads,
 * banners and forms hold the network weakly, so the network has to be owned by a shared_ptr, and
 * they find it gone once it is destroyed.
 */
#include "engine/services/local_ad_network.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// ---------------------------------------------------------------- settings

AdFormatSettings& LocalAdNetworkSettings::of(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return banner;
        case AdFormat::Interstitial: return interstitial;
        case AdFormat::Rewarded: return rewarded;
        case AdFormat::RewardedInterstitial: return rewardedInterstitial;
        case AdFormat::AppOpen: return appOpen;
    }
    // Reached only by a value outside the listed formats, which then shares the interstitial
    // settings.
    return interstitial;
}

const AdFormatSettings& LocalAdNetworkSettings::of(AdFormat format) const {
    // The other overload only selects a member and writes nothing, so casting const away here
    // changes no state.
    return const_cast<LocalAdNetworkSettings&>(*this).of(format);
}

namespace {
// Amounts are in millionths of the currency passed beside them to onPaid: 2500 is 0.0025 USD.
std::int64_t paidMicros(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return 120;
        case AdFormat::Interstitial: return 2500;
        case AdFormat::Rewarded: return 8000;
        case AdFormat::RewardedInterstitial: return 6000;
        case AdFormat::AppOpen: return 1800;
    }
    return 0;
}
}  // namespace

// ---------------------------------------------------------------- the local network's ads

class LocalAdNetwork::FullScreen final : public FullScreenAd, public std::enable_shared_from_this<FullScreen> {
public:
    // An ad goes from Ready to Showing to Done, and destroy() moves it to Destroyed from any of
    // them. present() accepts only Ready, so one ad object is shown at most once.
    enum class State { Ready, Showing, Done, Destroyed };

    FullScreen(std::weak_ptr<LocalAdNetwork> network, AdFormat format, std::string unit, ResponseInfo info)
        : network_(std::move(network)), format_(format), unit_(std::move(unit)), info_(std::move(info)) {}

    AdFormat format() const override { return format_; }
    const std::string& unitId() const override { return unit_; }
    ResponseInfo responseInfo() const override { return info_; }
    bool canShow() const override {
        auto n = network_.lock();
        return n && state == State::Ready && !n->somethingOnScreen();
    }
    // Once the network is gone this does nothing: neither the reward callback nor a failure event
    // fires.
    void show(RewardCallback onReward) override {
        if (auto n = network_.lock()) n->present(shared_from_this(), std::move(onReward));
    }
    void destroy() override {
        // Destroying an ad in mid-show frees the screen at once without onFullScreenClosed, and a
        // reward not yet posted is dropped. The pointer comparison keeps this from clearing a
        // different ad.
        if (state == State::Showing)
            if (auto n = network_.lock(); n && n->showing_.get() == this) {
                n->showing_.reset();
                n->showingReward_ = {};
            }
        state = State::Destroyed;
    }

    // Public because the network itself moves the ad through its states, in present() and
    // takeDown().
    State state = State::Ready;

private:
    std::weak_ptr<LocalAdNetwork> network_;
    AdFormat format_;
    std::string unit_;
    ResponseInfo info_;
};

class LocalAdNetwork::Banner final : public BannerView, public std::enable_shared_from_this<Banner> {
public:
    Banner(std::weak_ptr<LocalAdNetwork> network, std::string unit, AdSize size, AdPosition position)
        : network_(std::move(network)), unit_(std::move(unit)), size_(size), position_(position) {}

    const std::string& unitId() const override { return unit_; }
    AdSize size() const override { return size_; }
    AdPosition position() const override { return position_; }
    // A full-width banner asks the network for the width on each call, so it has no fixed width of
    // its own; without a network it reports 0.
    int widthOnScreen() const override {
        if (size_.width != AdSize::kFullWidth) return size_.width;
        auto n = network_.lock();
        return n ? n->screenWidth() : 0;
    }
    int heightOnScreen() const override { return size_.height; }
    bool loaded() const override { return loaded_; }
    bool destroyed() const override { return destroyed_; }
    ResponseInfo responseInfo() const override { return info_; }

    void load(const AdRequest&) override {
        auto n = network_.lock();
        if (!n || destroyed_) return;
        n->loadRequests_.push_back(fmt::format("banner {}", unit_));
        // Each load takes a new number, and its delayed work gives up when the number has moved
        // on. Two quick loads get 1 and 2; the work of the first sees 2, returns, and only the
        // second reports a result.
        const int generation = ++generation_;
        std::weak_ptr<Banner> weak = shared_from_this();
        n->after(n->settings_.banner.loadSeconds, [weak, generation] {
            auto self = weak.lock();
            if (!self || self->destroyed_ || self->generation_ != generation) return;
            auto net = self->network_.lock();
            if (!net) return;
            if (auto error = net->checkUnit(AdFormat::Banner, self->unit_)) {
                // The posted lambda holds the banner strongly, so it outlives its handlers' call
                // even if its owner lets go meanwhile. A failed reload leaves loaded_ and info_ as
                // the previous load set them.
                net->post([self, e = *error] { self->onLoadFailed.invoke(e); });
                return;
            }
            if (!net->fills(AdFormat::Banner, self->unit_)) {
                net->post([self] { self->onLoadFailed.invoke(AdError{3, "No fill."}); });
                return;
            }
            // Set before the events are posted, so an onLoaded handler can already read the new
            // response.
            self->loaded_ = true;
            self->info_ = net->response(AdFormat::Banner, self->unit_);
            net->post([self] {
                self->onLoaded.invoke();
                self->onImpression.invoke();
                self->onPaid.invoke(AdValue{paidMicros(AdFormat::Banner), "USD"});
            });
        });
    }

    void destroy() override {
        if (destroyed_) return;
        // The flag also cancels a load in progress, whose delayed work checks it before touching
        // anything.
        destroyed_ = true;
        loaded_ = false;
        if (auto n = network_.lock())
            std::erase_if(n->banners_, [this](const std::shared_ptr<Banner>& b) { return b.get() == this; });
    }

private:
    std::weak_ptr<LocalAdNetwork> network_;
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    bool loaded_ = false;
    bool destroyed_ = false;
    int generation_ = 0;
    ResponseInfo info_;
};

class LocalAdNetwork::Form final : public ConsentForm {
public:
    explicit Form(std::weak_ptr<LocalAdNetwork> network) : network_(std::move(network)) {}
    void show(std::function<void(std::optional<FormError>)> done) override {
        // Without a network there is no queue to post to, so the error is delivered directly,
        // inside this call.
        if (auto n = network_.lock())
            n->presentForm(std::move(done));
        else if (done)
            done(FormError{1, "The ad network is gone."});
    }

private:
    std::weak_ptr<LocalAdNetwork> network_;
};

// ---------------------------------------------------------------- the local network

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings, Poster post)
    : settings_(std::move(settings)), post_(std::move(post)), random_(settings_.seed) {}

LocalAdNetwork::~LocalAdNetwork() = default;

// Delays count from now_, the time of the last pump, not from the real time of the call: 0.5 asked
// at now_ 10 is due at 10.5. Negative delays become 0, and the order number keeps work with equal
// due times in the order it was queued.
void LocalAdNetwork::after(double seconds, std::function<void()> work) {
    timed_.push_back({now_ + std::max(0.0, seconds), nextOrder_++, std::move(work)});
}

std::optional<AdError> LocalAdNetwork::checkUnit(AdFormat format, const std::string& unitId) {
    if (unitId.empty()) return AdError{1, "The ad unit id is empty."};
    // Only ids that test_ads recognises are tied to a format; any other non-empty id passes for
    // every format.
    if (auto testFormat = test_ads::formatOf(unitId); testFormat && *testFormat != format)
        return AdError{1, fmt::format("{} is a test unit for {} ads, not {} ads", unitId, adFormatName(*testFormat),
                                      adFormatName(format))};
    return std::nullopt;
}

bool LocalAdNetwork::fills(AdFormat format, const std::string& unitId) {
    if (test_ads::formatOf(unitId)) return true;
    // The draw lies in [0, 1), so a fill of 0 never fills and a fill of 1 does every time. Test
    // units return earlier and use up no random number.
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < settings_.of(format).fill;
}

ResponseInfo LocalAdNetwork::response(AdFormat, const std::string& unitId) {
    // One counter serves banners and full-screen ads alike; the remainder walks the adapter list
    // in turn and wraps to its start.
    const std::uint64_t n = nextResponse_++;
    return {fmt::format("local-{}", n), std::string(kMediationAdapters[n % kMediationAdapters.size()]), unitId};
}

void LocalAdNetwork::initialize(std::function<void(const InitializationStatus&)> done) {
    // Capturing this is enough because the work waits in the network's own timed_ list and is run
    // by pump(). The list of adapters switched off is read at that moment, not when initialize()
    // is called.
    after(settings_.initializeSeconds, [this, done = std::move(done)] {
        InitializationStatus status;
        for (std::string_view name : kMediationAdapters) {
            const bool off = std::find(settings_.adaptersNotReady.begin(), settings_.adaptersNotReady.end(), name) !=
                             settings_.adaptersNotReady.end();
            status.adapters.push_back({std::string(name), off ? AdapterState::NotReady : AdapterState::Ready,
                                       off ? "switched off in the settings" : "ready"});
        }
        post([done, status] {
            if (done) done(status);
        });
    });
}

std::shared_ptr<BannerView> LocalAdNetwork::createBanner(std::string unitId, AdSize size, AdPosition position) {
    auto banner = std::make_shared<Banner>(weak_from_this(), std::move(unitId), size, position);
    // The network keeps its own reference, so a banner stays on screen after the caller drops its
    // pointer, until destroy() removes it.
    banners_.push_back(banner);
    return banner;
}

void LocalAdNetwork::loadFullScreen(AdFormat format, std::string unitId, const AdRequest&, AdLoadCallback done) {
    loadRequests_.push_back(fmt::format("{} {}", adFormatName(format), unitId));
    std::weak_ptr<LocalAdNetwork> weak = weak_from_this();
    after(settings_.of(format).loadSeconds, [this, weak, format, unitId = std::move(unitId), done = std::move(done)] {
        // Checks run when the load time is up, so a bad unit id also fails only after the delay.
        // The callback gets either an ad or an error, never both.
        std::optional<AdError> error = format == AdFormat::Banner
                                           ? AdError{1, "Banner ads load through a banner view."}
                                           : checkUnit(format, unitId);
        // Skipping fills() after an error also means a rejected request draws no random number.
        if (!error && !fills(format, unitId)) error = AdError{3, "No fill."};
        std::shared_ptr<FullScreenAd> ad;
        if (!error) ad = std::make_shared<FullScreen>(weak, format, unitId, response(format, unitId));
        post([done, ad, error] {
            if (done) done(ad, error);
        });
    });
}

void LocalAdNetwork::present(const std::shared_ptr<FullScreen>& ad, RewardCallback onReward) {
    std::optional<AdError> refused;
    // State is tested before the screen, so showing the same ad twice gives code 1 even while it
    // is still up. An ad refused with code 2 stays Ready and can be shown later.
    if (ad->state != FullScreen::State::Ready)
        refused = AdError{1, "The ad was already shown or destroyed."};
    else if (somethingOnScreen())
        refused = AdError{2, "Another ad is on screen."};
    if (refused) {
        post([ad, e = *refused] { ad->onFullScreenFailed.invoke(e); });
        return;
    }
    ad->state = FullScreen::State::Showing;
    showing_ = ad;
    showingReward_ = std::move(onReward);
    showingSince_ = now_;
    rewardPaid_ = false;
    const AdFormat format = ad->format();
    post([ad, format] {
        ad->onFullScreenOpened.invoke();
        ad->onImpression.invoke();
        ad->onPaid.invoke(AdValue{paidMicros(format), "USD"});
    });
}

void LocalAdNetwork::takeDown() {
    // The screen is released before the closed event is posted, so a handler of that event can
    // show the next ad.
    auto ad = std::exchange(showing_, nullptr);
    showingReward_ = {};
    if (!ad) return;
    ad->state = FullScreen::State::Done;
    post([ad] { ad->onFullScreenClosed.invoke(); });
}

// Closing an ad before its show time is up forfeits the reward, since takeDown() drops the
// callback and only pump() pays it.
void LocalAdNetwork::closeOnScreen() {
    if (showing_)
        takeDown();
    else if (formShowing_)
        answerForm();
}

void LocalAdNetwork::clickOnScreen() {
    if (auto ad = showing_) post([ad] { ad->onClicked.invoke(); });
}

std::optional<LocalAdNetwork::OnScreen> LocalAdNetwork::onScreen() const {
    if (showing_)
        return OnScreen{showing_->format(), showing_->unitId(), now_ - showingSince_,
                        settings_.of(showing_->format()).showSeconds, false};
    // A form has no ad format or unit, so Interstitial and the empty id merely fill the fields;
    // the final true marks it as a form.
    if (formShowing_) return OnScreen{AdFormat::Interstitial, "", now_ - formSince_, settings_.consentFormSeconds, true};
    return std::nullopt;
}

std::vector<LocalAdNetwork::BannerOnScreen> LocalAdNetwork::bannersOnScreen() const {
    std::vector<BannerOnScreen> out;
    for (const auto& b : banners_)
        if (b->loaded()) out.push_back({b->unitId(), b->size(), b->position(), b->widthOnScreen(), b->heightOnScreen()});
    return out;
}

void LocalAdNetwork::openAdInspector(std::function<void(std::optional<AdError>)> closed) {
    Debug::log(fmt::format("Ad inspector: {} banners on screen, {} loads asked, {}", bannersOnScreen().size(),
                           loadRequests_.size(), showing_ ? "a full-screen ad on screen" : "no full-screen ad on screen"));
    post([closed = std::move(closed)] {
        if (closed) closed(std::nullopt);
    });
}

void LocalAdNetwork::notifyAppState(AppState state) {
    // Held weakly because posted work may run after the network is gone.
    post([weak = weak_from_this(), state] {
        if (auto n = weak.lock()) n->onAppStateChanged.invoke(state);
    });
}

void LocalAdNetwork::requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                              std::function<void(std::optional<FormError>)> done) {
    // Copied now because the parameters are a reference that may no longer be valid when the
    // delayed work runs.
    const DebugGeography geography = parameters.debugSettings.geography;
    after(settings_.consentUpdateSeconds, [this, geography, done = std::move(done)] {
        // EEA forces the consent region, Disabled defers to the settings, and any other geography
        // counts as outside it.
        const bool region =
            geography == DebugGeography::EEA || (geography == DebugGeography::Disabled && settings_.inConsentRegion);
        formAvailable_ = region;
        // Consent already obtained survives another update, while formAvailable_ is still
        // refreshed, so the form can be offered again.
        if (consentStatus_ != ConsentStatus::Obtained)
            consentStatus_ = region ? ConsentStatus::Required : ConsentStatus::NotRequired;
        post([done] {
            if (done) done(std::nullopt);
        });
    });
}

void LocalAdNetwork::loadConsentForm(ConsentFormCallback done) {
    // Uses the same delay as the consent update, so both may be asked for together: queued at 10
    // with a delay of 2, both fall due at 12 and the one asked first runs first.
    after(settings_.consentUpdateSeconds, [this, done = std::move(done)] {
        std::shared_ptr<ConsentForm> form;
        std::optional<FormError> error;
        if (formAvailable_)
            form = std::make_shared<Form>(weak_from_this());
        else
            error = FormError{1, "No consent form is available; update the consent information first."};
        post([done, form, error] {
            if (done) done(form, error);
        });
    });
}

void LocalAdNetwork::presentForm(std::function<void(std::optional<FormError>)> done) {
    if (somethingOnScreen()) {
        post([done = std::move(done)] {
            if (done) done(FormError{2, "Something else is on screen."});
        });
        return;
    }
    formShowing_ = true;
    formSince_ = now_;
    formDone_ = std::move(done);
}

void LocalAdNetwork::answerForm() {
    formShowing_ = false;
    consentStatus_ = ConsentStatus::Obtained;
    // The exchange empties formDone_, so each form's callback is posted once.
    post([done = std::exchange(formDone_, {})] {
        if (done) done(std::nullopt);
    });
}

void LocalAdNetwork::pump(double realtime) {
    now_ = realtime;
    for (;;) {
        // Searched afresh on each turn because the work just run may have queued more, which can
        // invalidate iterators and may itself be due already. now_ stays at the pump's time
        // throughout: work due at 10.5 but run by a pump at 12 that asks for a delay of 1 gets 13,
        // not 11.5.
        auto next = std::min_element(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == timed_.end() || next->due > now_ + kTimeSlack) break;
        // Moved out and erased before the call, since the work may add to timed_.
        auto work = std::move(next->work);
        timed_.erase(next);
        work();
    }
    if (showing_) {
        const AdFormat format = showing_->format();
        if (now_ - showingSince_ + kTimeSlack >= settings_.of(format).showSeconds) {
            // With autoClose off the ad stays up and every later pump comes back here, so the flag
            // limits it to one reward. Paying has to come before takeDown(), which clears the
            // callback.
            if (paysReward(format) && !rewardPaid_) {
                rewardPaid_ = true;
                if (auto pay = showingReward_) post([pay, reward = settings_.reward] { pay(reward); });
            }
            if (settings_.autoClose) takeDown();
        }
    }
    // A form that times out is answered just as if it had been closed by hand, so consent becomes
    // Obtained either way.
    if (formShowing_ && settings_.autoClose && now_ - formSince_ + kTimeSlack >= settings_.consentFormSeconds) answerForm();
}

}  // namespace engine
