// The start-up chain's screens and the pre-match loading screen.
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/common/MenuKeys.h"
#include "game/menus/StartUp.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"

namespace game::scenes {

using engine::GameObject;
using engine::TextAlign;
using engine::vec2;
using engine::vec4;
using engine::World;

namespace {

// A progress bar along the bottom: a dark track and its fill, which starts empty. Returns the fill.
engine::Image* progressBar(World& world, GameObject* parent, const char* name, float y) {
    GameObject* track = widget(world, parent, name, {0.5f, 0.0f}, {0.0f, y}, {720.0f, 26.0f});
    picture(track, "bar_track", engine::vec4(1.0f), false);
    // The fill is a child of the track, so it moves and hides with it.
    GameObject* fill = group(world, track, "Fill", 4.0f);
    engine::Image* image = picture(fill, "bar_fill_gold", engine::vec4(1.0f), false);
    // The bar advances by its fill amount and not by its size: 0 draws nothing of the image, 1
    // draws the whole width. The caller hands the returned image to the component that drives it.
    image->fillMethod = engine::FillMethod::Horizontal;
    image->setFillAmount(0.0f);
    return image;
}

}  // namespace

// Build index 0: the consent request runs, and 6 s later the ads are set up.
void buildStartup(World& world) {
    GameObject* canvas = menuCanvas(world, "Canvas");
    menuTitle(world, canvas, "WRESTLE", "Ten wrestlers. Twenty-five bouts. One ladder.");
    label(widget(world, canvas, "LoadingText", {0.5f, 0.0f}, {0.0f, 320.0f}, {800.0f, 40.0f}), "Getting the ring ready...",
          26, TextAlign::MiddleCenter, kSoftWhite);

    // Both components sit on an object of their own outside the canvas, and neither is given a
    // reference to the screen built above.
    GameObject* flow = world.createObject("StartUp");
    flow->addComponent<GDPRScript>();
    flow->addComponent<LoadLevel>();
}

// The splash: the privacy panel on the first launch, else the splash content with its bar; the main
// menu 4 s after the start either way.
void buildSplash(World& world) {
    GameObject* canvas = menuCanvas(world, "Canvas");

    // The splash content and the privacy dialog are separate branches of one canvas, so either can
    // be switched on or off without touching the other.
    GameObject* splash = group(world, canvas, "splashScreen");
    menuTitle(world, splash, "WRESTLE", "Step into the ring");
    label(widget(world, splash, "Tagline", {0.5f, 0.5f}, {0.0f, 40.0f}, {900.0f, 60.0f}),
          "Pick your wrestler, climb the ladder, win the belt.", 30, TextAlign::MiddleCenter, kSoftWhite);
    engine::Image* fill = progressBar(world, splash, "fillImage", 300.0f);
    label(widget(world, splash, "LoadingText", {0.5f, 0.0f}, {0.0f, 342.0f}, {600.0f, 36.0f}), "Loading...", 22,
          TextAlign::MiddleCenter, kSoftWhite);

    GameObject* policy = menuDialog(world, canvas, "privacyPolicy", {760.0f, 420.0f}, "Your privacy");
    // The body and the button belong in the dialog's inner box. Should the dialog have no child of
    // that name, they go on the dialog itself, so the code below has a parent in both cases.
    GameObject* box = policy->transform().find("Box") ? &policy->transform().find("Box")->gameObject() : policy;
    label(widget(world, box, "Body", {0.5f, 0.5f}, {0.0f, 20.0f}, {660.0f, 200.0f}),
          "We keep your progress on this device and show ads to keep the game free. The ad network may use "
          "an identifier of your device to choose its ads. Press Agree to go on; the privacy policy is in the "
          "settings of the main menu.",
          22, TextAlign::MiddleCenter, kSoftWhite);
    // The dialog starts hidden; the PrivacyPolicy component below gets both branches and decides
    // which one is seen.
    policy->setActive(false);

    // The flow object has no parent, so hiding the dialog or the splash content does not switch
    // off the components that run the scene.
    GameObject* flow = world.createObject("Splash");
    auto* privacy = flow->addComponent<PrivacyPolicy>();
    privacy->privacyPolicy = policy;
    privacy->splashScreen = splash;
    flow->addComponent<SplashScreen>()->fillImage = fill;
    // The button comes last because it needs the flow object as its target. It names the component
    // and its operation by text, so renaming either one in the class means changing these strings
    // as well.
    menuButton(world, box, {"AgreeButton", "AGREE", {0.5f, 0.0f}, {0.0f, 70.0f}, {260.0f, 70.0f}, "menu_button_green"}, flow,
               "PrivacyPolicy", "onclickAgree", nullptr);
}

// The loading screen before a match: "GamePlay" 3 s later.
void buildLoading(World& world) {
    GameObject* canvas = menuCanvas(world, "Canvas");
    menuTitle(world, canvas, "GET READY", "The crowd is on its feet");
    GameObject* sign = widget(world, canvas, "loadingSign", {0.5f, 0.5f}, {0.0f, 60.0f}, {90.0f, 90.0f});
    picture(sign, "loading_sign", engine::vec4(1.0f), false);
    // The text is a child of the sign, so whatever moves or hides the sign takes the text with it.
    label(group(world, sign, "Text"), "VS", 34, TextAlign::MiddleCenter, kMenuBackdrop);
    engine::Image* fill = progressBar(world, canvas, "fillImage", 300.0f);
    engine::Text* text = label(widget(world, canvas, "LoadingText", {0.5f, 0.0f}, {0.0f, 342.0f}, {600.0f, 36.0f}),
                               "Loading the match...", 24, TextAlign::MiddleCenter, kSoftWhite);
    GameObject* sound = menuClickSound(world);

    // The component is made after the widgets because it is given the bar, the sign, the text and
    // the click sound; it looks none of them up by name here.
    auto* loading = world.createObject("Loading")->addComponent<MainMenuLoading>();
    loading->fillImage = fill;
    loading->_Music = menuMusic();
    loading->sound = sound;
    loading->LoadingText = text;
    loading->loadingSign = sign;
}

}  // namespace game::scenes
