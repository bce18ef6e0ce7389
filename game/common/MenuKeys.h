#pragma once
// Menu housekeeping run every frame: MouseLock hides the system cursor; ExitOut takes the back key
// (escape) to the first scene of the build; BackKey hands the back key to an event list of the
// screen's own (the main menu asks before quitting); ControllerRefocus gives a menu back its first
// input when nothing is selected.
#include "engine/core/object.h"
#include "engine/core/ops.h"

namespace game {

class MouseLock : public engine::Component {
public:
    void update() override;
};

class ExitOut : public engine::Component {
public:
    void update() override;
};

class BackKey : public engine::Component {
public:
    engine::EventList onBack;

    void update() override;
};

class ControllerRefocus : public engine::Component {
public:
    engine::Ref<engine::GameObject> Menu;

    void update() override;
};

}  // namespace game
