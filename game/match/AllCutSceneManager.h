#pragma once
// The entrance director: switched on by the entrance panel, it plays the rig of the stored
// entrance (1 dance, 2 car, 3 run-in) and, when the rig is done or skipped, switches on the fight.
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "game/common/scene_types.h"

namespace game {

class AllCutSceneManager : public engine::Component {
public:
    static inline engine::WorldLocal<engine::Ref<AllCutSceneManager>> all_Instance;

    ObjRef car_PlayerEntry;
    ObjRef run_Entry;
    ObjRef dance_Entry;
    ObjRef gameplay;  // the fight root
    ObjRef sound;     // carries the match's sound-effects source

    void awake() override;
    void GamePlay_CarCut();
    void GamePlay_DanceCut();
    void GamePlay_RunCut();
    void OnSkip();

    const engine::OpTable& operations() const override;

private:
    void handOver(engine::GameObject* rig);
    bool handedOver_ = false;
};

// A full-screen cover that darkens to black and clears again over `seconds` (scaled time) each
// time it is shown: the rigs' fades.
class FadeCover : public engine::Component {
public:
    float seconds = 3.0f;

    void onEnable() override;
    void update() override;

private:
    double shownAt_ = 0.0;
};

}  // namespace game
