#pragma once
// The way in: the consent request, the timed hand-overs between the start-up scenes, the splash with
// its first-run privacy panel, the pre-match loading screen and the menu music that outlives scene
// loads.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/platform/ads.h"
#include "engine/sim/audio.h"
#include "engine/ui/ui.h"

namespace game {

// Loads `nextSceneName` 7 s after it starts.
class StartGameWithGDPR : public engine::Component {
public:
    std::string nextSceneName;

    void start() override;
    const engine::OpTable& operations() const override;
    void Load();
};

// Asks the ad network's consent API for the player's consent, and shows its form when the network
// says consent is required. Errors are logged and end the step; the scene moves on by its timer.
class GDPRScript : public engine::Component {
public:
    // The test device the debug settings name (a hashed identifier, as the consent API wants it).
    static constexpr std::string_view kTestDeviceId = "33BE2250B43518CCDA7DE426D04EE231";

    std::shared_ptr<engine::ConsentForm> _consentForm;

    void start() override;
    void OnConsentInfoUpdated(std::optional<engine::FormError> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> form, std::optional<engine::FormError> error);
    void OnShowForm(std::optional<engine::FormError> error);
};

// Loads "Adsinitialization" 6 s after it starts.
class LoadLevel : public engine::Component {
public:
    void start() override;

private:
    engine::Routine Delay();
};

// The splash's bar fills a quarter a second; "MainMenu" is loaded 4 s after the start.
class SplashScreen : public engine::Component {
public:
    engine::Ref<engine::Image> fillImage;

    void start() override;
    void update() override;
    const engine::OpTable& operations() const override;
    void LoadNext();
};

// Loads "MainMenu" 6 s after it starts.
class SplashLoadingNew : public engine::Component {
public:
    void start() override;

private:
    engine::Routine ChangeScenee();
};

// The privacy panel, shown on the first launch only (the key is written when it is shown, so a
// player who leaves without agreeing does not see it again); agreeing shows the splash content.
class PrivacyPolicy : public engine::Component {
public:
    engine::Ref<engine::GameObject> privacyPolicy;
    engine::Ref<engine::GameObject> splashScreen;

    void start() override;
    const engine::OpTable& operations() const override;
    virtual void onclickAgree();

protected:
    // Shows the panel on the first launch, else agrees at once.
    void showPanelOrAgree();
    void showSplash();
};

// The same panel without the app-open ad at the start; agreeing asks for one whenever the ad
// manager is there.
class PrivacyPolicys : public PrivacyPolicy {
public:
    void start() override;
    const engine::OpTable& operations() const override;
    void onclickAgree() override;
};

// The pre-match loading screen: "GamePlay" 3 s after the start, the bar filling a quarter a
// second, the menu music and the screen's sounds as the switches say. MainMenuLoading also starts a
// remote-configuration fetch.
class MainMenu : public engine::Component {
public:
    engine::Ref<engine::Image> fillImage;
    engine::Prefab _Music;
    engine::Ref<engine::GameObject> sound;
    engine::Ref<engine::GameObject> mainSound;
    engine::Ref<engine::Text> LoadingText;
    engine::Ref<engine::GameObject> loadingSign;
    engine::Ref<engine::GameObject> music;

    void start() override;
    void update() override;
    const engine::OpTable& operations() const override;
    void LoadNext();

protected:
    virtual bool fetchesRemoteConfig() const { return false; }
};

class MainMenuLoading : public MainMenu {
protected:
    bool fetchesRemoteConfig() const override { return true; }
};

// On the menu-music object: it survives scene loads, follows the "Music" switch (switched off it
// deactivates itself; a screen makes a new one when music is back on) and goes when a match loads.
class MainMenuSound : public engine::Component {
public:
    static constexpr std::string_view kTag = "MainMenuSound";

    void start() override;
    void update() override;
};

// Picks one of its tracks at random when made and plays it when it starts.
class MusicMan : public engine::Component {
public:
    std::vector<engine::AudioClip> MusicList;
    engine::Ref<engine::AudioSource> AS;
    int ID = 0;

    void awake() override;
    void start() override;
};

// The active menu-music object, or a new one made from `musicTemplate` when there is none. Returns
// the one found (null when a new one had to be made).
engine::GameObject* findOrMakeMenuMusic(engine::World& world, const engine::Prefab& musicTemplate);

}  // namespace game
