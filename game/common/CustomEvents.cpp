/*
 * Turns the object's lifecycle, trigger and animation moments into calls on its event lists.
 * Engine callbacks invoke their list directly, the trigger ones only for a collider whose object
 * carries TriggerTag, and the animation ones are reached by name through the operations table.
 */
#include "game/common/CustomEvents.h"

#include "engine/sim/physics.h"

namespace game {

const engine::OpTable& CustomEvents::operations() const {
    static const engine::OpTable table{engine::op("AnimationStartEvent", &CustomEvents::AnimationStartEvent),
                                       engine::op("AnimationEndEvent", &CustomEvents::AnimationEndEvent)};
    return table;
}

void CustomEvents::awake() { OnAwakeEvent.invoke(); }
void CustomEvents::onEnable() { OnEnableEvent.invoke(); }
void CustomEvents::onDisable() { OnDisableEvent.invoke(); }

void CustomEvents::start() {
    OnStartEvent.invoke();
    // The wait runs as a coroutine, so start does not block; DelayEventTime is copied in here, and
    // changing it later does not move the event.
    startCoroutine(DelayedEvent(DelayEventTime));
}

// The list after the wait is what the wait is for: it fires once, DelayEventTime after the start.
engine::Routine CustomEvents::DelayedEvent(float delay) {
    co_await engine::seconds(delay);
    EventAfterTime.invoke();
}

void CustomEvents::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag(TriggerTag)) OnTriggerEnterEvent.invoke();
}
void CustomEvents::onTriggerStay(engine::Collider& other) {
    if (other.gameObject().compareTag(TriggerTag)) OnTriggerStayEvent.invoke();
}
void CustomEvents::onTriggerExit(engine::Collider& other) {
    if (other.gameObject().compareTag(TriggerTag)) OnTriggerExitEvent.invoke();
}

void CustomEvents::AnimationStartEvent() { OnAnimationStartEvent.invoke(); }
void CustomEvents::AnimationEndEvent() { OnAnimationEndEvent.invoke(); }

}  // namespace game
