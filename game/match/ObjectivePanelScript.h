#pragma once
// The match's opening objective: the panel types the level's objective letter by letter, then
// shows its Okay; Okay hands over to the opening's switch (onstartcutScene), which puts away the
// opening camera, brings in the crowd and the next part of the match, and draws the player's tag
// partner.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/sim/audio.h"
#include "engine/ui/ui.h"
#include "game/common/scene_types.h"

namespace game {

class onstartcutScene : public engine::Component {
public:
    ObjRef gameplay;  // the part of the match that comes after the objective
    ObjRef camera;    // the opening camera
    ObjRef comboSelection;
    ObjRef crowd;
    ObjRef sound;  // carries the match's sound-effects source
    ObjRef loadingWithBigBanner;

    // Whether a device with this much memory and this name is too weak for the crowd.
    static bool weakDevice(int systemMemoryMB, const std::string& deviceName);

    void start() override;
    void TurnOnObjectiveDone();
    void Play();

    const engine::OpTable& operations() const override;

private:
    std::int32_t rand = 0;
};

class ObjectivePanelScript : public engine::Component {
public:
    std::vector<std::string> objectives;  // per level; entry 0 is never shown
    std::string textToWrite;
    engine::Ref<engine::Text> displayText;
    float totalTimeToWrite = 5.0f;
    engine::AudioClip typingSound;
    engine::Ref<engine::AudioSource> audioSource;
    ObjRef btn;  // Okay
    engine::Ref<onstartcutScene> onStart;

    void awake() override;
    void onEnable() override;
    void OnClickOkay();

    float secondsPerCharacter() const { return timePerCharacter; }
    const engine::OpTable& operations() const override;

private:
    engine::Routine TypeText();
    float timePerCharacter = 0.0f;
    float elapsedTime = 0.0f;
    std::int32_t charactersToShow = 0;
};

}  // namespace game
