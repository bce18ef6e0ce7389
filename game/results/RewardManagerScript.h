#pragma once
// The rewarded-ad chain. A reward button carries an IdSetter (which reward it asks for) and a
// RewaredAdsEvents (which asks the ad manager for a video and hears its reward); the scene binds
// the events' list to the dispatcher, RewardManagerScript, which pays the reward of the number
// asked for last.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world_local.h"
#include "engine/ui/ui.h"

#include <vector>

namespace game {

class RewardManagerScript : public engine::Component {
public:
    // The dispatcher created last.
    static engine::WorldLocal<engine::Ref<RewardManagerScript>> Instance;

    int _ID = 0;                     // the pending reward number
    engine::Ref<engine::Text> coinText;  // optional: shows the value under "coins"

    const engine::OpTable& operations() const override;
    void awake() override;

    // Pays the reward for `_ID`: 0 500 coins, 1 the wrestler on show, 2 one more level, 3 the
    // result screen's double, 5-9 the coin ladder's steps, 10 100 coins, 11 the failed match's
    // skip to the next level; any other number nothing.
    void OnEndRewardedAds();

private:
    void addCoins(int amount);
    void ladderStep(int amount, const char* logLine, bool last);
    void refreshCoinText();
};

// One per reward button: the reward number that button asks for.
class IdSetter : public engine::Component {
public:
    int ID = 0;

    const engine::OpTable& operations() const override;
    void GetId();
};

// One per reward button or panel: asks the ad manager for a rewarded video, and while active (from
// 1 s of real time after it became so) passes each reward on to its event list.
class RewaredAdsEvents : public engine::Component {
public:
    engine::EventList onRewardedAdsDisplayed;

    const engine::OpTable& operations() const override;
    void onEnable() override;
    void onDisable() override;

    void ShowRewaredAd();
    void UserEnared();

private:
    engine::Routine subscribeSoon();
    void OnRewardedAdsDisplayed();
    int subscription_ = 0;
    engine::Ref<engine::Component> subscribedTo_;
};

// The coin ladder's panel: five buttons asking for rewards 5 to 9 (1000 to 5000 coins), of which
// only the one of the stored step can be used; the last step starts the ladder over.
class RewardCoinButtons : public engine::Component {
public:
    // The ladder panel that started last.
    static engine::WorldLocal<engine::Ref<RewardCoinButtons>> instance;

    std::vector<engine::Ref<engine::Button>> RewardCoinsButtons;  // steps 0 to 4
    engine::Ref<engine::Slider> ProgressBar;
    engine::Ref<engine::Text> RewardCounterText;
    engine::Ref<engine::GameObject> rewardedPnl;

    const engine::OpTable& operations() const override;
    void awake() override;
    void start() override;
    void onEnable() override;

    void CheckForRewardCoinsStatus();
};

}  // namespace game
