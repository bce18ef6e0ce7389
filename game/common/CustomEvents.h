#pragma once
// Relays an object's own moments to event lists set in the scene: created, enabled, disabled,
// started, a wait after the start, its animation's start and end events, and colliders of one tag
// entering, staying in or leaving its trigger.
#include <string>

#include "engine/core/object.h"
#include "engine/core/ops.h"
#include "engine/core/routine.h"

namespace game {

class CustomEvents : public engine::Component {
public:
    std::string TriggerTag = "Player";
    float DelayEventTime = 5.0f;  // seconds of scaled time after the start until EventAfterTime
    engine::EventList OnAwakeEvent;
    engine::EventList OnStartEvent;
    engine::EventList OnEnableEvent;
    engine::EventList OnDisableEvent;
    engine::EventList OnTriggerEnterEvent;
    engine::EventList OnTriggerExitEvent;
    engine::EventList OnTriggerStayEvent;
    engine::EventList EventAfterTime;
    engine::EventList OnAnimationStartEvent;
    engine::EventList OnAnimationEndEvent;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    const engine::OpTable& operations() const override;

    void AnimationStartEvent();
    void AnimationEndEvent();

private:
    engine::Routine DelayedEvent(float delay);
};

}  // namespace game
