#pragma once
// The level-complete coin claim: it freezes the game behind it, shows the stored coin total and
// the coins earned for the level, and on a claim (or a rewarded double) counts the earned coins
// over into the total, step by step in real time, stores the next level and loads the next scene.
// Everything it works on (the keys, the coins per level, the step, the scene) is scene data.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/sim/animator.h"
#include "engine/ui/ui.h"

namespace game {

class LevelCompletePolicies : public engine::Component {
public:
    engine::Ref<engine::Text> totalcoinstxt;
    engine::Ref<engine::Text> earnedcoinstxt;
    engine::Ref<engine::Button> doublecoinsbtn;
    engine::Ref<engine::Button> claimbtn;
    float coinsanimationSpeed = 0.05f;  // real seconds between two count steps
    std::vector<int> levelpoints;       // coins per level, by `current_level_no`
    std::string playerprefscoinsname;
    std::string playerprefslevelname;
    int current_level_no = 0;
    engine::Ref<engine::Animator> animationcompletetime;  // the entrance
    float wait_time_claim_active = 1.0f;
    engine::Ref<engine::Animator> coinseffect;  // the coin flight
    int total_levels = 0;
    int incdcrement = 5;
    float loadingwaittime = 1.0f;
    int scenindex = 2;

    const engine::OpTable& operations() const override;
    void awake() override;
    void onEnable() override;
    void update() override;

    void claim_btn_pressed();
    void reward_btn_pressed();
    void onrewardComplete();
    void setValues();
    void animationComplete();
    void setnextLevels();
    void show_intersitial();

    // What the count has moved so far and what is left of it.
    int counted() const { return levelcoins; }
    int left() const { return backwardcoins; }
    bool rewardVideoAsked() const { return is_show_rewardVideo; }

private:
    engine::Routine active_claim();
    engine::Routine startcoinsbackward();
    engine::Routine loadnextlevel();
    static void interactable(engine::Button* b, bool on);

    bool stop_once = false;
    bool startcoinsanimation = false;
    bool is_show_rewardVideo = false;
    bool counting_ = false;     // a count is under way: a second claim or reward adds none
    bool offline_ = false;      // the last frame had no network (logged once per outage)
    int totelcoins = 0;
    int levelcoins = 0;
    int backwardcoins = 0;
    int currentcoins = 0;
};

// Receives the coin animation's events: switches the two coin images on and fades them out.
class Coin_Image_Event : public engine::Component {
public:
    engine::Ref<engine::GameObject> Coin_Img_1, Coin_Img_2;

    const engine::OpTable& operations() const override;
    void Coins_Img_1__To_On();
    void Coins_Img_2__To_On();
    void Img_1_Opacity();
    void Img_2_Opacity();
};

}  // namespace game
