/*
 * Pays out a finished level's coins and moves on to the next scene. Game time is stopped in awake,
 * so the waits here run on real time; update opens the buttons once the entrance animation is
 * over. A claim or a completed reward sets counting_ and starts the coin effect, after which a
 * coroutine moves the coins into the stored total step by step. When none are left, the level
 * counter is updated and the scene loads. A second component lets named operations switch two coin
 * images on and make them transparent.
 */
#include "game/results/LevelCompletePolicies.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "game/common/objects.h"

namespace game {

const engine::OpTable& LevelCompletePolicies::operations() const {
    static const engine::OpTable table{
        engine::op("claim_btn_pressed", &LevelCompletePolicies::claim_btn_pressed),
        engine::op("reward_btn_pressed", &LevelCompletePolicies::reward_btn_pressed),
        engine::op("onrewardComplete", &LevelCompletePolicies::onrewardComplete),
        engine::op("setValues", &LevelCompletePolicies::setValues),
        engine::op("animationComplete", &LevelCompletePolicies::animationComplete),
        engine::op("setnextLevels", &LevelCompletePolicies::setnextLevels),
        engine::op("show_intersitial", &LevelCompletePolicies::show_intersitial),
    };
    return table;
}

void LevelCompletePolicies::interactable(engine::Button* b, bool on) {
    if (b) b->interactable = on;
}

void LevelCompletePolicies::awake() {
    // Screens such as ModeSelection set the scale back to 1 when they start.
    world().time().timeScale = 0.0f;
    stop_once = false;
    // Both buttons stay off until update sees the end of the entrance animation, so nothing can be
    // claimed before the screen is in place.
    interactable(doublecoinsbtn.get(), false);
    interactable(claimbtn.get(), false);
    if (auto* effect = coinseffect.get()) effect->setEnabled(false);
    startcoinsanimation = false;
    is_show_rewardVideo = false;
    levelcoins = 0;
}

void LevelCompletePolicies::onEnable() {
    if (auto* effect = coinseffect.get()) effect->gameObject().setActive(false);
    setValues();
}

void LevelCompletePolicies::setValues() {
    totelcoins = prefs().getInt(playerprefscoinsname);
    if (auto* t = totalcoinstxt.get()) t->text = std::to_string(totelcoins);
    // A level past the table earns nothing rather than reading past it.
    const bool known = current_level_no >= 0 && current_level_no < static_cast<int>(levelpoints.size());
    if (!known)
        engine::Debug::logError(fmt::format("No coins are set for level {} ({} levels have coins); it earns 0",
                                            current_level_no, levelpoints.size()));
    // The level number is a zero-based index into the table. backwardcoins is counted down during
    // the payout, while currentcoins keeps the level's own amount.
    currentcoins = backwardcoins = known ? levelpoints[static_cast<std::size_t>(current_level_no)] : 0;
    if (auto* t = earnedcoinstxt.get()) t->text = std::to_string(backwardcoins);
}

void LevelCompletePolicies::update() {
    const engine::Animator* entrance = animationcompletetime.get();
    // A normalized time above 1 means the animation has played through once. Without an animator
    // the entrance counts as finished at once.
    const bool entered = !entrance || entrance->getCurrentAnimatorStateInfo(0).normalizedTime > 1.0f;
    if (entered && !stop_once) {
        interactable(doublecoinsbtn.get(), true);
        startCoroutine(active_claim());
        // Keeps the buttons from being enabled, and the claim delay from being started, again on
        // each later frame.
        stop_once = true;
    }
    if (!engine::device(world()).networkReachable()) {
        // Repeated on each frame without a network, so the double button also goes off when the
        // connection drops after it was enabled; offline_ limits the log to one line per outage.
        interactable(doublecoinsbtn.get(), false);
        if (!offline_) engine::Debug::log("not internet availale");
        offline_ = true;
    } else {
        offline_ = false;
    }
    if (startcoinsanimation) animationComplete();
}

engine::Routine LevelCompletePolicies::active_claim() {
    co_await engine::realtimeSeconds(wait_time_claim_active);
    // The reward may have started the payout during the wait, and the claim button must then stay
    // off.
    if (!counting_) interactable(claimbtn.get(), true);
}

void LevelCompletePolicies::animationComplete() {
    engine::Animator* effect = coinseffect.get();
    // While the effect is still in its first pass, update calls this again next frame. Without an
    // effect the countdown starts right away.
    if (effect && effect->getCurrentAnimatorStateInfo(0).normalizedTime <= 1.0f) return;
    startCoroutine(startcoinsbackward());
    // Cleared so that update does not start a second countdown, which would work on the same
    // coins.
    startcoinsanimation = false;
    if (effect) effect->setController(effect->controller());  // back to its first state
}

void LevelCompletePolicies::claim_btn_pressed() {
    // Claim and reward share this flag, so whichever comes first pays out and the other, or a
    // second press, does nothing.
    if (counting_) return;
    counting_ = true;
    if (auto* effect = coinseffect.get()) {
        effect->gameObject().setActive(true);
        effect->setEnabled(true);
    }
    interactable(doublecoinsbtn.get(), false);
    interactable(claimbtn.get(), false);
    startcoinsanimation = true;
}

void LevelCompletePolicies::reward_btn_pressed() { is_show_rewardVideo = true; }

void LevelCompletePolicies::onrewardComplete() {
    if (counting_) return;
    counting_ = true;
    interactable(claimbtn.get(), false);
    // Doubles what the countdown will move: a level worth 100 adds 200 to the total.
    backwardcoins *= 2;
    if (auto* t = earnedcoinstxt.get()) t->text = std::to_string(currentcoins);
    if (auto* effect = coinseffect.get()) {
        effect->gameObject().setActive(true);
        effect->setEnabled(true);
    }
    interactable(doublecoinsbtn.get(), false);
    startcoinsanimation = true;
}

engine::Routine LevelCompletePolicies::startcoinsbackward() {
    for (;;) {
        interactable(claimbtn.get(), false);
        // The value is the pause between steps in real seconds, so a larger one makes the count
        // slower.
        co_await engine::realtimeSeconds(coinsanimationSpeed);
        // Each step moves at most what is left, so the total grows by exactly the coins earned.
        const int step = std::min(std::max(incdcrement, 1), std::max(backwardcoins, 0));
        // With an increment of 30 and 100 coins left the steps are 30, 30, 30 and 10. An increment
        // of 0 or less is raised to 1, without which the loop would never end.
        levelcoins += step;
        // Built from the total read in setValues plus all steps so far. Saving it at each step
        // means that leaving halfway keeps the coins already counted.
        const int total = totelcoins + levelcoins;
        if (auto* t = totalcoinstxt.get()) t->text = std::to_string(total);
        prefs().setInt(playerprefscoinsname, total);
        backwardcoins -= step;
        if (backwardcoins <= 0) {
            if (auto* t = earnedcoinstxt.get()) t->text = "0";
            engine::Debug::log("here is something ");
            world().transcript(fmt::format("coins claimed: {}; total {}", levelcoins, total));
            startCoroutine(loadnextlevel());
            co_return;
        }
        if (auto* t = earnedcoinstxt.get()) t->text = std::to_string(backwardcoins);
    }
}

engine::Routine LevelCompletePolicies::loadnextlevel() {
    // Progress is stored before the wait, so it does not depend on the scene load being reached.
    setnextLevels();
    co_await engine::realtimeSeconds(loadingwaittime);
    engine::Debug::log("i am loading next level");
    world().loadScene(scenindex);
}

void LevelCompletePolicies::setnextLevels() {
    const int stored = prefs().getInt(playerprefslevelname);
    engine::Debug::log(std::to_string(current_level_no));
    engine::Debug::log(fmt::format("unlockLevels{}", stored));
    // Below the stored counter the counter stays: replaying an old level never takes progress back.
    if (current_level_no < stored) return;
    engine::Debug::log("currentLevelenter");
    // With the current level and the stored counter both at 4, both become 5; total_levels is the
    // ceiling. Another call would raise them again, so this belongs once in each payout.
    current_level_no = std::min(current_level_no + 1, total_levels);
    prefs().setInt(playerprefslevelname, current_level_no);
}

void LevelCompletePolicies::show_intersitial() {}

// ---------------------------------------------------------------- coin images

const engine::OpTable& Coin_Image_Event::operations() const {
    static const engine::OpTable table{
        engine::op("Coins_Img_1__To_On", &Coin_Image_Event::Coins_Img_1__To_On),
        engine::op("Coins_Img_2__To_On", &Coin_Image_Event::Coins_Img_2__To_On),
        engine::op("Img_1_Opacity", &Coin_Image_Event::Img_1_Opacity),
        engine::op("Img_2_Opacity", &Coin_Image_Event::Img_2_Opacity),
    };
    return table;
}

namespace {
void clearAlpha(engine::GameObject* o) {
    // The w component is the alpha: the image turns invisible while its object stays active.
    if (auto* image = componentOf<engine::Image>(o)) image->color.w = 0.0f;
}
}  // namespace

void Coin_Image_Event::Coins_Img_1__To_On() { setActive(Coin_Img_1.get(), true); }
void Coin_Image_Event::Coins_Img_2__To_On() { setActive(Coin_Img_2.get(), true); }
void Coin_Image_Event::Img_1_Opacity() { clearAlpha(Coin_Img_1.get()); }
void Coin_Image_Event::Img_2_Opacity() { clearAlpha(Coin_Img_2.get()); }

}  // namespace game
