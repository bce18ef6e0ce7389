#include "game/results/UI.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/device.h"
#include "game/common/objects.h"
#include "game/common/sound.h"
#include "game/fight/ComboManager.h"
#include "game/fight/User_Stats.h"
#include "game/match/FKManager.h"
#include "game/match/HealthManagerAccordingLevels.h"
#include "game/match/LevelManager.h"
#include "game/menus/MainMenusScripto.h"
#include "game/services/AdsManager.h"
#include "game/services/GameAnalytics.h"
#include "game/services/RemoteSwitches.h"
#include "game/services/ReviveAdController.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"

namespace game {

engine::WorldLocal<engine::Ref<UI>> UI::ui_Intance;

namespace {

// The wrestler picture of the complete panel: the first wrestler owned whose threshold the balance
// reaches.
struct MockUpRow {
    IntKey owned;
    int threshold;
};
constexpr std::array<MockUpRow, 7> kMockUps{{{keys::WrestlerPrices[0], 1500},
                                             {keys::WrestlerPrices[1], 2500},
                                             {keys::WrestlerPrices[2], 3000},
                                             {keys::WrestlerPrices[3], 4000},
                                             {keys::WrestlerPrices[4], 5000},
                                             {keys::WrestlerPrices[5], 10000},
                                             {keys::WrestlerPrices[6], 15000}}};

constexpr int kCountStep = 40;  // coins moved per step of the count

engine::AudioSource* sourceOf(engine::GameObject* o) { return componentOf<engine::AudioSource>(o); }

std::string opponentName(engine::World& world) {
    for (FKManager* keeper : world.findObjectsOfType<FKManager>())
        if (!keeper->Player2Name.empty()) {
            std::string name = keeper->Player2Name;
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return name;
        }
    return "THE OPPONENT";
}

User_Stats* localPlayerStats(engine::World& world) {
    for (FKManager* keeper : world.findObjectsOfType<FKManager>())
        if (keeper->LocalPlayer) return keeper->LocalPlayer->getComponent<User_Stats>();
    return nullptr;
}

}  // namespace

const engine::OpTable& UI::operations() const {
    static const engine::OpTable table{
        engine::op("OnPause", &UI::OnPause),
        engine::op("onResume", &UI::onResume),
        engine::op("Wait", &UI::Wait),
        engine::op("PopUpSound", &UI::PopUpSound),
        engine::op("onRestart", &UI::onRestart),
        engine::op("onHome", &UI::onHome),
        engine::op("OnLevelScreen", &UI::OnLevelScreen),
        engine::op("Modes", &UI::Modes),
        engine::op("Level_No_Text_Off", &UI::Level_No_Text_Off),
        engine::op("PlayerHealth", &UI::PlayerHealth),
        engine::op("CloseMULOCK", &UI::CloseMULOCK),
        engine::op("CloseHULOCK", &UI::CloseHULOCK),
        engine::op("CongratulationPanelBack", &UI::CongratulationPanelBack),
        engine::op("onFail", &UI::onFail),
        engine::op("Waiting", &UI::Waiting),
        engine::op("onLevelComplete", &UI::onLevelComplete),
        engine::op("WaitingForComplete", &UI::WaitingForComplete),
        engine::op("RateOnComplete", &UI::RateOnComplete),
        engine::op("onClickRate", &UI::onClickRate),
        engine::op("onClickLater", &UI::onClickLater),
        engine::op("onClickLater_2", &UI::onClickLater_2),
        engine::op("onClickLater_3", &UI::onClickLater_3),
        engine::op("onClickRate_4", &UI::onClickRate_4),
        engine::op("onClickRate_5", &UI::onClickRate_5),
        engine::op("LastCounter", &UI::LastCounter),
        engine::op("Claim_button_Pressed", &UI::Claim_button_Pressed),
        engine::op("onrewardComplete", &UI::onrewardComplete),
        engine::op("Double_Rewards", &UI::Double_Rewards),
        engine::op("OnRewardedCompleted", &UI::OnRewardedCompleted),
        engine::op("OnReward_For_Skip_Level", &UI::OnReward_For_Skip_Level),
        engine::op("ReviveAdSuccessful", &UI::ReviveAdSuccessful),
        engine::op("CloseRevivePanel", &UI::CloseRevivePanel),
        engine::op("Inter_ADs", &UI::Inter_ADs),
        engine::op("OnFail_Retry", &UI::OnFail_Retry),
    };
    return table;
}

// ---------------------------------------------------------------- start-up and every frame

void UI::start() {
    if (!ui_Intance.get()) ui_Intance = this;
    world().time().timeScale = 1.0f;
    for (const ObjRef& o : {pausePanel, winPanel, failPanel, ratePanel, m_LevelUp, h_LevelUp}) setActive(o.get(), false);
    if (auto* t = level_no_text.get()) {
        t->text = "LEVEL  " + std::to_string(read(prefs(), keys::ELevelNumber) + 1);
        invoke("Level_No_Text_Off", 2.0f);
    }
    if (auto* c = Counter.get()) c->gameObject().setActive(false);
    setActive(pauseBtn.get(), true);
    for (const ObjRef& star : fillStar) setActive(star.get(), false);
    setMusic(read(prefs(), keys::Music) == "On");
    setSound(read(prefs(), keys::Sound) == "On");
}

void UI::update() {
    if (const int balance = read(prefs(), keys::Coin); balance != shownBalance_ || balanceText_.empty()) {
        shownBalance_ = balance;
        balanceText_ = " " + std::to_string(balance);
    }
    setCoinTexts(balanceText_);
    // Whatever set the clock going again, the open pause panel stops it.
    if (pausePanel && pausePanel->activeInHierarchy()) world().time().timeScale = 0.0f;
}

void UI::onEnable() {
    setCoinTexts(std::to_string(read(prefs(), keys::Coin)));
    setActive(Coins_Img_To_Move.get(), false);
}

void UI::onDestroy() {
    if (ui_Intance.get() == this) ui_Intance = nullptr;
}

void UI::setCoinTexts(const std::string& value) {
    // A text that already says it is left alone.
    for (const engine::Ref<engine::Text>* t : {&Upper_Text, &Upper_Text_Failed, &Upper_Text_Paused})
        if (engine::Text* text = t->get(); text && text->text != value) text->text = value;
}

void UI::setMusic(bool on) {
    if (auto* s = sourceOf(music.get())) s->setEnabled(on);
}

void UI::setSound(bool on) {
    if (auto* s = sourceOf(sound.get())) s->setEnabled(on);
}

// The end count has said its piece once a result panel covers the ring.
void UI::hideCounter() {
    if (auto* c = Counter.get()) c->gameObject().setActive(false);
}

void UI::requestInterstitial() {
    if (AdsManager* m = AdsManager::Instance.get()) m->ShowInterstialAds();
}

bool UI::resultShown() const {
    return (winPanel && winPanel->activeSelf()) || (failPanel && failPanel->activeSelf());
}

bool UI::reachable() { return engine::device(world()).networkReachable(); }

int UI::levelCoins() const {
    const HealthManagerAccordingLevels* level = HealthManagerAccordingLevels::h_Instance.get();
    return level ? level->coins : 0;
}

// ---------------------------------------------------------------- pause and the ways out

void UI::OnPause() {
    setActive(pausePanel.get(), true);
    if (readRemoteSwitch(world(), switches::interstitial_pausebtn)) requestInterstitial();
    world().time().timeScale = 0.0f;
    world().transcriptf("paused at {:.2f} s of game time", world().time().time);
}

void UI::onResume() {
    world().time().timeScale = 1.0f;
    setActive(pausePanel.get(), false);
    if (readRemoteSwitch(world(), switches::Resume_btn_interstitial)) requestInterstitial();
    setMusic(read(prefs(), keys::Music) == "On");
    world().transcriptf("resumed at {:.2f} s of game time", world().time().time);
}

void UI::Wait() {
    setMusic(false);
    world().time().timeScale = 0.0f;
}

void UI::PopUpSound() { playSound(world(), popUp, transform().position(), 1.0f); }

void UI::onRestart() {
    write(prefs(), keys::Pelmo, 1);
    world().time().timeScale = 1.0f;
    world().transcript("retry: the same opponent again");
    world().loadScene(scenes::Loading);
}

void UI::onHome() {
    world().time().timeScale = 1.0f;
    world().loadScene(scenes::MainMenu);
}

void UI::OnLevelScreen() {
    world().time().timeScale = 1.0f;
    world().loadScene(scenes::LevelSelection);
}

// The modes screen sets the clock going itself.
void UI::Modes() { world().loadScene(scenes::ModesSelection); }

void UI::Level_No_Text_Off() {
    if (auto* t = level_no_text.get()) t->text.clear();
}

void UI::PlayerHealth(float health) {
    if (auto* bar = healthImage.get()) bar->setFillAmount(bar->fillAmount() - health / 1000.0f);
}

void UI::CloseMULOCK() { setActive(m_LevelUp.get(), false); }
void UI::CloseHULOCK() { setActive(h_LevelUp.get(), false); }
void UI::CongratulationPanelBack() { setActive(CongratulationsPanel.get(), false); }

// ---------------------------------------------------------------- level failed

void UI::onFail() {
    if (read(prefs(), keys::EnemyRestart) == 1) write(prefs(), keys::EnemyRestart, 0);
    setActive(pauseBtn.get(), false);
    hideCounter();
    setActive(failPanel.get(), true);
    if (auto* t = failLine.get()) t->text = opponentName(world()) + " BEAT YOU";
    // The panel's appearance ends in the failure's bookkeeping.
    invoke("Waiting", 0.5f);
}

void UI::Waiting() {
    requestInterstitial();
    analytics::LevelFailed(world());
    setMusic(false);
    world().time().timeScale = 0.0f;
}

// ---------------------------------------------------------------- level complete

void UI::onLevelComplete() {
    if (read(prefs(), keys::EnemyRestart) == 1) write(prefs(), keys::EnemyRestart, 0);
    setActive(pauseBtn.get(), false);
    hideCounter();
    setActive(winPanel.get(), true);
    if (auto* t = winLine.get()) t->text = "YOU BEAT " + opponentName(world());
    invoke("WaitingForComplete", 0.5f);
}

void UI::WaitingForComplete() {
    engine::PrefStore& store = prefs();
    const int balance = read(store, keys::Coin);
    setCoinTexts(std::to_string(balance));
    coins_to_back_count = levelCoins();
    if (auto* t = totalScore.get()) t->text = std::to_string(coins_to_back_count);

    const int mode = read(store, keys::Mode);
    bool opened = false;
    if (mode == 1) {
        const int won = read(store, keys::ELevelNumber) + 1;
        // A ladder never opened past its first level stores nothing yet, which reads as level 1.
        const int unlocked = std::max(read(store, keys::EUnlockLevel), 1);
        if (won == unlocked) {
            write(store, keys::EUnlockLevel, std::min(unlocked + 1, keys::kLevelCount));
            opened = unlocked < keys::kLevelCount;
        }
        write(store, keys::ELevelNumber, won);
    }

    for (std::size_t i = 0; i < kMockUps.size(); ++i) {
        if (read(store, kMockUps[i].owned, 1) != 0 || kMockUps[i].threshold > balance) continue;
        if (auto* picture = MockUp.get(); picture && i < MockUpImages.size()) picture->sprite = MockUpImages[i];
        break;
    }
    setMusic(false);

    if (read(store, keys::RateUs) != 2 && reachable()) {
        if (mode == 1) {
            if (read(store, keys::ELevelNumber) == 2) world().time().timeScale = 0.0f;
            else invoke("RateOnComplete", 0.5f);
        } else if (mode == 2) {
            if (read(store, keys::MLevelNumber) == 4) world().time().timeScale = 0.0f;
            else invoke("RateOnComplete", 0.5f);
        }
    } else {
        world().time().timeScale = 0.0f;
    }
    analytics::LevelWon(world());

    // The panel's buttons come up once its figures are in: a claim before them would leave with
    // the progress unsaved.
    setActive(claim_button.get(), true);
    if (auto* b = Double_Reward.get()) b->gameObject().setActive(true);
    // A first win that opens a new level says so; the win that opens the last level and the win
    // of the last level have their own pop-ups.
    const int level = read(store, keys::ELevelNumber);
    if (mode == 1 && level >= keys::kLevelCount) setActive(CongratulationsPanel.get(), true);
    else if (opened && read(store, keys::EUnlockLevel) == keys::kLevelCount) setActive(h_LevelUp.get(), true);
    else if (opened) setActive(m_LevelUp.get(), true);
    world().transcriptf("level complete: E_LevelNumber {}, E_UnlockLevel {}; {} coins to count",
                        read(store, keys::ELevelNumber), read(store, keys::EUnlockLevel), coins_to_back_count);
}

// ---------------------------------------------------------------- the rating prompt

void UI::RateOnComplete() {
    world().time().timeScale = 0.0f;
    const int n = read(prefs(), keys::GameOverCount) + 1;
    if (n >= 3) {
        setActive(ratePanel.get(), true);
        write(prefs(), keys::GameOverCount, 0);
        world().transcript("rating prompt shown");
    } else {
        write(prefs(), keys::GameOverCount, n);
        setActive(ratePanel.get(), false);
    }
}

std::string UI::storePage() const { return std::string(links::StorePage) + "com.wrestle.ringfighter"; }

void UI::onClickRate() {
    const bool online = reachable();
    setActive(ratePanel.get(), false);
    write(prefs(), keys::GameOverCount, 0);
    if (!online) return;
    write(prefs(), keys::RateUs, 2);
    engine::application(world()).openUrl(storePage());
}

void UI::onClickLater() {
    write(prefs(), keys::GameOverCount, 0);
    setActive(ratePanel.get(), false);
}

void UI::lightStars(int count) {
    for (int i = 0; i < static_cast<int>(fillStar.size()); ++i) setActive(at(fillStar, i), i < count);
}

// The prompt stands over a frozen game, so its short pauses run on real time: a star pressed there
// closes the prompt instead of waiting for a clock that never runs again.
namespace {
engine::Routine afterRealSeconds(UI* ui, float seconds, void (UI::*then)()) {
    engine::Ref<UI> self(ui);
    co_await engine::realtimeSeconds(seconds);
    if (self) (self.get()->*then)();
}
}  // namespace

void UI::onClickLater_2() {
    lightStars(static_cast<int>(fillStar.size()) - 3);
    startCoroutine(afterRealSeconds(this, 1.0f, &UI::onClickLater));
}

void UI::onClickLater_3() {
    lightStars(static_cast<int>(fillStar.size()) - 2);
    startCoroutine(afterRealSeconds(this, 1.4f, &UI::onClickRate));
}

void UI::onClickRate_4() {
    lightStars(static_cast<int>(fillStar.size()) - 1);
    startCoroutine(afterRealSeconds(this, 1.4f, &UI::onClickRate));
}

void UI::onClickRate_5() {
    lightStars(static_cast<int>(fillStar.size()));
    onClickRate();
}

// ---------------------------------------------------------------- the end-of-bout counter

void UI::LastCounter() { startCoroutine(CounterAtEnd()); }

engine::Routine UI::CounterAtEnd() {
    setActive(pauseBtn.get(), false);
    co_await engine::seconds(0.5f);
    engine::GameObject* counter = Counter ? &Counter->gameObject() : nullptr;
    auto* own = getComponent<engine::AudioSource>();
    for (int i = 0; i < 3; ++i) {
        if (counter) {
            counter->setActive(false);  // restarts its appearance
            counter->setActive(true);
        }
        if (own && soundOn(prefs())) own->playOneShot(counterSound[static_cast<std::size_t>(i)]);
        if (auto* t = Counter.get()) t->text = std::to_string(i + 1);
        co_await engine::seconds(1.0f);
    }
    const ComboManager* cm = ComboManager::cm_Instance.get();
    const bool playerWon = cm && cm->winnerPerson == "Player";
    engine::GameObject* wrestler = LevelManager::activePlayer();
    if (cm) playSound(world(), playerWon ? cm->youWin : cm->youLoose,
                      wrestler ? wrestler->transform().position() : transform().position(), 1.0f);
}

// ---------------------------------------------------------------- the coin claim

void UI::Claim_button_Pressed() {
    if (counting_ || leaving_) return;
    write(prefs(), keys::Pelmo, 0);
    setActive(Coins_Img_To_Move.get(), true);
    setActive(claim_button.get(), false);
    startCount(false);
}

void UI::onrewardComplete() {
    if (counting_ || leaving_) return;
    setActive(Coins_Img_To_Move.get(), true);
    setActive(claim_button.get(), false);
    startCount(true);
}

void UI::startCount(bool doubled) {
    counting_ = true;
    if (auto* b = Double_Reward.get()) b->interactable = false;
    startCoroutine(doubled ? CountCoinsBack() : Claim());
}

engine::Routine UI::Claim() { return countCoins(levelCoins(), ""); }

engine::Routine UI::CountCoinsBack() { return countCoins(2 * levelCoins(), " (doubled)"); }

// The panel's reward counts down to 0 a step every hundredth of a second of real time, then the
// balance is paid once and the next scene follows.
engine::Routine UI::countCoins(int payout, std::string how) {
    for (;;) {
        co_await engine::realtimeSeconds(0.01f);
        coins_to_back_count -= kCountStep;
        if (auto* t = totalScore.get()) t->text = std::to_string(coins_to_back_count);
        if (coins_to_back_count > 0) continue;
        const int balance = read(prefs(), keys::Coin) + payout;
        write(prefs(), keys::Coin, balance);
        if (auto* t = totalScore.get()) t->text = "0";
        setCoinTexts(std::to_string(balance));
        world().transcriptf("coins counted: {}{}; balance {}", payout, how, balance);
        startCoroutine(Load_Level_Selection());
        co_return;
    }
}

engine::Routine UI::Load_Level_Selection() {
    leaving_ = true;
    co_await engine::realtimeSeconds(0.01f);
    const bool ladderDone = read(prefs(), keys::EUnlockLevel) >= keys::kLevelCount;
    world().transcript(ladderDone ? "next: the main menu" : "next: the next match");
    world().loadScene(ladderDone ? scenes::MainMenu : scenes::GamePlay);
}

// ---------------------------------------------------------------- rewarded extras

void UI::Double_Rewards() {
    const int balance = read(prefs(), keys::Coin) + 2 * levelCoins();
    write(prefs(), keys::Coin, balance);
    setCoinTexts(std::to_string(balance));
    if (auto* b = Double_Reward.get()) b->gameObject().setActive(false);
    world().transcriptf("double reward: {} coins; balance {}", 2 * levelCoins(), balance);
}

void UI::OnRewardedCompleted() { write(prefs(), keys::Coin, read(prefs(), keys::Coin) + 100); }

void UI::OnReward_For_Skip_Level() {
    if (counting_ || leaving_) return;
    const int unlocked = read(prefs(), keys::EUnlockLevel) + 1;
    write(prefs(), keys::EUnlockLevel, unlocked);
    // The next match is the level skipped to, not the one lost again.
    const int level = read(prefs(), keys::ELevelNumber);
    if (level + 1 < std::min(unlocked, keys::kLevelCount)) write(prefs(), keys::ELevelNumber, level + 1);
    setActive(claim_button.get(), false);
    world().transcriptf("level skipped: E_UnlockLevel {}", unlocked);
    startCoroutine(Load_Level_Selection());
}

// ---------------------------------------------------------------- revive

void UI::ReviveAdSuccessful() {
    world().time().timeScale = 1.0f;
    setActive(RevivePanel.get(), false);
    if (User_Stats* stats = localPlayerStats(world())) stats->Health = 100.0f;
    const ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm || cm->winnerPerson.empty()) setActive(pauseBtn.get(), true);
    world().transcript("revive: the player's health is back to 100");
}

