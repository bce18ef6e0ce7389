#pragma once
// The defend mini-game of the match. When the opponent's combo catches a weak player, the fight
// freezes, a target mark sits on one bar while a second bar fills again and again; a tap on the
// defend button while the fill is near the mark breaks the combo off and hands the bout back to
// the free fighters, three full fills without one let the combo go on. It comes up at most once a
// match.
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/sim/audio.h"
#include "engine/ui/ui.h"
#include "game/common/scene_types.h"

namespace game {

class Defends : public engine::Component {
public:
    engine::AudioClip pickSound;   // the fight freezes
    engine::AudioClip throwSound;  // the fight resumes after three misses

private:
    bool stopCounter = false;  // won: nothing more happens this match
    bool counterOne = false;   // the fill bar is running

public:
    ObjRef hint;                          // the first-time hint
    engine::Ref<engine::Slider> sliderOne;  // the target mark, 0..1
    engine::Ref<engine::Slider> sliderTwo;  // the fill bar, 0..1

private:
    float v1 = 0.0f;  // the hit window, strictly between v1 and v2
    float v2 = 0.0f;
    bool isDefendOn = false;  // armed once this match
    int counter = 0;          // 1 + the completed fills

public:
    // The HUD's defend button; shown and hidden together with the bars.
    ObjRef defendButton;

    static inline engine::WorldLocal<engine::Ref<Defends>> d_Instance;
    // Up while the defend holds the fight: no blow or combo costs health and the combo hit effect
    // is held back.
    static inline engine::WorldLocal<bool> isDefend{false};

    void start() override;
    void update() override;

    // The defend button. A tap while the fill is inside the window wins: the combo is broken off
    // and the free fighters come back 0.35 s later. Any other tap does nothing.
    void OnDefendClick();
    // Freezes both combo fighters of the current slots.
    void PausingAnimator();
    // The third miss: the combo fighters move again and the combo's hit effect is scheduled anew.
    void ResumeAnimator();
    // The hand-change effect at the player's / the opponent's combo fighter.
    void OnHandTouchPlayer();
    void OnHandTouchEnemy();
    // The free fighters take over from the frozen combo fighters.
    void EnablePlayers();

    const engine::OpTable& operations() const override;

private:
    void showBars(bool shown);
    void counterBeep(int index);
    void arm();
    void fill();
};

}  // namespace game
