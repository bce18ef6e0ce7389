#pragma once
// How the UI is drawn in a window: where the 1280 x 720 reference canvas sits in it, the shapes
// and colours that stand for the pictures, and the ad network's overlays.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/input.h"
#include "engine/sim/look.h"
#include "engine/ui/ui.h"
#include "game/common/keyboard.h"

namespace engine {
class LocalAdNetwork;
}

namespace app::view {

// The largest 16:9 part of a window, centred, in pixels from the bottom left (as the screen's
// drawing does); the canvas is drawn and touched there.
struct CanvasViewport {
    int x = 0, y = 0, width = 1280, height = 720;
    float scale() const { return static_cast<float>(height) / engine::kCanvasSize.y; }
};
CanvasViewport fitCanvas(int windowWidth, int windowHeight);
// A window point (pixels from the top left, as the mouse reports it) in canvas coordinates.
engine::vec2 windowToCanvas(const CanvasViewport& viewport, int windowHeight, float x, float y);

enum class UiShape { Rect, Rounded, Ellipse };

// How an image is drawn. A picture's own colours are not known, so a picture the game left white is
// drawn as the stand-in the game gives it (game/scenes/pictures: the joystick grey, punch red,
// ...); a picture the game tinted takes the tint. An image with no picture is its plain colour.
// The widget's state tint applies to all of them.
struct ImageLook {
    engine::vec4 color{1.0f};
    UiShape shape = UiShape::Rect;
    float cornerRadius = 0.0f;  // canvas units, for Rounded
    engine::Rect rect;          // where it is drawn: the item's rect, a little smaller while pressed
};
ImageLook imageLook(const engine::UiDrawItem& item);

// The state a widget's picture shows: sunk while pressed, grey while it cannot be used, and with a
// padlock when its picture is one that can be locked. Pictures that belong to no widget are Normal.
enum class WidgetState { Normal, Pressed, Disabled, Locked };
WidgetState widgetState(const engine::UiDrawItem& item);

// One flat stroke of a drawn picture: a shape in a rect (canvas units), turned by `rotation`
// degrees counter-clockwise about its centre; with `ring` above 0 only a band that wide inside its
// edge is drawn.
struct UiStroke {
    engine::Rect rect;
    float rotation = 0.0f;
    engine::vec4 color{1.0f};
    UiShape shape = UiShape::Rect;
    float radius = 0.0f;
    float ring = 0.0f;
};
// The strokes of an icon drawn in `rect` in `colour`, the rect turned by `rotation` degrees. A
// picture's name is never drawn; an icon is what tells a picture apart.
std::vector<UiStroke> iconStrokes(engine::Icon icon, const engine::Rect& rect, float rotation, engine::vec4 colour);
// What a picture draws over its shape: the light on its upper part and its rim (unless it is plain
// or filling), its icon, and the marks of its widget's state. The shape itself is imageLook's.
std::vector<UiStroke> pictureDecor(const engine::UiDrawItem& item);
// The colour that stands for a picture: its stand-in's, or for a picture the game does not describe
// one of its own, the same for the same name.
engine::vec3 pictureColor(std::string_view sprite);

// A box of the overlays the window draws over the game, in canvas coordinates.
struct OverlayBox {
    engine::Rect rect;
    engine::vec4 color{1.0f};
    UiShape shape = UiShape::Rect;
    std::string text;  // drawn in the box, as `align` says
    int fontSize = 20;
    engine::vec4 textColor{1.0f};
    float radius = 10.0f;    // a Rounded box's corners
    float rotation = 0.0f;   // degrees counter-clockwise about its centre
    float ring = 0.0f;       // above 0: only a band this wide inside its edge
    bool display = false;    // the text in the titles' face
    engine::TextAlign align = engine::TextAlign::MiddleCenter;
};

// Where the banners on screen sit, in the order adOverlay draws them.
std::vector<engine::Rect> bannerRects(const engine::LocalAdNetwork& ads);
// The banners on screen, and a full-screen ad or the consent form over everything with its close
// button and how long it has shown. The local network serves no pictures: its ads are drawn as the
// game's own house ads, in the game's colours and faces, each with the "Ad" mark ads carry (never
// a unit's name).
std::vector<OverlayBox> adOverlay(const engine::LocalAdNetwork& ads);
// The close button of a full-screen ad or the consent form.
engine::Rect adCloseButton();

// The key hints over the HUD: each a small dark tag with its key, at its button's top right
// corner. A hint comes and goes with its button: a button that has just appeared fades in (the
// panels' entrance, PanelFade), and its hint fades in with it, so no hint stands at full strength
// beside a button not yet drawn. Call once a frame, with that frame's hints (none while a
// full-screen ad is up).
class KeyHintOverlay {
public:
    std::vector<OverlayBox> boxes(const std::vector<game::DesktopControls::Hint>& hints);

private:
    std::unordered_map<std::string, int> shownSince_;  // a hint's target, and the frame it came
    int frame_ = 0;
};

// Routes a pointer event to the full-screen ad or consent form on screen: a press and release on
// its close button closes it, a press and release elsewhere taps the ad. Returns false when nothing
// full-screen is up (the event is the game's), true when the overlay took it.
class AdOverlayPointer {
public:
    bool handle(engine::LocalAdNetwork& ads, engine::PointerPhase phase, engine::vec2 canvasPoint);

private:
    bool pressed_ = false;
    bool onClose_ = false;
};

}  // namespace app::view