void UI::CloseRevivePanel() {
    world().time().timeScale = 1.0f;
    setActive(RevivePanel.get(), false);
    const ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm || cm->winnerPerson.empty()) setActive(pauseBtn.get(), true);
    world().transcript("revive panel closed");
}

// ---------------------------------------------------------------- switchable interstitials

void UI::Inter_ADs() {
    if (readRemoteSwitch(world(), switches::interstitial_complete_nextbtn)) requestInterstitial();
}

void UI::OnFail_Retry() {
    if (readRemoteSwitch(world(), switches::interstitial_fail_retrybtn)) requestInterstitial();
}

// ================================================================ the revive offer

const engine::OpTable& ReviveOffer::operations() const {
    static const engine::OpTable table{engine::op("OpenRevivePanel", &ReviveOffer::OpenRevivePanel)};
    return table;
}

void ReviveOffer::start() { setActive(reviveButton.get(), false); }

void ReviveOffer::update() {
    if (offered_) return;
    const ComboManager* cm = ComboManager::cm_Instance.get();
    if (!cm || !cm->winnerPerson.empty()) return;
    const User_Stats* stats = localPlayerStats();
    if (!stats || stats->Health > healthAtOffer || stats->Health <= 5.0f) return;
    offered_ = true;
    setActive(reviveButton.get(), true);
    world().transcriptf("revive offered at health {:g}", stats->Health);
}

