/*
 * Carries the player from launch to the main menu and into a match through scenes that load the
 * next one after a fixed delay, timed by a named operation or a coroutine. Beside those timers it
 * asks for ad consent through a chain of callbacks, chooses between privacy panel and splash, and
 * finds or makes the menu music. The timers do not wait for consent or the remote fetch. The ads
 * manager and the remote configuration are reached through instances that may be null, and their
 * steps are then skipped.
 */
#include "game/menus/StartUp.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/services/AdsManager.h"
#include "game/services/PlumoInitializer.h"
#include "game/services/RemoteSwitches.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"

namespace game {

namespace {
AdsManager* adsManager() { return AdsManager::Instance.get(); }
}  // namespace

// ---- StartGameWithGDPR

const engine::OpTable& StartGameWithGDPR::operations() const {
    static const engine::OpTable table{engine::op("Load", &StartGameWithGDPR::Load)};
    return table;
}

// The timer names its target by string, so the text has to match the entry in operations.
void StartGameWithGDPR::start() { invoke("Load", 7.0f); }

void StartGameWithGDPR::Load() { world().loadScene(nextSceneName); }

// ---- GDPRScript

void GDPRScript::start() {
    engine::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.debugSettings.geography = engine::DebugGeography::EEA;
    request.debugSettings.testDeviceHashedIds = {std::string(kTestDeviceId)};
    // The reply can come after the scene has gone. The weak pointer lets the callback drop it
    // then, rather than use a destroyed component through this.
    std::weak_ptr<Component> alive = weak_from_this();
    engine::adNetwork(world()).requestConsentInfoUpdate(request, [this, alive](std::optional<engine::FormError> error) {
        if (alive.lock()) OnConsentInfoUpdated(std::move(error));
    });
}

void GDPRScript::OnConsentInfoUpdated(std::optional<engine::FormError> error) {
    // A failed update ends the consent step here; no form is loaded.
    if (error) {
        engine::Debug::logError(fmt::format("Consent information update failed: {}", error->message));
        return;
    }
    engine::AdNetwork& network = engine::adNetwork(world());
    engine::Debug::log(fmt::format("Consent information updated: {}, form {}", engine::consentStatusName(network.consentStatus()),
                                   network.isConsentFormAvailable() ? "available" : "not available"));
    if (network.isConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    std::weak_ptr<Component> alive = weak_from_this();
    engine::adNetwork(world()).loadConsentForm(
        [this, alive](std::shared_ptr<engine::ConsentForm> form, std::optional<engine::FormError> error) {
            if (alive.lock()) OnLoadConsentForm(std::move(form), std::move(error));
        });
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> form, std::optional<engine::FormError> error) {
    if (error) {
        engine::Debug::logError(fmt::format("Consent form did not load: {}", error->message));
        return;
    }
    // Held in the member so that the form outlives this call while it is on screen, or stays
    // loaded when it is not shown.
    _consentForm = std::move(form);
    if (!_consentForm) return;
    // This test also ends the cycle with OnShowForm, which loads a fresh form that comes back
    // through here: once the status is no longer Required, the form is kept but not shown.
    if (engine::adNetwork(world()).consentStatus() != engine::ConsentStatus::Required) return;
    engine::Debug::log("Showing the consent form");
    std::weak_ptr<Component> alive = weak_from_this();
    _consentForm->show([this, alive](std::optional<engine::FormError> shown) {
        if (alive.lock()) OnShowForm(std::move(shown));
    });
}

void GDPRScript::OnShowForm(std::optional<engine::FormError> error) {
    // A form that failed to show is not loaded again, so an error cannot start an endless round of
    // attempts.
    if (error) {
        engine::Debug::logError(fmt::format("Consent form could not be shown: {}", error->message));
        return;
    }
    engine::Debug::log(fmt::format("Consent form answered: {}", engine::consentStatusName(engine::adNetwork(world()).consentStatus())));
    LoadConsentForm();  // a fresh form, ready for the next time
}

// ---- LoadLevel, SplashScreen, SplashLoadingNew

void LoadLevel::start() { startCoroutine(Delay()); }

engine::Routine LoadLevel::Delay() {
    co_await engine::seconds(6.0f);
    world().loadScene(scenes::Adsinitialization);
}

const engine::OpTable& SplashScreen::operations() const {
    static const engine::OpTable table{engine::op("LoadNext", &SplashScreen::LoadNext)};
    return table;
}

void SplashScreen::start() { invoke("LoadNext", 4.0f); }

void SplashScreen::update() {
    // A quarter per second fills an empty bar in 4 s, the same time start gives LoadNext; changing
    // one means changing the other.
    if (fillImage) fillImage->setFillAmount(fillImage->fillAmount() + time().deltaTime * 0.25f);
}

void SplashScreen::LoadNext() { world().loadScene(scenes::MainMenu); }

void SplashLoadingNew::start() { startCoroutine(ChangeScenee()); }

engine::Routine SplashLoadingNew::ChangeScenee() {
    co_await engine::seconds(6.0f);
    world().loadScene(scenes::MainMenu);
}

// ---- PrivacyPolicy, PrivacyPolicys

const engine::OpTable& PrivacyPolicy::operations() const {
    static const engine::OpTable table{engine::op("onclickAgree", &PrivacyPolicy::onclickAgree)};
    return table;
}

const engine::OpTable& PrivacyPolicys::operations() const {
    static const engine::OpTable table{engine::op("onclickAgree", &PrivacyPolicys::onclickAgree)};
    return table;
}

void PrivacyPolicy::showPanelOrAgree() {
    // Any nonzero value counts as already shown. The write comes before the player answers, so it
    // records the showing and not the consent.
    if (read(prefs(), keys::PrivacyPolicy) == 0) {
        write(prefs(), keys::PrivacyPolicy, 2);
        if (privacyPolicy) privacyPolicy->setActive(true);
        if (splashScreen) splashScreen->setActive(false);
    } else {
        // The call is virtual: on later launches PrivacyPolicys runs its own version here, with
        // its request for an app-open ad.
        onclickAgree();
    }
}

void PrivacyPolicy::showSplash() {
    if (splashScreen) splashScreen->setActive(true);
    if (privacyPolicy) privacyPolicy->setActive(false);
}

void PrivacyPolicy::start() {
    showPanelOrAgree();
    // Asked after the panel or splash has been set up, and on the first launch too, as long as the
    // remote switch is on.
    if (readRemoteSwitch(world(), switches::appOpen_Start))
        if (AdsManager* ads = adsManager()) ads->ShowAdIfAvailable();
}

void PrivacyPolicy::onclickAgree() {
    showSplash();
    // The banner is requested only while the stored InAppPanel value is 0.
    if (AdsManager* ads = adsManager(); ads && read(prefs(), keys::InAppPanel) == 0) ads->TopAdeptiveBanner();
}

void PrivacyPolicys::start() { showPanelOrAgree(); }

void PrivacyPolicys::onclickAgree() {
    showSplash();
    if (AdsManager* ads = adsManager()) {
        // The stored value holds back the banner alone; the app-open ad below is requested either
        // way.
        if (read(prefs(), keys::InAppPanel) == 0) ads->TopAdeptiveBanner();
        ads->ShowAdIfAvailable();
    }
}

// ---- the loading screen

const engine::OpTable& MainMenu::operations() const {
    static const engine::OpTable table{engine::op("LoadNext", &MainMenu::LoadNext)};
    return table;
}

void MainMenu::start() {
    // The level results screen sets the time scale to 0, so it is put back to 1 before the timer
    // and the bar start.
    world().time().timeScale = 1.0f;
    // Only MainMenuLoading answers true. The fetch is started and left to run, and the scene
    // changes on its timer whether or not it has finished.
    if (fetchesRemoteConfig())
        if (PlumoInitializer* remote = PlumoInitializer::instance.get()) remote->FetchDataAsync();
    invoke("LoadNext", 3.0f);
    // Null when the music object had to be made just now, hence the check before its source is
    // switched.
    mainSound = findOrMakeMenuMusic(world(), _Music);
    if (mainSound)
        if (auto* source = mainSound->getComponent<engine::AudioSource>())
            source->setEnabled(read(prefs(), keys::Music) == "On");
    if (sound)
        if (auto* source = sound->getComponent<engine::AudioSource>()) source->setEnabled(read(prefs(), keys::Sound) == "On");
}

void MainMenu::update() {
    // An empty bar reaches about 0.75 in the 3 s before LoadNext changes the scene.
    if (fillImage) fillImage->setFillAmount(fillImage->fillAmount() + time().deltaTime * 0.25f);
}

void MainMenu::LoadNext() { world().loadScene(scenes::GamePlay); }

// ---- the menu music

engine::GameObject* findOrMakeMenuMusic(engine::World& world, const engine::Prefab& musicTemplate) {
    // Looking by tag first keeps a second copy from being made when the music has survived from an
    // earlier screen.
    if (engine::GameObject* found = world.findWithTag(MainMenuSound::kTag)) return found;
    if (musicTemplate) world.instantiate(musicTemplate);
    // Null tells the caller that there was no object to switch, even though one may just have been
    // created.
    return nullptr;
}

void MainMenuSound::start() { world().dontDestroyOnLoad(&gameObject()); }

void MainMenuSound::update() {
    // Music does not go into a match. The return keeps the code below from working on an object
    // that is being destroyed.
    if (world().activeSceneName() == scenes::GamePlay) {
        world().destroy(&gameObject());
        return;
    }
    auto* source = getComponent<engine::AudioSource>();
    const std::string music = read(prefs(), keys::Music);
    // A stored value that is neither On nor Off changes nothing.
    if (music == "On") {
        gameObject().setActive(true);
        if (source) source->setEnabled(true);
    } else if (music == "Off") {
        if (source) source->setEnabled(false);
        gameObject().setActive(false);
    }
}

void MusicMan::awake() {
    AS = getComponent<engine::AudioSource>();
    if (MusicList.empty()) {
        engine::Debug::logError(fmt::format("MusicMan on \"{}\" has no tracks", name()));
        return;
    }
    // Picked here so that ID is ready when start uses it as an index. The list size is the
    // excluded upper bound: 3 tracks give 0, 1 or 2.
    ID = random().range(0, static_cast<int>(MusicList.size()));
}

void MusicMan::start() {
    // An empty list was already logged in awake, so this leaves quietly.
    if (!AS || MusicList.empty()) return;
    AS->clip = MusicList[static_cast<std::size_t>(ID)];
    AS->play();
}

}  // namespace game
