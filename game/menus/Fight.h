#pragma once
// The entrance panel before a match: the coming line-up (the player's wrestler, and partner,
// facing the opponents), the chooser of the three ring entrances (dance, car, run-in) with their
// previews, and the let's-fight button that starts the entrance cut-scene.
#include <array>

#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "game/common/scene_types.h"

namespace game {

class Fight : public engine::Component {
public:
    ObjArray Player;  // display model per roster wrestler
    ObjArray Enemy;   // display model per opponent, named like its key
    ObjRef PP1, PP2, EP1, EP2;
    ObjRef camera;
    ObjRef letsFightObj;
    ObjRef cutSelection;
    ObjRef player_Dance, car_Dance, victory_Dance;
    ObjRef playerDance, carDance, victoryDance;
    ObjRef playerDanceUI, carDanceUI, victoryDanceUI;
    ObjRef letFightUI, letsFightChar;
    ObjRef SelectButton, BuyButton, unlockReward;
    ObjRef lockForCar, lockForDance;
    engine::Ref<engine::Text> coin, buyCoin;
    ObjRef allCutSceneManager;
    ObjRef comboSelection;
    int Counter = 0;

    void start() override;
    void update() override;

    void BackToDoneFight();
    void CutSceneManager_Dance() { choose(0); }
    void CutSceneManager_CarDance() { choose(1); }
    void CutSceneManager_Victory() { choose(2); }
    void DoneFight();
    void LetsFight();
    void Back();
    void BuyClick();
    void OnRewardedCompleted();
    void SettingPrice();

    const engine::OpTable& operations() const override;

private:
    void choose(int entrance);
    void showPreview(int entrance);  // -1 hides all three
    void lineUp();
};

}  // namespace game
