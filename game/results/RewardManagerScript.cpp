#include "game/results/RewardManagerScript.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/menus/CharacterSelection.h"
#include "game/menus/Levels.h"
#include "game/results/UI.h"
#include "game/services/AdsManager.h"
#include "game/state/keys.h"

namespace game {

engine::WorldLocal<engine::Ref<RewardManagerScript>> RewardManagerScript::Instance;

const engine::OpTable& RewardManagerScript::operations() const {
    static const engine::OpTable table{
        engine::op("OnEndRewardedAds", &RewardManagerScript::OnEndRewardedAds),
    };
    return table;
}

void RewardManagerScript::awake() {
    Instance = this;
    refreshCoinText();
}

void RewardManagerScript::refreshCoinText() {
    if (auto* t = coinText.get()) t->text = std::to_string(read(prefs(), keys::CoinsShown));
}

void RewardManagerScript::addCoins(int amount) {
    write(prefs(), keys::Coin, read(prefs(), keys::Coin) + amount);
    world().transcript(fmt::format("reward: {} coins", amount));
    refreshCoinText();
}

void RewardManagerScript::ladderStep(int amount, const char* logLine, bool last) {
    addCoins(amount);
    write(prefs(), keys::RewardUnlocked, last ? 0 : read(prefs(), keys::RewardUnlocked) + 1);
    if (RewardCoinButtons* ladder = RewardCoinButtons::instance.get())
        if (engine::GameObject* panel = ladder->rewardedPnl.get()) panel->setActive(false);
    engine::Debug::log(logLine);
}

void RewardManagerScript::OnEndRewardedAds() {
    switch (_ID) {
        case 0: addCoins(500); break;
        case 1:
            if (CharacterSelection* screen = CharacterSelection::instance.get()) screen->Unlock_Rewarded_Char();
            break;
        case 2:
            if (Levels* screen = Levels::Instance.get()) {
                screen->Unlock_Levels_Rewarded();
                screen->Entry();
            }
            break;
        case 3:
            if (UI* ui = UI::ui_Intance.get()) ui->Double_Rewards();
            break;
        case 5: ladderStep(1000, "oneThoudsand", false); break;
        case 6: ladderStep(2000, "twoThoudsand", false); break;
        case 7: ladderStep(3000, "threeThoudsand", false); break;
        case 8: ladderStep(4000, "fourThoudsand", false); break;
        case 9: ladderStep(5000, "fiveThoudsand", true); break;
        case 10: addCoins(100); break;
        case 11:
            if (UI* ui = UI::ui_Intance.get()) ui->OnReward_For_Skip_Level();
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- the coin ladder

engine::WorldLocal<engine::Ref<RewardCoinButtons>> RewardCoinButtons::instance;

const engine::OpTable& RewardCoinButtons::operations() const {
    static const engine::OpTable table{
        engine::op("CheckForRewardCoinsStatus", &RewardCoinButtons::CheckForRewardCoinsStatus),
    };
    return table;
}

// The panel is known from its first activation, so that a ladder reward can hide it even before
// its first frame.
void RewardCoinButtons::awake() { instance = this; }
void RewardCoinButtons::start() { instance = this; }
void RewardCoinButtons::onEnable() { CheckForRewardCoinsStatus(); }

void RewardCoinButtons::CheckForRewardCoinsStatus() {
    for (const auto& b : RewardCoinsButtons)
        if (engine::Button* button = b.get()) button->interactable = false;
    const int step = read(prefs(), keys::RewardUnlocked);
    if (step >= 0 && step < static_cast<int>(RewardCoinsButtons.size()))
        if (engine::Button* button = RewardCoinsButtons[static_cast<std::size_t>(step)].get()) button->interactable = true;
    if (engine::Slider* bar = ProgressBar.get()) bar->setValue(static_cast<float>(step));
    if (engine::Text* t = RewardCounterText.get()) t->text = std::to_string(step);
}

// ---------------------------------------------------------------- IdSetter

const engine::OpTable& IdSetter::operations() const {
    static const engine::OpTable table{engine::op("GetId", &IdSetter::GetId)};
    return table;
}

void IdSetter::GetId() {
    if (RewardManagerScript* d = RewardManagerScript::Instance.get()) d->_ID = ID;
}

// ---------------------------------------------------------------- RewaredAdsEvents

const engine::OpTable& RewaredAdsEvents::operations() const {
    static const engine::OpTable table{
        engine::op("ShowRewaredAd", &RewaredAdsEvents::ShowRewaredAd),
        engine::op("UserEnared", &RewaredAdsEvents::UserEnared),
    };
    return table;
}

// The wait is on real time: a reward button on a screen that freezes the game behind it (the coin
// claim) must still hear its reward.
void RewaredAdsEvents::onEnable() { startCoroutine(subscribeSoon()); }

engine::Routine RewaredAdsEvents::subscribeSoon() {
    co_await engine::realtimeSeconds(1.0f);
    UserEnared();
}

void RewaredAdsEvents::onDisable() {
    if (auto* m = dynamic_cast<AdsManager*>(subscribedTo_.get())) m->OnUserEarnedReward.remove(subscription_);
    subscribedTo_ = nullptr;
    subscription_ = 0;
}

void RewaredAdsEvents::ShowRewaredAd() {
    if (AdsManager* m = AdsManager::Instance.get()) m->ShowRewardedAds();
    else engine::Debug::logWarning("No ad manager: the rewarded video is not shown");
}

void RewaredAdsEvents::UserEnared() {
    AdsManager* m = AdsManager::Instance.get();
    if (!m || !isActiveAndEnabled() || subscribedTo_) return;
    subscription_ = m->OnUserEarnedReward.add([self = engine::Ref<RewaredAdsEvents>(this)] {
        if (self) self->OnRewardedAdsDisplayed();
    });
    subscribedTo_ = m;
}

void RewaredAdsEvents::OnRewardedAdsDisplayed() { onRewardedAdsDisplayed.invoke(); }

}  // namespace game