User_Stats* ReviveOffer::localPlayerStats() {
    const std::uint64_t version = world().hierarchyVersion();
    if (version != keepersSeen_) {
        keepers_.clear();
        for (FKManager* keeper : world().findObjectsOfType<FKManager>(true)) keepers_.emplace_back(keeper);
        keepersSeen_ = version;
    }
    for (const auto& ref : keepers_) {
        FKManager* keeper = ref.get();
        if (!keeper || keeper->gameObject().destroying() || !keeper->gameObject().activeInHierarchy()) continue;
        if (keeper->LocalPlayer) return keeper->LocalPlayer->getComponent<User_Stats>();
    }
    return nullptr;
}

void ReviveOffer::OpenRevivePanel() {
    UI* ui = UI::ui_Intance.get();
    setActive(reviveButton.get(), false);
    if (!ui || !ui->RevivePanel) return;
    const ComboManager* cm = ComboManager::cm_Instance.get();
    if (cm && !cm->winnerPerson.empty()) return;  // too late: the bout is decided
    setActive(ui->pauseBtn.get(), false);
    world().time().timeScale = 0.0f;
    ui->RevivePanel->setActive(true);
    world().transcript("revive panel open");
}

// ================================================================ the revive count-down

void CountdownScript::start() {
    if (auto* ads = componentOf<ReviveAdController>(RevivePanel.get())) ads->LoadAd();
    startCoroutine(countdown());
}

engine::Routine CountdownScript::countdown() {
    for (int n = 5; n >= 1; --n) {
        if (auto* t = countdownText.get()) t->text = std::to_string(n);
        co_await engine::realtimeSeconds(1.0f);
    }
    if (auto* t = countdownText.get()) t->text = "0";
    co_await engine::realtimeSeconds(1.0f);
    auto* ads = componentOf<ReviveAdController>(RevivePanel.get());
    const bool ready = ads && ads->_reviveAd && ads->_reviveAd->canShow();
    if (!ready) {
        // No ad to watch: the offer lapses and the bout goes on.
        world().transcript("revive ad not ready: the bout goes on");
        if (UI* ui = UI::ui_Intance.get()) ui->CloseRevivePanel();
        co_return;
    }
    // Closed before it paid: the fight is not left frozen behind an empty panel.
    ads->_reviveAd->onFullScreenClosed.add([self = engine::Ref<CountdownScript>(this)] {
        if (!self) return;
        UI* ui = UI::ui_Intance.get();
        if (ui && ui->RevivePanel && ui->RevivePanel->activeSelf()) ui->CloseRevivePanel();
    });
    ads->ShowAd();
}

}  // namespace game
