#pragma once
// The settings a desktop player expects, kept in the saved game beside the game's own keys:
//   "Desktop_MusicVolume"  int 0..100, default 100: the music's loudness
//   "Desktop_SoundVolume"  int 0..100, default 100: the sound effects' loudness
//   "Desktop_Fullscreen"   int, 1 fills the screen, default 0 (F11 and Alt+Enter switch it too)
//   "Desktop_Resolution"   string "WxH", the window's size; empty: the size it was started with
//   "Desktop_Key_<action>" string, the key of each action (see game/common/keyboard.h)
// The window reads them every frame, so a change applies at once.
//
// DesktopSettings runs the panel that changes them: two volume sliders, the full-screen switch,
// the window sizes to step through, one button per action that waits for the next key pressed
// (Escape gives up), and a reset of every key.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/ui/ui.h"

namespace game {

inline constexpr const char* kMusicVolumeKey = "Desktop_MusicVolume";
inline constexpr const char* kSoundVolumeKey = "Desktop_SoundVolume";
inline constexpr const char* kFullscreenKey = "Desktop_Fullscreen";
inline constexpr const char* kResolutionKey = "Desktop_Resolution";

// A volume setting as a fraction, 0..1 (a saved value out of range is held inside it).
float savedVolume(const engine::PrefStore& prefs, const char* key);
// The window sizes the panel steps through.
const std::vector<std::string>& windowSizes();

class DesktopSettings : public engine::Component {
public:
    engine::Ref<engine::Slider> musicSlider, soundSlider;  // 0..100, whole numbers
    engine::Ref<engine::Text> musicValue, soundValue;
    engine::Ref<engine::Text> fullscreenText, resolutionText;
    std::vector<engine::Ref<engine::Text>> keyTexts;  // one per action, in keyActions() order
    engine::Ref<engine::Text> status;                 // what the last change did, or what went wrong

    const engine::OpTable& operations() const override;

    void ToggleFullscreen();
    void NextResolution();
    // Waits for the next key pressed to bind it to the action of that name.
    void Rebind(const std::string& action);
    void ResetKeys();
    // The waiting for a key ends unanswered (leaving the panel does it too).
    void CancelRebind();

    // The action waiting for its key, or "" when none is.
    const std::string& waitingFor() const { return waiting_; }

protected:
    void start() override;
    void update() override;
    void onDisable() override;

private:
    void refresh();
    std::string waiting_;
};

}  // namespace game
