/*
 * Runs the scripted exchanges of a bout by swapping each wrestler between a free fighter, which
 * walks and carries the health, and a combo fighter, which plays the clips. stageFighters copies
 * the poses over and shows the combo pair; releaseFighters, or partnerArrives after a tag, copies
 * them back. Requests set flags, update watches the flags and distances to start the next step,
 * and timers and coroutines cover the waits. The side that acts is held as "Player" or "Enemy" in
 * a string for each kind of exchange, and the camera rig reads several of these fields too.
 */
#include "game/fight/ComboManager.h"

#include <fmt/format.h>

#include <cmath>
#include <variant>

#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/sim/animator.h"
#include "engine/sim/tween.h"
#include "game/common/objects.h"
#include "game/common/sound.h"
#include "game/fight/Defends.h"
#include "game/fight/User_Stats.h"
#include "game/fight/VFXManagerScript.h"
#include "game/fight/OnComboEnemy.h"
#include "game/match/LevelManager.h"
#include "game/results/UI.h"
#include "game/state/keys.h"

namespace game {

namespace {

// A missing fighter or missing stats count as health 0, so the tests for more than 8 health turn
// an exchange down instead of starting it with half a pair.
float healthOf(engine::GameObject* freeFighter) {
    auto* stats = freeFighter ? freeFighter->getComponent<User_Stats>() : nullptr;
    return stats ? stats->Health : 0.0f;
}

// A missing body is infinitely far away, so the tests for having come close fail and no step
// starts without both bodies. The taunt test, which asks for more than 1.4, passes instead.
float distance(engine::GameObject* a, engine::GameObject* b) {
    if (!a || !b) return std::numeric_limits<float>::infinity();
    return glm::distance(a->transform().position(), b->transform().position());
}

// This helper and the two after it do nothing when no animator is found, so the staging code needs
// no checks of its own.
void setIntOn(engine::GameObject* o, const char* parameter, int value) {
    if (auto* a = animatorOf(o)) a->setInt(parameter, value);
}
void setBoolOn(engine::GameObject* o, const char* parameter, bool value) {
    if (auto* a = animatorOf(o)) a->setBool(parameter, value);
}
void setControllerOn(engine::GameObject* o, const Controller& controller) {
    if (auto* a = animatorOf(o)) a->setController(controller);
}

// Seconds from the closing-in (or from the defend's short path) to the combo's hit burst.
float hitDelay(const std::string& combo, bool shortDelays) {
    struct Row {
        const char* name;
        float full;
        float brief;
    };
    static constexpr Row rows[] = {{"Combo1", 1.25f, 0.65f}, {"Combo2", 1.26f, 0.66f}, {"Combo3", 2.0f, 1.36f},
                                   {"Combo4", 2.04f, 1.44f}, {"Combo5", 1.25f, 0.65f}};
    // The key is the name of the attacker's controller. "Combo3" gives 2.0 with full delays and
    // 1.36 with short ones; an unknown or empty name falls through to -1, which
    // scheduleComboEffect takes as no burst at all.
    for (const Row& r : rows)
        if (combo == r.name) return shortDelays ? r.brief : r.full;
    return -1.0f;
}

// The timed calls whose names are too long for a string's own room: made once, not at each call.
const std::string kPlayerTauntDelay = "PlayerTauntDelay";
const std::string kOnComboAttackVfx = "OnComboAttackVfx";
const std::string kAnimationSpeedFaster = "AnimationSpeedFaster";

}  // namespace

const engine::OpTable& ComboManager::operations() const {
    using C = ComboManager;
    // Each method that is started through invoke in this class is listed here under the same
    // string, so renaming one means changing the entry and the invoke call together.
    static const engine::OpTable table{{
                                           engine::op("OnComboClick", &C::OnComboClick),
                                           engine::op("EnemyComboTurnOn", &C::EnemyComboTurnOn),
                                           engine::op("PlayerComboButtonNonIteractive", &C::PlayerComboButtonNonIteractive),
                                           engine::op("onAnimationComplete", &C::onAnimationComplete),
                                           engine::op("OnComboEffect", &C::OnComboEffect),
                                           engine::op("OnComboAttackVfx", &C::OnComboAttackVfx),
                                           engine::op("Vibrate", &C::Vibrate),
                                           engine::op("DisableAnimator", &C::DisableAnimator),
                                           engine::op("WaitForPause", &C::WaitForPause),
                                           engine::op("OnTauntCall", &C::OnTauntCall),
                                           engine::op("EnemyTaunt", &C::EnemyTaunt),
                                           engine::op("PlayerTauntDelay", &C::PlayerTauntDelay),
                                           engine::op("AnimationSpeedSlower", &C::AnimationSpeedSlower),
                                           engine::op("AnimationSpeedFaster", &C::AnimationSpeedFaster),
                                           engine::op("CameraZoomOut", &C::CameraZoomOut),
                                           engine::op("CameraZoomIn", &C::CameraZoomIn),
                                           engine::op("WaitForHammer", &C::WaitForHammer),
                                           engine::op("RoundEnd", &C::RoundEnd),
                                           engine::op("WaitForLoser", &C::WaitForLoser),
                                           engine::op("WaitForCloseUp", &C::WaitForCloseUp),
                                           engine::op("HammerAttack", &C::HammerAttack),
                                           engine::op("EnemyDelayForAttack", &C::EnemyDelayForAttack),
                                           engine::op("AttackByEnemy", &C::AttackByEnemy),
                                           engine::op("WaitForHammerAttack", &C::WaitForHammerAttack),
                                           engine::op("PainByHammer", &C::PainByHammer),
                                           engine::op("ChairTableAttack", &C::ChairTableAttack),
                                           engine::op("AttackCallFunc_Enemy", &C::AttackCallFunc_Enemy),
                                           engine::op("OnAttackComplete", &C::OnAttackComplete),
                                           engine::op("TrueForUpdate", &C::TrueForUpdate),
                                           engine::op("SecondPlayerCall", &C::SecondPlayerCall),
                                           engine::op("SecondEnemyCall", &C::SecondEnemyCall),
                                           engine::op("OnHandTouchPlayer", &C::OnHandTouchPlayer),
                                           engine::op("OnHandTouchEnemy", &C::OnHandTouchEnemy),
                                           engine::op("SP_Entry", &C::SP_Entry),
                                           engine::op("SE_Entry", &C::SE_Entry),
                                       },
                                       &Component::operations()};
    return table;
}

// ---- the bodies

engine::GameObject* ComboManager::freePlayer() const { return LevelManager::activePlayer(); }
// Asked of LevelManager at each call and not stored, because a tag changes which wrestler is in
// the ring.
engine::GameObject* ComboManager::freeEnemy() const { return LevelManager::activeEnemy(); }
engine::GameObject* ComboManager::comboPlayer() const { return LevelManager::activeComboPlayer(); }
engine::GameObject* ComboManager::comboEnemyFighter() const { return LevelManager::activeComboEnemy(); }

// The recorded spacing is zeroed first, so that releaseFighters takes back only what this exchange
// adds. Poses are copied before the bodies are swapped, so each combo fighter appears where its
// free fighter stood. Any spacing, turning or new controller has to come after this call.
void ComboManager::stageFighters() {
    spacedPlayer_ = spacedEnemy_ = engine::vec3(0.0f);
    engine::GameObject* fp = freePlayer();
    engine::GameObject* fe = freeEnemy();
    engine::GameObject* cp = comboPlayer();
    engine::GameObject* ce = comboEnemyFighter();
    takePose(cp, fp);
    takePose(ce, fe);
    setActive(cp, true);
    setActive(fp, false);
    setActive(ce, true);
    setActive(fe, false);
}

// Works in the reverse order of staging: the spacing is taken off the combo bodies first, because
// the free fighters then copy those positions as their own.
void ComboManager::releaseFighters() {
    engine::GameObject* fp = freePlayer();
    engine::GameObject* fe = freeEnemy();
    engine::GameObject* cp = comboPlayer();
    engine::GameObject* ce = comboEnemyFighter();
    // The spacing is undone, but never out past the ropes: a partner who came in from the apron and
    // was drawn into the exchange at once stays in the ring rather than going back over the edge.
    const auto unspace = [](engine::GameObject* o, const engine::vec3& spaced) {
        if (!o) return;
        const engine::vec3 at = o->transform().position();
        engine::vec3 back = at - spaced;
        // Only the floor axes are limited, and only when undoing the spacing would carry the body
        // outwards past the limit. If kInsideRopes were 3, a body at 2.8 with a recorded shift of
        // -0.5 would go to 3.3 and is held at 3; one already at 3.2 stays at 3.2 instead of going
        // to 3.7.
        for (const int axis : {0, 2})
            if (std::abs(back[axis]) > kInsideRopes && std::abs(back[axis]) > std::abs(at[axis]))
                back[axis] = std::copysign(std::max(kInsideRopes, std::abs(at[axis])), back[axis]);
        o->transform().setPosition(back);
    };
    unspace(cp, spacedPlayer_);
    unspace(ce, spacedEnemy_);
    spacedPlayer_ = spacedEnemy_ = engine::vec3(0.0f);
    takePose(fp, cp);
    takePose(fe, ce);
    setActive(fp, true);
    setActive(cp, false);
    setActive(fe, true);
    setActive(ce, false);
}

// ---- start-up and the frame step

void ComboManager::start() {
    comboInPlay = false;
    // The first manager to start stays the shared one; a later one doesn't replace it.
    if (!cm_Instance) cm_Instance = this;

    setActive(playerComboButton.get(), true);
    setActive(cameraPivot.get(), true);
    DisableAnimator();
    setActive(secondE_Hint.get(), false);
    setActive(hint.get(), false);

    // partnerSteps reads this as "the player has not tagged yet", which keeps the tag button
    // pulsing; SecondPlayerCall sets it to 2.
    write(prefs(), keys::P2Player, 0);
    // Has to be written before buildLoadout, which reads it back to size the two loadout lists.
    write(prefs(), keys::ComboCount, 3);
    buildLoadout();
    device_.get(world(), engine::device);  // found now, not at the first combo's hit

    tauntOfEnemy = tauntOfPlayer = tauntDelay = false;
    isComboActive = isPostioned = false;
    forEnemyReaction = forPlayerReaction = false;
    isComboOver = isEntryCombo = false;
    isPlayerInside = isEnemyInside = false;
    isRoundEned = false;
    closeUp_ = false;
    hammerUsed_ = false;
    hammerButtonClickByPlayer = isHammerAttackHappend = IsAttackByEnemy = false;
    chairAttackPressed = false;
    isChairNear = isTableNear = isStairNear = false;
    isChairNear_Enemy = isTableNear_Enemy = isStairNear_Enemy = false;
    isSecondCall = isSecondCallForEnemy = isPlayerEnter = isEnemyEnter = false;
    isPlayerChange = isEnemyChange = false;
    // Despite its name, true here means that the combo button may be shown.
    ComboDisabler = true;
    hammerAttackHappening = true;
    cameraViewValue = 47.0f;
    enemyComboCounter = randAnimator = comboRandForEnemy = 0;
    comboPerson = "Player";

    if (auto* pivot = animatorOf(cameraPivot.get())) {
        pivot->setEnabled(true);
        pivot->setInt("Zoom", 1);
    }
    invoke("TrueForUpdate", 0.5f);
}

// Slots are first filled in list order, then the chosen combos overwrite theirs. With A, B, C, D
// to choose from and D saved as the first choice, the loadout becomes D, B, C. Attacker and
// receiver controllers are copied from the same index, because the two clips of a combo are made
// to be played together.
void ComboManager::buildLoadout() {
    const int count = readIndex(prefs(), keys::ComboCount, 0, 3);
    // A negative count is raised to 0; cast to an unsigned size as it is, it would ask for an
    // enormous list.
    playerCombos_Animator.assign(static_cast<std::size_t>(std::max(count, 0)), nullptr);
    enemiesCombos_Animator.assign(playerCombos_Animator.size(), nullptr);
    for (std::size_t j = 0; j < playerCombos_Animator.size(); ++j) {
        if (j < comboPlayersAnimator.size()) playerCombos_Animator[j] = comboPlayersAnimator[j];
        if (j < comboEnemiesAnimator.size()) enemiesCombos_Animator[j] = comboEnemiesAnimator[j];
    }
    const std::string chosen[3] = {read(prefs(), keys::Combo1), read(prefs(), keys::Combo2),
                                   read(prefs(), keys::Combo3)};
    for (std::size_t k = 0; k < comboPlayersAnimator.size(); ++k) {
        if (!comboPlayersAnimator[k]) continue;
        const std::string& name = comboPlayersAnimator[k]->name();
        std::size_t slot = 0;
        // A name saved under more than one choice goes to the earliest slot only, and the later
        // slot keeps its default.
        if (name == chosen[0])
            slot = 0;
        else if (name == chosen[1])
            slot = 1;
        else if (name == chosen[2])
            slot = 2;
        else
            continue;
        if (slot >= playerCombos_Animator.size()) continue;
        playerCombos_Animator[slot] = comboPlayersAnimator[k];
        enemiesCombos_Animator[slot] = k < comboEnemiesAnimator.size() ? comboEnemiesAnimator[k] : nullptr;
    }
}

// Polls the flags set by requests. The steps that must happen once, such as closing in, taunting
// or reaching the loser, clear their flag as they fire, otherwise they would start again on the
// next frame.
void ComboManager::update() {
    partnerSteps();

    // The combo button follows who may start a combo right now.
    if (engine::GameObject* button = playerComboButton.get()) {
        engine::GameObject* fp = freePlayer();
        // Asking for an active free fighter hides the button during every staged exchange, and
        // ComboDisabler keeps it away for some seconds beyond that.
        const bool shown = ComboDisabler && fp && fp->activeInHierarchy() && !(isPlayerInside && isEnemyInside);
        if (button->activeSelf() != shown) button->setActive(shown);
    }

    // The hammer is offered, until it is used, while the player's wrestler fights freely: pressed in
    // the middle of another exchange it would cut that one short.
    if (engine::GameObject* hammerButton = hammerAttackButton.get(); hammerButton && !hammerUsed_) {
        engine::GameObject* fp = freePlayer();
        const bool offered = fp && fp->activeInHierarchy();
        if (hammerButton->activeSelf() != offered) hammerButton->setActive(offered);
    }

    // The staged fighters have closed in: the combo itself starts.
    if (isComboActive && distance(comboEnemyFighter(), comboPlayer()) <= 1.0f) closeIn();

    // The opponent's combo roll after every second blow it lands.
    if (enemyComboCounter == 2) {
        // Reset before the fighter is checked, so two blows that land while the opponent's free
        // fighter is away don't leave a roll waiting for later.
        enemyComboCounter = 0;
        engine::GameObject* fe = freeEnemy();
        if (fe && fe->activeInHierarchy()) EnemyComboTurnOn();
    }

    // Taunts, once the free fighters are apart (how far apart is asked only when one is due).
    if ((tauntOfEnemy || tauntOfPlayer) && distance(freeEnemy(), freePlayer()) > 1.4f) {
        // The names run crosswise: tauntOfEnemy makes the player's fighter taunt, and EnemyTaunt
        // stops it 2 s later. Until then tauntDelay keeps the camera rig from turning and from
        // framing the midpoint of the pair.
        if (tauntOfEnemy) {
            tauntDelay = true;
            tauntOfEnemy = false;
            setIntOn(freePlayer(), "PlayerTaunt", random().range(1, 4));
            invoke("EnemyTaunt", 2.0f);
        }
        if (tauntOfPlayer) {
            tauntOfPlayer = false;
            setIntOn(freeEnemy(), "EnemyTaunt", random().range(1, 4));
            invoke(kPlayerTauntDelay, 2.0f);
        }
    }

    // The end of the bout: the winner has walked up to the loser.
    if (isRoundEned && distance(comboPlayer(), comboEnemyFighter()) < 1.0f) {
        // The flag is cleared with the first frame inside 1.0, so the 3 s wait for the end poses
        // is set once.
        comboInPlay = true;
        isRoundEned = false;
        setBoolOn(winnerPerson == "Player" ? comboPlayer() : comboEnemyFighter(), "Idle", true);
        invoke("WaitForLoser", 3.0f);
    }
}

// The combo fighters stand `spacing` apart about their middle, however near they met, so that the
// exchange's blows land on the head and body they are made for.
void ComboManager::spaceComboFighters(float spacing) {
    engine::GameObject* cp = comboPlayer();
    engine::GameObject* ce = comboEnemyFighter();
    if (!cp || !ce) return;
    const engine::vec3 a = cp->transform().position(), b = ce->transform().position();
    engine::vec3 along{b.x - a.x, 0.0f, b.z - a.z};
    const float apart = glm::length(along);
    // Written as a negated comparison so that a length that isn't a number is turned away as well.
    if (!(apart > 1e-3f)) return;  // one on top of the other: no way to tell apart
    along /= apart;
    // Each body takes half the difference: with the pair 0.6 apart and a spacing of 1.0, each
    // steps back 0.2. For a pair 1.4 apart the step is -0.2 and draws them together, so the middle
    // stays put either way.
    const engine::vec3 step = along * (0.5f * (spacing - apart));
    engine::vec3 to[2] = {a - step, b + step};
    // Met by the ropes, the pair moves in together rather than one of them out past the ring's
    // edge, where it would drop through the floor and the exchange would never close in.
    engine::vec3 inward{0.0f};
    for (const int axis : {0, 2}) {
        const float hi = std::max(to[0][axis], to[1][axis]), lo = std::min(to[0][axis], to[1][axis]);
        // A pair no wider than twice the limit fits inside after a single shift, so pushing one
        // end in can't push the other out. If kComboInside were 3, ends at 2.4 and 3.4 would both
        // move by -0.4, to 2.0 and 3.0.
        if (hi - lo > 2.0f * kComboInside) continue;  // wider than the ring: leave it be
        if (hi > kComboInside) inward[axis] = kComboInside - hi;
        else if (lo < -kComboInside) inward[axis] = -kComboInside - lo;
    }
    to[0] += inward;
    to[1] += inward;
    // Added up and not overwritten, so that several spacings within one exchange are all undone by
    // one release.
    spacedPlayer_ += to[0] - a;
    spacedEnemy_ += to[1] - b;
    cp->transform().setPosition(to[0]);
    ce->transform().setPosition(to[1]);
}

// Clears isComboActive first, since spacing the pair may leave them within the distance that
// update tests. The animator flags name roles and not sides: the attacker gets "playerCombo" and
// the receiver "enemyCombo", whoever they are. isPostioned records that the player attacked, for
// onAnimationComplete to find the receiver.
void ComboManager::closeIn() {
    isComboActive = false;
    spaceComboFighters(kComboSpacing);
    engine::GameObject* cp = comboPlayer();
    engine::GameObject* ce = comboEnemyFighter();
    if (comboPerson == "Player") {
        setBoolOn(cp, "playerCombo", true);
        setBoolOn(ce, "enemyCombo", true);
        playSound(world(), throwSound, transform().position(), 1.0f);
        isPostioned = true;
        world().transcriptf("combo fighters closed in: {} starts {}", comboPerson, currentComboName());
        scheduleComboEffect(false);
    } else if (comboPerson == "Enemy") {
        setBoolOn(cp, "enemyCombo", true);
        setBoolOn(ce, "playerCombo", true);
        isPostioned = false;
        world().transcriptf("combo fighters closed in: {} starts {}", comboPerson, currentComboName());
        if (healthOf(freePlayer()) > 30.0f) {
            playSound(world(), throwSound, transform().position(), 1.0f);
            scheduleComboEffect(false);
        } else {
            // With 30 health or less the burst is scheduled through WaitForPause, and the short
            // delays make up for the wait: Combo1 lands at 0.6 + 0.65 = 1.25 s, just as with its
            // full delay, and Combo3 at 1.96 s instead of 2.0.
            invoke("WaitForPause", 0.6f);
        }
    }
}

const std::string& ComboManager::currentComboName() const {
    // The method returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    if (randAnimator < 0 || static_cast<std::size_t>(randAnimator) >= playerCombos_Animator.size()) return none;
    const Controller& c = playerCombos_Animator[static_cast<std::size_t>(randAnimator)];
    return c ? c->name() : none;
}

void ComboManager::scheduleComboEffect(bool shortDelays) {
    const float delay = hitDelay(currentComboName(), shortDelays);
    // A negative delay means that the combo isn't in the table; it then plays without a burst.
    if (delay >= 0.0f) invoke(kOnComboAttackVfx, delay);
}

// ---- requests and staging

void ComboManager::OnComboClick(const std::string& side) {
    engine::GameObject* fp = freePlayer();
    engine::GameObject* fe = freeEnemy();
    // Written as "not above 8", so exactly 8 health is refused, and so is a missing fighter. A
    // request is also dropped while both isPlayerInside and isEnemyInside are set.
    if (!(healthOf(fp) > 8.0f) || !(healthOf(fe) > 8.0f) || isEntryCombo || (isPlayerInside && isEnemyInside)) return;
    // Taunts are ended now, while the free fighters are still the visible bodies; the staging
    // follows 0.4 s later.
    setIntOn(fp, "PlayerTaunt", 0);
    setIntOn(fe, "EnemyTaunt", 0);
    comboInPlay = true;
    world().transcriptf("combo requested by {}", side);
    startCoroutine(DelayForCombo(side));
}

void ComboManager::EnemyComboTurnOn() {
    comboRandForEnemy = random().range(0, 2);
    // Only a draw of 0 leads to a combo, and OnComboClick may still refuse it.
    if (comboRandForEnemy == 0) OnComboClick("Enemy");
}

// Takes the side by value, because the coroutine runs on long after the caller's string may be
// gone. Staging comes 0.4 s after the request, and comboInPlay falls 6 s after that, whether or
// not the clips have ended.
engine::Routine ComboManager::DelayForCombo(std::string side) {
    randAnimator = random().range(0, static_cast<int>(playerCombos_Animator.size()));
    co_await engine::seconds(0.4f);

    isComboActive = true;
    comboPerson = side;
    hammerAttackHappening = true;
    stageFighters();
    // Turned only after staging, because staging gives the combo bodies the free fighters'
    // rotation.
    lookAt(comboPlayer(), comboEnemyFighter());
    lookAt(comboEnemyFighter(), comboPlayer());

    const auto index = static_cast<std::size_t>(randAnimator);
    // An empty loadout, or a slot beyond its end, gives a null controller instead of a read past
    // the list.
    const Controller attacker = index < playerCombos_Animator.size() ? playerCombos_Animator[index] : nullptr;
    const Controller receiver = index < enemiesCombos_Animator.size() ? enemiesCombos_Animator[index] : nullptr;
    if (side == "Enemy") {
        setControllerOn(comboEnemyFighter(), attacker);
        setControllerOn(comboPlayer(), receiver);
        PlayerComboButtonNonIteractive(10.0f);
    } else if (side == "Player") {
        setControllerOn(comboEnemyFighter(), receiver);
        setControllerOn(comboPlayer(), attacker);
        write(prefs(), keys::ComboHint, 2);
        PlayerComboButtonNonIteractive(12.0f);
    }
    world().transcriptf("combo staged: {} attacks with {}", side, currentComboName());

    if (auto* pivot = animatorOf(cameraPivot.get())) {
        pivot->setEnabled(true);
        pivot->setInt("Zoom", 2);
    }
    co_await engine::seconds(6.0f);
    comboInPlay = false;
}

void ComboManager::PlayerComboButtonNonIteractive(float seconds) {
    setActive(playerComboButton.get(), false);
    // Without this, update would show the button again as soon as the player's free fighter is
    // back.
    ComboDisabler = false;
    startCoroutine(enableComboButtonAfter(seconds));
}

engine::Routine ComboManager::enableComboButtonAfter(float seconds) {
    co_await engine::seconds(seconds);
    ComboDisabler = true;
}

// ---- the end of a combo

void ComboManager::onAnimationComplete() {
    isComboOver = true;
    isComboActive = false;
    cameraViewValue = 47.0f;
    if (auto* pivot = animatorOf(cameraPivot.get())) pivot->setInt("Zoom", 1);

    engine::GameObject* receiver = isPostioned ? comboEnemyFighter() : comboPlayer();
    if (receiver) {
        engine::vec3 p = receiver->transform().position();
        p.y = 0.3f;
        receiver->transform().setPosition(p);
    }
    world().transcriptf("combo over: {} combo ends", comboPerson);
    releaseFighters();
    world().transcript("free fighters back");
    Defends::isDefend = false;
    comboPerson = "";
    invoke("WaitForHammer", 8.0f);
}

void ComboManager::WaitForHammer() { hammerAttackHappening = false; }

// ---- the hit burst

void ComboManager::OnComboEffect() { scheduleComboEffect(true); }

void ComboManager::OnComboAttackVfx() {
    // A defended combo shows no hit effect, and the ring and the device don't shake either, since
    // Vibrate is called from here.
    if (Defends::isDefend) return;
    engine::GameObject* receiver = comboPerson == "Player" ? comboEnemyFighter() : comboPlayer();
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    if (vfx && receiver)
        playEffectAt(vfx->combo.get(), receiver->transform().position(), receiver->transform().rotation());
    world().transcriptf("combo hit effect on {}", receiver ? receiver->name() : "nobody");
    Vibrate();
}

// The ring and rope animators are off except for the half second after a hit: this switches them
// on and DisableAnimator stops them again.
void ComboManager::Vibrate() {
    device_.get(world(), engine::device).vibrate();
    for (engine::GameObject* o : {ring.get(), rope.get()}) {
        if (auto* a = animatorOf(o)) {
            a->setBool("Exit", false);
            a->setEnabled(true);
        }
    }
    invoke("DisableAnimator", 0.5f);
}

void ComboManager::DisableAnimator() {
    for (engine::GameObject* o : {ring.get(), rope.get()})
        if (auto* a = animatorOf(o)) a->setEnabled(false);
}

// Lets a player below 30 health defend. The opponent's ground-weapon attack schedules this as
// well, and the comboPerson test keeps that attack from setting off a combo burst.
void ComboManager::WaitForPause() {
    if (healthOf(freePlayer()) < 30.0f) Defends::isDefend = true;
    if (comboPerson == "Enemy") OnComboEffect();
}

// ---- taunts, speed, zoom

void ComboManager::OnTauntCall() {
    // Once a combo has ended comboPerson is empty and there is no attacker to taunt.
    if (comboPerson.empty()) return;
    engine::GameObject* attacker = comboPerson == "Player" ? comboPlayer() : comboEnemyFighter();
    setIntOn(attacker, "Taunt", random().range(1, 4));
}

void ComboManager::EnemyTaunt() {
    setIntOn(freePlayer(), "PlayerTaunt", 0);
    tauntDelay = false;
}

void ComboManager::PlayerTauntDelay() { setIntOn(freeEnemy(), "EnemyTaunt", 0); }

// Slows both visible combo bodies to 0.6 of their speed and asks for full speed again after 0.6 s.
// Hidden bodies are left alone in both directions.
void ComboManager::AnimationSpeedSlower() {
    for (engine::GameObject* o : {comboEnemyFighter(), comboPlayer()})
        if (auto* a = animatorOf(o); a && o->activeInHierarchy()) a->speed = 0.6f;
    invoke(kAnimationSpeedFaster, 0.6f);
}

void ComboManager::AnimationSpeedFaster() {
    for (engine::GameObject* o : {comboEnemyFighter(), comboPlayer()})
        if (auto* a = animatorOf(o); a && o->activeInHierarchy()) a->speed = 1.0f;
}

// The limit is tested before the step, so the value can pass it by one: going out it stops at 56,
// and going in, by CameraZoomIn, at 44.
void ComboManager::CameraZoomOut() {
    if (cameraViewValue <= 55.0f) cameraViewValue += 1.0f;
}

void ComboManager::CameraZoomIn() {
    if (cameraViewValue >= 45.0f) cameraViewValue -= 1.0f;
}

// ---- the end of the bout

void ComboManager::RoundEnd(const std::string& winnerSide) {
    const bool playerWins = winnerSide == "Player";
    for (const ObjRef& point : roundEndPoints) {
        engine::GameObject* fp = freePlayer();
        engine::GameObject* fe = freeEnemy();
        if (!point || !fp || !fe) continue;
        if (!(distance(point.get(), fp) < 1.5f)) continue;
        engine::Transform* loserMark = point->transform().child(0);
        engine::Transform* winnerMark = point->transform().child(1);
        if (!loserMark || !winnerMark) continue;
        engine::Transform* playerMark = playerWins ? winnerMark : loserMark;
        engine::Transform* enemyMark = playerWins ? loserMark : winnerMark;
        fp->transform().setPosition(playerMark->position());
        fp->transform().setRotation(playerMark->rotation());
        fe->transform().setPosition(enemyMark->position());
        fe->transform().setRotation(enemyMark->rotation());
    }
    // From here on the camera rig frames the end of the bout and uses its close mount.
    winnerPerson = winnerSide;
    world().transcriptf("bout over: {} wins", winnerSide);
    stageFighters();
    engine::GameObject* winnerBody = playerWins ? comboPlayer() : comboEnemyFighter();
    engine::GameObject* loserBody = playerWins ? comboEnemyFighter() : comboPlayer();
    setControllerOn(winnerBody, winner);
    setControllerOn(loserBody, loser);
    lookAt(winnerBody, loserBody);

    // The knock-out shot holds for a moment; then the camera glides back onto its mount, which the
    // camera rig brings close to the winner and the beaten wrestler.
    lastPos = engine::vec3(0.0f);
    lastRot = engine::vec3(0.0f);
    invoke("WaitForCloseUp", 1.5f);
    // Hands over to update, which waits until the pair is less than 1.0 apart.
    isRoundEned = true;
}

void ComboManager::WaitForCloseUp() {
    closeUp_ = true;
    engine::GameObject* cam = _Camera.get();
    if (!cam) return;
    // Uses a tween that the camera already has and adds none. It starts from wherever the camera
    // is at this moment, so there is no jump.
    if (auto* move = cam->getComponent<engine::TweenPosition>()) {
        move->startFromCurrent = true;
        move->to = lastPos;
        move->setEnabled(true);
    }
    if (auto* turn = cam->getComponent<engine::TweenRotation>()) {
        turn->startFromCurrent = true;
        turn->to = lastRot;
        turn->setEnabled(true);
    }
}

// Turns the winner again, because it has walked since RoundEnd set its direction. The music is
// stopped before the results screen begins its count.
void ComboManager::WaitForLoser() {
    const bool playerWins = winnerPerson == "Player";
    engine::GameObject* winnerBody = playerWins ? comboPlayer() : comboEnemyFighter();
    engine::GameObject* loserBody = playerWins ? comboEnemyFighter() : comboPlayer();
    lookAt(winnerBody, loserBody);
    setBoolOn(winnerBody, "Win", true);
    setBoolOn(loserBody, "Lose", true);
    world().transcriptf("end poses: {} wins", winnerPerson);
    if (UI* ui = UI::ui_Intance.get()) {
        if (auto* music = componentOf<engine::AudioSource>(ui->music.get())) music->setEnabled(false);
        ui->LastCounter();
    }
}

// ---- the hammer

void ComboManager::zoomPivot(int zoom) {
    if (auto* pivot = animatorOf(cameraPivot.get())) {
        pivot->setEnabled(true);
        pivot->setInt("Zoom", zoom);
    }
}

// The two sides differ: the player's call stages a full exchange, while the opponent's only locks
// its weapon attacks for 30 s. A player's call sets hammerButtonClickByPlayer, which shuts out the
// opponent's branch here as well as EnemyDelayForAttack.
void ComboManager::HammerAttack(const std::string& side) {
    if (!(healthOf(freePlayer()) > 8.0f) || !(healthOf(freeEnemy()) > 8.0f)) return;
    hammerPerson = side;
    if (side == "Player") {
        // Set along with hiding the button, since update would otherwise offer it again once the
        // free fighter returns.
        hammerUsed_ = true;
        setActive(hammerAttackButton.get(), false);
        hammerButtonClickByPlayer = true;
        hammerAttackHappening = true;
        isHammerAttackHappend = true;
        stageFighters();
        // Has to follow stageFighters, which places the bodies anew and zeroes the recorded shift.
        spaceComboFighters(kHammerSpacing - kHammerPickStep);
        setControllerOn(comboEnemyFighter(), hammerAttackRev);
        setControllerOn(comboPlayer(), hammerAttack);
        setBoolOn(comboPlayer(), "hammerPick", true);
        playSound(world(), pickSound, transform().position(), 1.0f);
        world().transcript("hammer attack staged: Player picks up the hammer");
    }
    if (!hammerButtonClickByPlayer && hammerPerson == "Enemy") {
        IsAttackByEnemy = true;
        invoke("AttackByEnemy", 30.0f);
        world().transcript("opponent's weapon attacks locked for 30 s");
    }
}

void ComboManager::EnemyDelayForAttack() {
    if (hammerButtonClickByPlayer) return;
    engine::GameObject* fp = freePlayer();
    engine::GameObject* fe = freeEnemy();
    // Both free fighters must be visible and, below, both combo bodies hidden: that is how a
    // running exchange is recognised.
    if (!fp || !fe || !fp->activeInHierarchy() || !fe->activeInHierarchy()) return;
    engine::GameObject* ce = comboEnemyFighter();
    engine::GameObject* cp = comboPlayer();
    if (ce && ce->activeInHierarchy()) return;
    if ((cp && cp->activeInHierarchy()) || IsAttackByEnemy) return;
    HammerAttack("Enemy");
}

void ComboManager::AttackByEnemy() { IsAttackByEnemy = false; }

void ComboManager::WaitForHammerAttack() {
    if (hammerPerson == "Player") setBoolOn(comboPlayer(), "hammerPick", false);
    else if (hammerPerson == "Enemy") setBoolOn(comboEnemyFighter(), "hammerPick", false);
}

void ComboManager::PainByHammer() { playSound(world(), hammerPain, transform().position(), 1.0f); }

// ---- the ground weapons

void ComboManager::ChairTableAttack(const std::string& side) {
    auto active = [](const engine::GameObject* o) { return o && o->activeInHierarchy(); };
    if (!active(freeEnemy()) || !active(freePlayer()) || active(comboEnemyFighter()) || active(comboPlayer())) return;
    if (!(healthOf(freePlayer()) > 8.0f) || !(healthOf(freeEnemy()) > 8.0f)) return;
    chairTablePerson = side;
    if (side == "Player") {
        chairAttackPressed = true;
        stageFighters();
        setControllerOn(comboEnemyFighter(), chairTableAttackRev);
        setControllerOn(comboPlayer(), chairTableAttack);
        setBoolOn(comboPlayer(), "PickUp", true);
    } else if (side == "Enemy") {
        // Keeps the opponent from starting another weapon attack until AttackByEnemy lifts the
        // lock after 30 s.
        IsAttackByEnemy = true;
        invoke("AttackByEnemy", 30.0f);
        chairAttackPressed = true;
        stageFighters();
        setControllerOn(comboEnemyFighter(), chairTableAttack);
        setControllerOn(comboPlayer(), chairTableAttackRev);
        setBoolOn(comboEnemyFighter(), "PickUp", true);
        // Three seconds in, a player below 30 health is put on the defence.
        invoke("WaitForPause", 3.0f);
    } else {
        return;
    }
    zoomPivot(2);
    playSound(world(), pickSound, transform().position(), 1.0f);
    world().transcriptf("ground-weapon attack staged: {} picks up a weapon", side);
}

void ComboManager::AttackCallFunc_Enemy() {
    // The draw comes first, so a random number is used up even while the lock refuses the attack.
    if (random().range(0, 3) == 1 && !IsAttackByEnemy) ChairTableAttack("Enemy");
}

// Reached from the combo fighter's ChairTarget when its clip ends. The side is cleared only after
// the transcript has named it, and clearing chairAttackPressed lets the near flags be measured
// again.
void ComboManager::OnAttackComplete() {
    comboInPlay = false;
    releaseFighters();
    world().transcriptf("ground-weapon attack over: {} is done", chairTablePerson);
    chairTablePerson = "";
    chairAttackPressed = false;
    isChairNear = isTableNear = isStairNear = false;
    zoomPivot(1);
    Defends::isDefend = false;
}

// ---- the tag partners

void ComboManager::TrueForUpdate() {
    const LevelManager* lm = LevelManager::level_Manager.get();
    if (!lm) return;
    TempValue1st = lm->playerRand;
    TempValuse2nd = lm->s_playerRand;
    TempValue1st_E = lm->enemyRand_1;
    TempValuse2nd_E = lm->s_enemyRand;
}

// Gives the wrestler who should come in next. With a team of 2 and 5, the first tag has active 2
// and partner 5 and returns 5. Afterwards both values are 5, so the remembered pair decides and 2
// is returned. An active slot that is in neither place leaves the partner unchanged.
int ComboManager::otherSlot(int active, int partner, int first, int second) {
    if (active != partner) return partner;
    if (active == first) return second;
    if (active == second) return first;
    return partner;
}

void ComboManager::tagCameraOut() {
    // Kept in the fields as well as given to the tweens: partnerArrives starts the glide back from
    // these values.
    lastPos = {1.87f, 1.76f, -7.15f};
    lastRot = {7.6f, -0.4f, -1.076f};
    engine::GameObject* cam = _Camera.get();
    if (!cam) return;
    if (auto* move = cam->getComponent<engine::TweenPosition>()) {
        move->startFromCurrent = true;
        move->to = lastPos;
        move->setEnabled(true);
    }
    if (auto* turn = cam->getComponent<engine::TweenRotation>()) {
        turn->startFromCurrent = true;
        turn->to = lastRot;
        turn->setEnabled(true);
    }
}

// Begins a tag. The partner's slot is settled first, then the pair is staged with the player's
// body walking to tempPos and the opponent idle. isSecondCall makes partnerSteps watch for the
// arrival at that spot.
void ComboManager::SecondPlayerCall() {
    LevelManager* lm = LevelManager::level_Manager.get();
    if (!lm) return;
    write(prefs(), keys::SecondHint, 2);
    write(prefs(), keys::P2Player, 2);
    lm->s_playerRand = otherSlot(lm->playerRand, lm->s_playerRand, TempValue1st, TempValuse2nd);
    stageFighters();
    setControllerOn(comboEnemyFighter(), idleState);
    setControllerOn(comboPlayer(), HandTouch);
    lookAt(comboPlayer(), tempPos.get());
    isSecondCall = true;
    tagCameraOut();
    world().transcriptf("tag call: player {} walks to the tag spot for partner {}", lm->playerRand,
                        lm->s_playerRand);
}

void ComboManager::SecondEnemyCall() {
    LevelManager* lm = LevelManager::level_Manager.get();
    if (!lm) return;
    // Settled before staging, as on the player's side; partnerSwap and partnerArrives rely on this
    // slot.
    lm->s_enemyRand = otherSlot(lm->enemyRand_1, lm->s_enemyRand, TempValue1st_E, TempValuse2nd_E);
    stageFighters();
    setControllerOn(comboEnemyFighter(), HandTouch);
    setControllerOn(comboPlayer(), idleState);
    lookAt(comboEnemyFighter(), tempPos_E.get());
    isSecondCallForEnemy = true;
    tagCameraOut();
    world().transcriptf("tag call: opponent {} walks to the tag spot for partner {}", lm->enemyRand_1,
                        lm->s_enemyRand);
}

bool ComboManager::noEnemyPartner() const {
    const engine::PrefStore& store = prefs();
    // partnerSteps asks this every frame, so the answer is worked out again only after the store
    // has changed.
    if (store.changeStamp() == partnerStamp_) return noEnemyPartner_;
    const bool none = read(store, keys::Enemy2) == "No_Enemy";
    // A number under the key is warned about at every read: that answer is not kept.
    const auto& values = store.all();
    const auto it = values.find(std::string(keys::Enemy2.name));
    if (it != values.end() && !std::holds_alternative<std::string>(it->second)) return none;
    noEnemyPartner_ = none;
    partnerStamp_ = store.changeStamp();
    return none;
}

// Carries a tag through its stages: isSecondCall until the wrestler is within 0.5 of the tag spot,
// then 1.1 s for the hands to touch, then isPlayerEnter until the partner is within 1.0 of the
// opponent. The opponent's side uses its own pair of flags in the same way. Each flag is cleared
// as its stage ends.
void ComboManager::partnerSteps() {
    // The button stops pulsing once the player has tagged, and never pulses without partners.
    if (noEnemyPartner() || read(prefs(), keys::P2Player) != 0) {
        setActive(hint.get(), false);
        if (auto* spin = hintSpin_.of(hint.get())) spin->setEnabled(true);
        if (auto* pulse = tagPulse_.of(p2Player.get())) pulse->setEnabled(false);
    }
    // On a tag-team level the call is offered while the player's wrestler fights freely: a call in
    // the middle of a combo or of another tag would cut it short and leave it unfinished.
    if (read(prefs(), keys::Players) == 2) {
        engine::GameObject* fp = freePlayer();
        const bool offered = fp && fp->activeInHierarchy() && !isSecondCall && !isPlayerEnter;
        if (engine::GameObject* b = p2Player.get(); b && b->activeSelf() != offered) b->setActive(offered);
    }
    const LevelManager* lm = LevelManager::level_Manager.get();
    if (!lm) return;
    if (isSecondCall && distance(comboPlayer(), tempPos.get()) < 0.5f) {
        // Cleared at once, or the touch would be repeated and SP_Entry scheduled anew on each
        // frame of the 1.1 s wait.
        isSecondCall = false;
        setBoolOn(comboPlayer(), "IsReachNear", true);
        OnHandTouchPlayer();
        invoke("SP_Entry", 1.1f);
    }
    // The newcomer is looked up by s_playerRand, because playerRand names the outgoing wrestler
    // until partnerArrives changes it.
    if (isPlayerEnter && distance(comboEnemyFighter(), at(lm->comboPlayers, lm->s_playerRand)) <= 1.0f)
        partnerArrives(true);
    if (isSecondCallForEnemy && distance(comboEnemyFighter(), tempPos_E.get()) < 0.5f) {
        isSecondCallForEnemy = false;
        setBoolOn(comboEnemyFighter(), "IsReachNear", true);
        OnHandTouchEnemy();
        invoke("SE_Entry", 1.1f);
    }
    if (isEnemyEnter && distance(comboPlayer(), at(lm->comboEnemy, lm->s_enemyRand)) <= 1.0f) partnerArrives(false);
}

void ComboManager::OnHandTouchPlayer() {
    // The effect sits at the combo body's own marked point; without that point the tag goes on and
    // only the effect is left out.
    const auto* events = componentOf<OnComboEnemy>(comboPlayer());
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    if (vfx && events && events->comboVFXPoint)
        playEffectAt(vfx->playerChange.get(), events->comboVFXPoint->transform().position(),
                     events->comboVFXPoint->transform().rotation());
    world().transcript("tag: hands touch on the player's side");
}

void ComboManager::OnHandTouchEnemy() {
    const auto* events = componentOf<OnComboEnemy>(comboEnemyFighter());
    auto* vfx = VFXManagerScript::vfx_Instance.get();
    if (vfx && events && events->comboVFXPoint)
        playEffectAt(vfx->playerChange.get(), events->comboVFXPoint->transform().position(),
                     events->comboVFXPoint->transform().rotation());
    world().transcript("tag: hands touch on the opponent's side");
}

void ComboManager::SP_Entry() { partnerSwap(true); }
void ComboManager::SE_Entry() { partnerSwap(false); }

// Exchanges the outgoing wrestler `o` for the incoming `n` while both teams are still in their
// combo bodies. The slots in LevelManager stay as they are here, since the partner has yet to walk
// in.
void ComboManager::partnerSwap(bool playerSide) {
    LevelManager* lm = LevelManager::level_Manager.get();
    if (!lm) return;
    const int o = playerSide ? lm->playerRand : lm->enemyRand_1;
    const int n = playerSide ? lm->s_playerRand : lm->s_enemyRand;
    const ObjArray& combos = playerSide ? lm->comboPlayers : lm->comboEnemy;
    const ObjArray& selectors = playerSide ? lm->playerSelector : lm->enemySelector;
    const ObjArray& outside = playerSide ? lm->s_Player : lm->s_Enemy;
    const ObjArray& walkers = playerSide ? lm->players : lm->enemy;
    engine::GameObject* spot = (playerSide ? tempPos : tempPos_E).get();

    setActive(at(combos, o), false);
    setActive(at(selectors, o), false);
    // The outgoing wrestler's ringside body takes its place at the tag spot, where the combo body
    // has just been hidden.
    if (engine::GameObject* waiting = at(outside, o)) {
        waiting->setActive(true);
        if (spot) waiting->transform().setPosition(spot->transform().position());
    }
    engine::GameObject* incoming = at(combos, n);
    setActive(at(outside, n), false);
    setActive(at(selectors, n), true);
    // The newcomer's free fighter stays hidden until partnerArrives; for now the combo body does
    // the walking.
    setActive(at(walkers, n), false);
    if (incoming) {
        incoming->setActive(true);
        // The ringside body was hidden above, but its place can still be read, and the newcomer
        // sets out from there.
        if (engine::GameObject* from = at(outside, n)) incoming->transform().setPosition(from->transform().position());
    }
    setControllerOn(incoming, EntryAfterHandTouch);
    lookAt(incoming, playerSide ? comboEnemyFighter() : comboPlayer());
    if (playerSide) {
        isPlayerEnter = true;
        isPlayerChange = !isPlayerChange;
    } else {
        isEnemyEnter = true;
        isEnemyChange = !isEnemyChange;
    }
    world().transcriptf("tag: {} {} steps out, {} walks in", playerSide ? "player" : "opponent", o, n);
}

// Ends a tag much as releaseFighters ends a combo, but looks the newcomer up by its own slot,
// because the active slot still names the partner who left.
void ComboManager::partnerArrives(bool playerSide) {
    LevelManager* lm = LevelManager::level_Manager.get();
    if (!lm) return;
    const int n = playerSide ? lm->s_playerRand : lm->s_enemyRand;
    engine::GameObject* walker = at(playerSide ? lm->players : lm->enemy, n);
    engine::GameObject* combo = at(playerSide ? lm->comboPlayers : lm->comboEnemy, n);
    engine::GameObject* otherFree = playerSide ? freeEnemy() : freePlayer();
    engine::GameObject* otherCombo = playerSide ? comboEnemyFighter() : comboPlayer();
    (playerSide ? isPlayerEnter : isEnemyEnter) = false;
    // Poses are copied while the combo bodies still stand in place, so the free fighters appear
    // exactly where the walk ended.
    takePose(walker, combo);
    takePose(otherFree, otherCombo);
    setActive(walker, true);
    setActive(combo, false);
    setActive(otherFree, true);
    setActive(otherCombo, false);
    // The camera glides back to its rest over 2.5 s.
    if (engine::GameObject* cam = _Camera.get()) {
        // The tweens added by an earlier tag are removed first; otherwise they would pile up on
        // the camera with each tag.
        if (auto* old = pos.get()) world().destroy(old);
        if (auto* old = rot.get()) world().destroy(old);
        auto* move = cam->addComponent<engine::TweenPosition>();
        // Starts from the tag view that tagCameraOut stored and ends at zero, the camera's rest on
        // its mount.
        move->from = lastPos;
        move->to = engine::vec3(0.0f);
        move->duration = 2.5f;
        auto* turn = cam->addComponent<engine::TweenRotation>();
        turn->from = lastRot;
        turn->to = engine::vec3(0.0f);
        turn->duration = 2.5f;
        pos = move;
        rot = turn;
    }
    // The active slot has to change before the combo request below, which looks up the free
    // fighters and their health again and should find the newcomer.
    if (playerSide)
        lm->playerRand = n;
    else
        lm->enemyRand_1 = n;
    world().transcriptf("tag: {} {} is in the ring", playerSide ? "player" : "opponent", n);
    // The newcomer's side goes straight into a combo, if OnComboClick allows it.
    OnComboClick(playerSide ? "Player" : "Enemy");
}

}  // namespace game
