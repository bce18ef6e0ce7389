/*
 * Runs a timing challenge inside a fight. update() waits until isDefend is up and the free player
 * is weak, then arm() freezes the combo fighters and shows the bars, and fill() moves the second
 * slider frame by frame. It ends either in OnDefendClick(), which stops update() and schedules
 * EnablePlayers(), or in ResumeAnimator() after the third fill. Both ways out lower isDefend,
 * which other components read, while isDefendOn stays set so that the challenge does not arm again
 * before the next start().
 */
#include "game/fight/Defends.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "game/common/objects.h"
#include "game/common/sound.h"
#include "game/fight/ComboManager.h"
#include "game/fight/OnComboEnemy.h"
#include "game/fight/User_Stats.h"
#include "game/fight/VFXManagerScript.h"
#include "game/results/UI.h"
#include "game/state/keys.h"

namespace game {

namespace {

constexpr float kFillRate = 0.8f;      // of the bar per second: one fill takes 1.25 s
// Around a mark of 0.5 the window is 0.35 to 0.65, which the fill crosses in 0.375 s.
constexpr float kHalfWindow = 0.15f;   // how far from the mark a tap still counts
constexpr int kLastFill = 4;           // the counter after the third completed fill

void setSpeed(engine::GameObject* o, float speed) {
    if (auto* a = animatorOf(o)) a->speed = speed;
}

engine::GameObject* objectOf(const engine::Ref<engine::Slider>& bar) {
    engine::Slider* s = bar.get();
    return s ? &s->gameObject() : nullptr;
}

// The hand-change burst at a combo fighter's effect point.
void handTouch(engine::GameObject* comboFighter) {
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    auto* events = comboFighter ? comboFighter->getComponent<OnComboEnemy>() : nullptr;
    engine::GameObject* point = events ? events->comboVFXPoint.get() : nullptr;
    if (!vfx || !point) return;
    playEffectAt(vfx->playerChange.get(), point->transform().position(), point->transform().rotation());
}

}  // namespace

const engine::OpTable& Defends::operations() const {
    static const engine::OpTable table{{
                                           engine::op("OnDefendClick", &Defends::OnDefendClick),
                                           engine::op("PausingAnimator", &Defends::PausingAnimator),
                                           engine::op("ResumeAnimator", &Defends::ResumeAnimator),
                                           engine::op("OnHandTouchPlayer", &Defends::OnHandTouchPlayer),
                                           engine::op("OnHandTouchEnemy", &Defends::OnHandTouchEnemy),
                                           engine::op("EnablePlayers", &Defends::EnablePlayers),
                                       },
                                       &Component::operations()};
    return table;
}

void Defends::start() {
    if (!d_Instance) d_Instance = this;
    stopCounter = counterOne = isDefendOn = false;
    setActive(hint.get(), false);
    showBars(false);
    // DefendHint goes from 0 (no match yet) to 1 (show the hint when armed) to 2 (won once, no
    // hint any more).
    if (read(prefs(), keys::DefendHint) == 0) write(prefs(), keys::DefendHint, 1);
    counter = 0;
    isDefend = false;
}

void Defends::update() {
    if (stopCounter) return;
    if (!isDefendOn && isDefend) {
        auto* cm = ComboManager::cm_Instance.get();
        engine::GameObject* fp = cm ? cm->freePlayer() : nullptr;
        engine::GameObject* cp = cm ? cm->comboPlayer() : nullptr;
        auto* stats = fp ? fp->getComponent<User_Stats>() : nullptr;
        // Both limits are strict, so a health of exactly 40 or 10 does not arm. The combo player
        // must also be on screen, since it is one of the two fighters that arm() freezes.
        if (stats && stats->Health < 40.0f && stats->Health > 10.0f && cp && cp->activeInHierarchy()) arm();
    }
    fill();
}

void Defends::arm() {
    isDefendOn = true;
    showBars(true);
    if (read(prefs(), keys::DefendHint) == 1) setActive(hint.get(), true);
    // The upper bound of range() is exclusive, so the mark is one of 0.2, 0.3 and so on up to 0.8.
    // With the half window of 0.15 the hit window then stays within 0.05 to 0.95, clear of both
    // ends of the bar.
    const float mark = static_cast<float>(random().range(2, 9)) / 10.0f;
    if (engine::Slider* s = sliderOne.get()) s->setValue(mark);
    // Must be set before update() goes on to fill(), which would otherwise hide the bars again in
    // the same frame.
    counterOne = true;
    if (engine::Slider* s = sliderTwo.get()) s->setValue(0.0f);
    counter += 1;
    PausingAnimator();
    counterBeep(0);
    world().transcriptf("defend up: mark {:g}", mark);
}

void Defends::fill() {
    engine::Slider* bar = sliderTwo.get();
    if (counterOne && counter < kLastFill && bar) {
        bar->setValue(bar->value() + kFillRate * world().time().deltaTime);
        // The exact comparison counts on the slider holding its value at its top of 1 when a step
        // overshoots. What overshoots is dropped, and the next fill starts from 0.
        if (bar->value() == 1.0f) {
            bar->setValue(0.0f);
            counter += 1;
            // The first beep sounds in arm(), so the three beeps mark the starts of the three
            // fills, and the end of the last one resumes the fight instead.
            if (counter == 2) counterBeep(1);
            if (counter == 3) counterBeep(2);
            if (counter == kLastFill) ResumeAnimator();
        }
    }
    // Runs each frame until a win, so the bars stay hidden before arming and after the last fill.
    // After a win update() returns early, which is why OnDefendClick() hides them itself.
    if (!counterOne || counter >= kLastFill) showBars(false);
    const float mark = sliderOne ? sliderOne->value() : 0.0f;
    v1 = mark - kHalfWindow;
    v2 = mark + kHalfWindow;
}

// The HUD controller's count beeps mark the defend's three fills.
void Defends::counterBeep(int index) {
    if (const UI* ui = UI::ui_Intance.get())
        playSound(world(), ui->counterSound[static_cast<std::size_t>(index)], transform().position(), 1.0f);
}

void Defends::showBars(bool shown) {
    setActive(objectOf(sliderOne), shown);
    setActive(objectOf(sliderTwo), shown);
    setActive(defendButton.get(), shown);
}

void Defends::OnDefendClick() {
    engine::Slider* bar = sliderTwo.get();
    if (!bar) return;
    const float at = bar->value();
    // The bounds come from the latest fill(). An empty bar at 0 lies outside the window, because
    // v1 is at least 0.05 for an armed mark.
    if (!(at > v1 && at < v2)) return;
    write(prefs(), keys::DefendHint, 2);
    isDefend = false;
    // Stops the fill at once, so that it cannot reach its third end and call ResumeAnimator()
    // during the 0.35 s before EnablePlayers().
    stopCounter = true;
    showBars(false);
    OnHandTouchPlayer();
    OnHandTouchEnemy();
    invoke("EnablePlayers", 0.35f);
    world().transcriptf("defend won at {:.2f}", at);
}

void Defends::PausingAnimator() {
    if (auto* cm = ComboManager::cm_Instance.get()) {
        setSpeed(cm->comboPlayer(), 0.0f);
        setSpeed(cm->comboEnemyFighter(), 0.0f);
    }
    // The defend's sounds play whatever the sound setting says.
    engine::AudioSystem::playClipAtPoint(world(), pickSound, transform().position(), 1.0f);
}

void Defends::ResumeAnimator() {
    engine::AudioSystem::playClipAtPoint(world(), throwSound, transform().position(), 1.0f);
    auto* cm = ComboManager::cm_Instance.get();
    if (cm) {
        setSpeed(cm->comboPlayer(), 1.0f);
        setSpeed(cm->comboEnemyFighter(), 1.0f);
    }
    // Lowered before OnComboEffect(), because the combo's hit effect is held back while isDefend
    // is up.
    isDefend = false;
    world().transcript("defend missed: the combo goes on");
    if (cm && cm->comboPerson == "Enemy") cm->OnComboEffect();
}

void Defends::OnHandTouchPlayer() {
    if (auto* cm = ComboManager::cm_Instance.get()) handTouch(cm->comboPlayer());
}

void Defends::OnHandTouchEnemy() {
    if (auto* cm = ComboManager::cm_Instance.get()) handTouch(cm->comboEnemyFighter());
}

void Defends::EnablePlayers() {
    auto* cm = ComboManager::cm_Instance.get();
    if (!cm) return;
    engine::GameObject* cp = cm->comboPlayer();
    engine::GameObject* ce = cm->comboEnemyFighter();
    setActive(cm->freePlayer(), true);
    setActive(cm->freeEnemy(), true);
    setActive(cp, false);
    setActive(ce, false);
    // PausingAnimator() left both at speed 0. Without this reset the combo fighters would still be
    // frozen when they are next shown.
    setSpeed(cp, 1.0f);
    setSpeed(ce, 1.0f);
    world().transcript("defend: the free fight goes on");
}

}  // namespace game
