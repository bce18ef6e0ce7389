#pragma once
// The match's HUD controller: the coin texts, the level banner, pause and resume, the buttons that
// leave the match, the end-of-bout counter, the level complete and level failed panels with their
// flows, the rating prompt, the revive offer's outcome and the rewarded extras. The fight reaches
// it through `ui_Intance`.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world_local.h"
#include "engine/sim/audio.h"
#include "engine/ui/ui.h"
#include "game/common/scene_types.h"

namespace game {

class FKManager;
class User_Stats;

class UI : public engine::Component {
public:
    // The match's controller; the first one made wins.
    static engine::WorldLocal<engine::Ref<UI>> ui_Intance;

    ObjRef CongratulationsPanel;
    std::vector<std::string> MockUpImages;  // 7 wrestler pictures, by the table of WaitingForComplete
    engine::Ref<engine::Image> MockUp;
    ObjRef m_LevelUp, h_LevelUp;
    ObjRef pausePanel;
    ObjRef winPanel;
    ObjRef failPanel;
    ObjRef ratePanel;
    ObjArray fillStar;
    std::array<engine::AudioClip, 3> counterSound;
    engine::AudioClip popUp;
    ObjRef music;  // carries the match music's source
    ObjRef sound;  // carries the match's sound-effect source
    engine::Ref<engine::Button> Double_Reward;
    engine::Ref<engine::Text> totalScore;
    engine::Ref<engine::Image> healthImage;  // 1000 health units fill it
    engine::Ref<engine::Text> Counter;
    ObjRef pauseBtn;
    ObjRef Coins_Img_To_Move;
    std::int32_t coins_to_back_count = 0;
    engine::Ref<engine::Text> Upper_Text, Upper_Text_Failed, Upper_Text_Paused;
    ObjRef claim_button;
    engine::Ref<engine::Text> level_no_text;
    ObjRef RevivePanel;
    // Who won, in words, on the complete and failed panels ("YOU BEAT ..." / "... BEAT YOU").
    engine::Ref<engine::Text> winLine, failLine;

    const engine::OpTable& operations() const override;
    void start() override;
    void update() override;
    void onEnable() override;
    void onDestroy() override;

    // ---- pause and the ways out
    void OnPause();
    void onResume();
    void Wait();
    void PopUpSound();
    void onRestart();
    void onHome();
    void OnLevelScreen();
    void Modes();
    void Level_No_Text_Off();
    void PlayerHealth(float health);
    void CloseMULOCK();
    void CloseHULOCK();
    void CongratulationPanelBack();

    // ---- the result flows
    void onFail();
    void Waiting();
    void onLevelComplete();
    void WaitingForComplete();
    void RateOnComplete();
    void onClickRate();
    void onClickLater();
    void onClickLater_2();
    void onClickLater_3();
    void onClickRate_4();
    void onClickRate_5();
    void LastCounter();
    void Claim_button_Pressed();
    void onrewardComplete();
    void Double_Rewards();
    void OnRewardedCompleted();
    void OnReward_For_Skip_Level();
    void ReviveAdSuccessful();
    void CloseRevivePanel();
    void Inter_ADs();
    void OnFail_Retry();

    // The store page the rating prompt opens.
    std::string storePage() const;
    // True while the level complete or level failed panel is up.
    bool resultShown() const;
    // True once a count of the level coins into the balance has started.
    bool counting() const { return counting_; }

private:
    engine::Routine CounterAtEnd();
    engine::Routine Claim();
    engine::Routine CountCoinsBack();
    engine::Routine countCoins(int payout, std::string how);
    engine::Routine Load_Level_Selection();

    int levelCoins() const;
    void setCoinTexts(const std::string& value);
    void setMusic(bool on);
    void setSound(bool on);
    void requestInterstitial();
    void hideCounter();
    void lightStars(int count);
    void startCount(bool doubled);
    bool reachable();

    bool counting_ = false;  // a count is under way: a second claim, reward or skip pays nothing
    bool leaving_ = false;   // the next scene is chosen
    // The balance as update() last wrote it, made into its text again only when the balance moves.
    int shownBalance_ = 0;
    std::string balanceText_;
};

// The revive offer on the HUD: once a match, when the player's wrestler is worn down to
// `healthAtOffer` while the bout is still open, its button comes up; a press freezes the fight and
// opens the revive panel, whose count-down ends in the revive ad.
class ReviveOffer : public engine::Component {
public:
    ObjRef reviveButton;
    float healthAtOffer = 30.0f;

    const engine::OpTable& operations() const override;
    void start() override;
    void update() override;

    void OpenRevivePanel();
    bool offered() const { return offered_; }

private:
    // The local player's stats, as the first active keeper of the level names them.
    User_Stats* localPlayerStats();

    bool offered_ = false;
    // The level's keepers, active or not, looked for again only when the hierarchy changes.
    std::vector<engine::Ref<FKManager>> keepers_;
    std::uint64_t keepersSeen_ = ~std::uint64_t{0};
};

// The revive panel's count-down: loads the revive ad when it first starts, counts 5 to 0 in real
// time and then shows the ad. A panel whose ad cannot be shown, or that closes without paying,
// lets the bout go on rather than leaving it frozen.
class CountdownScript : public engine::Component {
public:
    ObjRef RevivePanel;  // carries the ReviveAdController
    engine::Ref<engine::Text> countdownText;

    void start() override;

private:
    engine::Routine countdown();
};

}  // namespace game
