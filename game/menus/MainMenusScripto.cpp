/*
 * Runs the main menu: first-run defaults, the settings and exit panels, the links out of the game,
 * and the ads with their coin reward. awake and start fill in the saved values that a new player
 * lacks. After that the sound and music buttons only write to the saved game, and update reads it
 * each frame to set the labels, the buttons and the effects source. The coin reward arrives later,
 * through an event that WatchForCoins subscribes to and onDestroy releases.
 */
#include "game/menus/MainMenusScripto.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "game/common/objects.h"
#include "game/menus/StartUp.h"
#include "game/services/AdsManager.h"
#include "game/services/CrossPromotion.h"
#include "game/services/GameAnalytics.h"
#include "game/services/PlumoInitializer.h"
#include "game/services/RemoteSwitches.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"

namespace game {

const engine::OpTable& MainMenusScripto::operations() const {
    using M = MainMenusScripto;
    static const engine::OpTable table{
        engine::op("Play", &M::Play),
        engine::op("Car_Selecion", &M::Car_Selecion),
        engine::op("ModeSelecion", &M::ModeSelecion),
        engine::op("OnSetting", &M::OnSetting),
        engine::op("SettingBack", &M::SettingBack),
        engine::op("SoundOn", &M::SoundOn),
        engine::op("SoundOff", &M::SoundOff),
        engine::op("MusicOn", &M::MusicOn),
        engine::op("MusicOff", &M::MusicOff),
        engine::op("onClickExit", &M::onClickExit),
        engine::op("onClickYes", &M::onClickYes),
        engine::op("onClickNo", &M::onClickNo),
        engine::op("Crossonpromotion", &M::Crossonpromotion),
        engine::op("TopBaner", &M::TopBaner),
        engine::op("RateUs", &M::RateUs),
        engine::op("Share", &M::Share),
        engine::op("MoreGames", &M::MoreGames),
        engine::op("Privacy", &M::Privacy),
        engine::op("OnRewardedCompleted", &M::OnRewardedCompleted),
        engine::op("CallForInterstitial", &M::CallForInterstitial),
        engine::op("CallForInterstitialcancel", &M::CallForInterstitialcancel),
        engine::op("PlayerProfileAds", &M::PlayerProfileAds),
        engine::op("WatchForCoins", &M::WatchForCoins),
    };
    return table;
}

void MainMenusScripto::awake() {
    // The flag makes this a one-time step; on later runs the stored prices are left as they are.
    if (read(prefs(), keys::FirstUser) == 0) {
        write(prefs(), keys::FirstUser, 1);
        SettingPrice();
    }
}

// Keys and prices are paired by position, so the two lists must keep the same order and the price
// list must be at least as long.
void MainMenusScripto::SettingPrice() {
    for (std::size_t i = 0; i < keys::WrestlerPrices.size(); ++i)
        write(prefs(), keys::WrestlerPrices[i], keys::WrestlerFirstRunPrices[i]);
}

void MainMenusScripto::start() {
    // Time may have been slowed or stopped by the scene before, so the menu sets normal speed
    // itself.
    world().time().timeScale = 1.0f;
    if (PlumoInitializer* remote = PlumoInitializer::instance.get()) remote->FetchDataAsync();
    if (AdsManager* ads = AdsManager::Instance.get()) {
        // Before the first match the banner is asked for twice in a row, afterwards once.
        if (read(prefs(), keys::InAppPanel) == 0) ads->TopAdeptiveBanner();
        ads->TopAdeptiveBanner();
    }
    setActive(exitPanel.get(), false);
    setActive(settingPanel.get(), false);
    // The starting gift is paid once, and only to an empty purse. A player who later spends down
    // to 0 gets nothing, because CoinGive is already 1.
    if (read(prefs(), keys::Coin) == 0 && read(prefs(), keys::CoinGive) != 1) {
        write(prefs(), keys::CoinGive, 1);
        write(prefs(), keys::Coin, 500);
    }
    mainSound = findOrMakeMenuMusic(world(), music);
    // update reacts only to "On" and "Off", so both settings need a real value before the buttons
    // can show a state. The flag keeps later runs from overwriting the player's choice.
    if (read(prefs(), keys::MusicFirstRun) == 0) {
        write(prefs(), keys::Music, "On");
        write(prefs(), keys::Sound, "On");
        write(prefs(), keys::MusicFirstRun, 1);
    }
    if (ADtext) ADtext->setEnabled(readRemoteSwitch(world(), switches::playerprofile_ok));
}

void MainMenusScripto::update() {
    if (coin) coin->text = " " + std::to_string(read(prefs(), keys::Coin));
    const std::string musicSwitch = read(prefs(), keys::Music);
    // The button shown is the one for the opposite action: while music is on, the musicOff object
    // is visible. Any value other than the two words leaves both buttons as they are.
    if (musicSwitch == "On") {
        setActive(musicOff.get(), true);
        setActive(musicOn.get(), false);
    } else if (musicSwitch == "Off") {
        setActive(musicOn.get(), true);
        setActive(musicOff.get(), false);
    }
    const std::string soundSwitch = read(prefs(), keys::Sound);
    // The effects source can be missing; the buttons still follow the setting in that case.
    auto* effects = sound ? sound->getComponent<engine::AudioSource>() : nullptr;
    if (soundSwitch == "On") {
        if (effects) effects->setEnabled(true);
        setActive(soundOn.get(), false);
        setActive(soundOff.get(), true);
    } else if (soundSwitch == "Off") {
        if (effects) effects->setEnabled(false);
        setActive(soundOn.get(), true);
        setActive(soundOff.get(), false);
    }
}

void MainMenusScripto::onDestroy() {
    // The handler holds a pointer to this menu, so it must not stay in the event's list once the
    // menu is gone. Without a subscription there is nothing to remove.
    if (AdsManager* ads = AdsManager::Instance.get(); ads && rewardSubscription_) ads->OnUserEarnedReward.remove(rewardSubscription_);
}

void MainMenusScripto::Play() {
    // Fills in a mode only when none is stored; a mode chosen earlier is kept.
    if (read(prefs(), keys::Mode) == 0) write(prefs(), keys::Mode, 1);
    world().loadScene(scenes::CharacterSelection);
    RequestInterstitialIf(world(), switches::interstitial_playbtn);
    analytics::StartButtonClick(world());
}

void MainMenusScripto::Car_Selecion() { world().loadScene(scenes::CharacterSelection); }
void MainMenusScripto::ModeSelecion() { world().loadScene(scenes::ModesSelection); }
void MainMenusScripto::OnSetting() { setActive(settingPanel.get(), true); }
void MainMenusScripto::SettingBack() { setActive(settingPanel.get(), false); }
void MainMenusScripto::SoundOn() { write(prefs(), keys::Sound, "On"); }
void MainMenusScripto::SoundOff() { write(prefs(), keys::Sound, "Off"); }

// Looks up the menu music again as well as storing the setting. The buttons change on the next
// update, as they do for the other three switches.
void MainMenusScripto::MusicOn() {
    write(prefs(), keys::Music, "On");
    mainSound = findOrMakeMenuMusic(world(), music);
}

void MainMenusScripto::MusicOff() { write(prefs(), keys::Music, "Off"); }
void MainMenusScripto::onClickExit() { setActive(exitPanel.get(), true); }

// Both settings are put back to "On" before quitting, so the next run starts with music and sound
// whatever was chosen in this one.
void MainMenusScripto::onClickYes() {
    write(prefs(), keys::Music, "On");
    write(prefs(), keys::Sound, "On");
    engine::application(world()).quit();
}

void MainMenusScripto::onClickNo() { setActive(exitPanel.get(), false); }
void MainMenusScripto::Crossonpromotion() { setActive(popUpInExit.get(), true); }

void MainMenusScripto::TopBaner() {
    // Disables just the promotion component; the panel object itself stays active.
    if (auto* promotion = componentOf<CrossPromotion>(crossPanel.get())) promotion->setEnabled(false);
}

// The id is encoded before it is joined on, so that a space or an ampersand in it cannot change
// the meaning of the link.
std::string MainMenusScripto::storePageLink() const {
    return std::string(links::StorePage) + engine::percentEncode(packageId);
}
std::string MainMenusScripto::developerPageLink() const {
    return std::string(links::DeveloperPage) + engine::percentEncode(developerName);
}

void MainMenusScripto::RateUs() { engine::application(world()).openUrl(storePageLink()); }
void MainMenusScripto::Share() { engine::application(world()).openUrl(storePageLink()); }
void MainMenusScripto::MoreGames() { engine::application(world()).openUrl(developerPageLink()); }
void MainMenusScripto::Privacy() { engine::application(world()).openUrl(privacyPage); }

void MainMenusScripto::OnRewardedCompleted() { write(prefs(), keys::Coin, read(prefs(), keys::Coin) + kRewardCoins); }

void MainMenusScripto::CallForInterstitial() {
    // The label follows the result of the request: it shows when the call returns true and is
    // hidden otherwise. The two methods below do the same with their own switch and their own slot
    // in ADTexts.
    setActive(ADTexts[1].get(), RequestInterstitialIf(world(), switches::interstitial_cancel_500coinbtn));
}
void MainMenusScripto::CallForInterstitialcancel() {
    setActive(ADTexts[2].get(), RequestInterstitialIf(world(), switches::interstitial_cross_rewardbtn));
}
void MainMenusScripto::PlayerProfileAds() {
    setActive(ADTexts[0].get(), RequestInterstitialIf(world(), switches::playerprofile_ok));
}

void MainMenusScripto::WatchForCoins() {
    AdsManager* ads = AdsManager::Instance.get();
    if (!ads) return;
    // Subscribes on the first click only. A second handler would pay the same reward twice, giving
    // 2 * kRewardCoins for one ad.
    if (!rewardSubscription_) {
        // The event can fire long after the click, so the handler keeps a weak reference and
        // touches the menu only if it still exists and is not being destroyed.
        std::weak_ptr<Component> alive = weak_from_this();
        rewardSubscription_ = ads->OnUserEarnedReward.add([this, alive] {
            if (alive.lock() && !destroying()) OnRewardedCompleted();
        });
    }
    // Shown after subscribing, so that the handler is in place before a reward can arrive.
    ads->ShowRewardedAds();
}

}  // namespace game
