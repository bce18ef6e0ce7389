// wrestle in the browser: the same world, scenes and renderer as the desktop window, on a WebGL 2
// canvas, played by touch (several fingers at once), mouse and keyboard, with the saved game in
// the page's storage. The page (web/index.html) loads it; `?scene=NAME` starts in that scene and
// `?seed=N` seeds the random numbers; `?quick-fight` opens the match straight at the fight.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/view/scene_view.h"
#include "app/view/ui_view.h"
#include "app/web/browser.h"
#include "app/web/storage_prefs.h"
#include "app/window/renderer.h"
#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/services/local_ad_network.h"
#include "engine/sim/audio.h"
#include "engine/ui/ui.h"
#include "game/common/keyboard.h"
#include "game/scenes/builders.h"
#include "game/state/scenes.h"

namespace app::web {
namespace {

constexpr const char* kCanvas = "#canvas";

// Every debug log line goes to the page's console.
class ConsoleLog final : public engine::LogSink {
public:
    ConsoleLog() { engine::addLogSink(this); }
    ~ConsoleLog() override { engine::removeLogSink(this); }
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;
    void write(const engine::LogRecord& r) override {
        std::FILE* to = r.level == engine::LogLevel::Info ? stdout : stderr;
        std::fprintf(to, "wrestle: %s %s\n", engine::logLevelName(r.level), r.message.c_str());
        std::fflush(to);
    }
};

// How long the frames took, for the page and its test.
struct FrameStats {
    double startedMs = 0.0;
    double firstFrameMs = -1.0;  // from the program's start to the end of the first drawn frame
    std::vector<double> work;    // the last frames' world step and drawing, ms
    std::vector<double> intervals;
    double lastStart = -1.0;
    long frames = 0;
};

struct App {
    ConsoleLog log;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<window::Renderer> renderer;
    std::shared_ptr<engine::LocalAdNetwork> ads;
    view::AdOverlayPointer adPointer;
    int adFinger = -2;  // the pointer the ad overlay follows; -2 none
    int width = 0, height = 0;  // the canvas's drawing buffer, pixels
    double cssWidth = 0.0, cssHeight = 0.0;
    FrameStats stats;
    bool soundStarted = false;
};

App* gApp = nullptr;

// Keeps the canvas's drawing buffer as many pixels as it shows (up to twice its CSS size).
void fitCanvasToPage(App& app) {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, 2.0);
    const int pw = std::max(1, static_cast<int>(w * ratio + 0.5)), ph = std::max(1, static_cast<int>(h * ratio + 0.5));
    app.cssWidth = w;
    app.cssHeight = h;
    if (pw == app.width && ph == app.height) return;
    app.width = pw;
    app.height = ph;
    emscripten_set_canvas_element_size(kCanvas, pw, ph);
}

// A point on the canvas in CSS pixels from its top left, in the UI's canvas coordinates.
engine::vec2 toCanvas(const App& app, double x, double y) {
    const double sx = app.cssWidth > 0 ? app.width / app.cssWidth : 1.0, sy = app.cssHeight > 0 ? app.height / app.cssHeight : 1.0;
    return view::windowToCanvas(view::fitCanvas(app.width, app.height), app.height, static_cast<float>(x * sx),
                                static_cast<float>(y * sy));
}

void startSound(App& app) {
    if (app.soundStarted) return;
    app.soundStarted = true;
    WebAudioSink::resume();
}

void pointer(App& app, engine::PointerPhase phase, double x, double y, int finger) {
    const engine::vec2 p = toCanvas(app, x, y);
    // A full-screen ad follows the finger that went down on it; other fingers on it do nothing.
    if (app.ads && app.ads->onScreen() && app.adFinger != -2 && app.adFinger != finger) return;
    if (app.ads && (app.adFinger == finger || (app.adFinger == -2 && phase == engine::PointerPhase::Down))) {
        if (app.adPointer.handle(*app.ads, phase, p)) {
            app.adFinger = phase == engine::PointerPhase::Up ? -2 : finger;
            return;
        }
        app.adFinger = -2;
    }
    app.world->input().queuePointer(phase, p, finger);
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    App& app = *static_cast<App*>(data);
    startSound(app);
    const auto phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? engine::PointerPhase::Down
                       : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? engine::PointerPhase::Drag
                                                            : engine::PointerPhase::Up;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        // Fingers are 1, 2, ...: the mouse is pointer 0.
        const int finger = static_cast<int>(static_cast<unsigned long>(t.identifier) & 0x3fffffffu) + 1;
        pointer(app, phase, static_cast<double>(t.targetX), static_cast<double>(t.targetY), finger);
    }
    return EM_TRUE;  // no mouse events made up from the touches, no scrolling or zooming
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    App& app = *static_cast<App*>(data);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    static bool held = false;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        startSound(app);
        held = true;
        pointer(app, engine::PointerPhase::Down, static_cast<double>(e->targetX), static_cast<double>(e->targetY), 0);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && held) {
        pointer(app, engine::PointerPhase::Drag, static_cast<double>(e->targetX), static_cast<double>(e->targetY), 0);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && held) {
        held = false;
        pointer(app, engine::PointerPhase::Up, static_cast<double>(e->targetX), static_cast<double>(e->targetY), 0);
    }
    return EM_TRUE;
}

// The browser's key names as the game's (the desktop's lower-case names).
std::string keyName(const EmscriptenKeyboardEvent& e) {
    const std::string key = e.key;
    if (key == " " || key == "Spacebar") return "space";
    if (key == "ArrowUp") return "up";
    if (key == "ArrowDown") return "down";
    if (key == "ArrowLeft") return "left";
    if (key == "ArrowRight") return "right";
    if (key == "Escape" || key == "Esc") return "escape";
    if (key == "Enter") return "return";
    if (key == "Backspace") return "backspace";
    // Letters, digits and signs; the page keeps every other key (F5, Tab, ...).
    if (key.size() != 1) return {};
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    App& app = *static_cast<App*>(data);
    const std::string name = keyName(*e);
    if (name.empty()) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // The page keeps its shortcuts (reload, developer tools, ...); a release always reaches the game.
    if (down && (e->ctrlKey || e->metaKey || e->altKey)) return EM_FALSE;
    if (down && e->repeat) return EM_TRUE;
    startSound(app);
    // Escape is the back key: it closes a full-screen ad first.
    if (name == "escape" && down && app.ads && app.ads->onScreen()) {
        app.ads->closeOnScreen();
        return EM_TRUE;
    }
    app.world->input().queueKey(name, down);
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    App& app = *static_cast<App*>(data);
    if (app.ads) app.ads->notifyAppState(e->hidden ? engine::AppState::Background : engine::AppState::Foreground);
    return EM_FALSE;
}

void frame(void* data) {
    App& app = *static_cast<App*>(data);
    const double start = emscripten_get_now();
    if (app.stats.lastStart >= 0.0) app.stats.intervals.push_back(start - app.stats.lastStart);
    app.stats.lastStart = start;
    fitCanvasToPage(app);

    engine::World& world = *app.world;
    world.step();
    const view::SceneFrame scene = view::describeScene(world);
    const std::vector<engine::UiDrawItem> ui = engine::UiSystem::drawList(world);
    const std::vector<view::OverlayBox> overlay = app.ads ? view::adOverlay(*app.ads) : std::vector<view::OverlayBox>{};
    app.renderer->draw(scene, ui, overlay, app.width, app.height);

    const double end = emscripten_get_now();
    app.stats.work.push_back(end - start);
    if (app.stats.work.size() > 600) app.stats.work.erase(app.stats.work.begin());
    if (app.stats.intervals.size() > 600) app.stats.intervals.erase(app.stats.intervals.begin());
    if (app.stats.frames++ == 0) {
        app.stats.firstFrameMs = end - app.stats.startedMs;
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame($0); }, app.stats.firstFrameMs);
    }
}

nlohmann::json statsJson(const FrameStats& s) {
    auto summary = [](std::vector<double> v) {
        nlohmann::json j = {{"count", v.size()}};
        if (v.empty()) return j;
        std::sort(v.begin(), v.end());
        double sum = 0.0;
        for (double d : v) sum += d;
        j["mean"] = sum / static_cast<double>(v.size());
        j["median"] = v[v.size() / 2];
        j["p95"] = v[std::min(v.size() - 1, v.size() * 95 / 100)];
        j["max"] = v.back();
        return j;
    };
    return {{"frames", s.frames}, {"firstFrameMs", s.firstFrameMs}, {"workMs", summary(s.work)},
            {"intervalMs", summary(s.intervals)}};
}

std::uint64_t seedFromPage() {
    const auto text = pageParameter("seed");
    std::uint64_t seed = 1;
    if (text && std::from_chars(text->data(), text->data() + text->size(), seed).ec != std::errc()) seed = 1;
    return seed;
}

int start() {
    auto app = std::make_unique<App>();
    app->stats.startedMs = emscripten_get_now();

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.depth = EM_TRUE;
    // Multisampling smooths the edges on a screen of large pixels; on a phone's (two or three to a
    // CSS pixel) the edges are fine without it, and the frame is cheaper.
    attrs.antialias = emscripten_get_device_pixel_ratio() < 1.5 ? EM_TRUE : EM_FALSE;
    attrs.alpha = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context(kCanvas, &attrs);
    if (gl <= 0) {
        engine::Debug::logError("This browser cannot draw WebGL 2, which the game needs");
        EM_ASM({ if (Module.onFailure) Module.onFailure("This browser cannot draw WebGL 2, which the game needs."); });
        return 3;
    }
    emscripten_webgl_make_context_current(gl);
    try {
        app->renderer = std::make_unique<window::Renderer>();
    } catch (const std::exception& e) {
        engine::Debug::logError(e.what());
        EM_ASM({ if (Module.onFailure) Module.onFailure(UTF8ToString($0)); }, e.what());
        return 3;
    }

    auto prefs = std::make_shared<StoragePrefs>(std::make_shared<LocalStorage>(), wallMilliseconds);
    const std::uint64_t seed = seedFromPage();
    app->world = std::make_unique<engine::World>(
        engine::WorldOptions{std::make_unique<engine::SystemClock>(), prefs, seed});
    engine::World& world = *app->world;
    world.onTranscript.add([](double t, const std::string& line) { std::printf("[%9.3f] %s\n", t, line.c_str()); });

    // The remote configuration and analytics are the world's local stand-ins; the ad network is
    // the local one, its full-screen ads closed by the player.
    engine::LocalAdNetworkSettings adSettings;
    adSettings.autoClose = false;
    adSettings.seed = seed;
    app->ads = std::make_shared<engine::LocalAdNetwork>(adSettings, engine::mainThreadPoster(world));
    world.system<engine::AdsSystem>().install(app->ads);
    world.system<engine::DeviceSystem>().install(std::make_shared<BrowserDevice>());
    if (auto sink = WebAudioSink::open()) {
        sink->setMasterVolume(world.system<engine::AudioSystem>().masterVolume());
        world.system<engine::AudioSystem>().setSink(std::move(sink));
    } else {
        engine::Debug::logWarning("No Web Audio in this browser: playing silent");
    }

    game::scenes::registerAll(world);
    game::desktopControls(world);  // a desktop browser's keys press the on-screen controls too
    const auto& scenes = game::scenes::kBuildList;
    std::string first(scenes.front());
    if (const auto asked = pageParameter("scene")) {
        if (std::find(scenes.begin(), scenes.end(), *asked) != scenes.end()) first = *asked;
        else engine::Debug::logWarning(fmt::format("There is no scene \"{}\"; starting in \"{}\"", *asked, first));
    }
    if (pageParameter("quick-fight")) {
        game::scenes::requestQuickFight(world);
        first = std::string(game::scenes::GamePlay);
    }
    world.loadSceneNow(first);

    App* a = app.get();
    emscripten_set_touchstart_callback(kCanvas, a, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, a, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, a, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, a, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, a, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, a, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, a, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, a, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, a, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(a, EM_TRUE, onVisibility);

    gApp = app.release();  // lives as long as the page
    emscripten_set_main_loop_arg(frame, gApp, 0, false);
    return 0;
}

// Where a UI canvas point is on the page: CSS pixels from the canvas's top left.
nlohmann::json onPage(const App& app, engine::vec2 p) {
    const view::CanvasViewport v = view::fitCanvas(app.width, app.height);
    const double x = static_cast<double>(v.x) + static_cast<double>(p.x * v.scale());
    const double yFromBottom = static_cast<double>(v.y) + static_cast<double>(p.y * v.scale());
    const double sx = app.width > 0 ? app.cssWidth / app.width : 1.0, sy = app.height > 0 ? app.cssHeight / app.height : 1.0;
    return {x * sx, (app.height - yFromBottom) * sy};
}

// What the page (and its test) can ask: "stats", "prefs", "scene", "point X Y" (that UI canvas
// point on the page), or "object NAME" (null when no active object has the name, else its image's
// fill and where on the page a finger lands on it).
std::string query(const std::string& what) {
    if (!gApp) return "null";
    App& app = *gApp;
    engine::World& world = *app.world;
    if (what == "stats") return statsJson(app.stats).dump();
    if (what == "scene") return nlohmann::json(world.activeSceneName()).dump();
    if (what == "prefs") {
        nlohmann::json j = nlohmann::json::object();
        for (const auto& [key, value] : world.prefs().all()) std::visit([&, &k = key](const auto& v) { j[k] = v; }, value);
        return j.dump();
    }
    if (float x = 0, y = 0; std::sscanf(what.c_str(), "point %f %f", &x, &y) == 2) return onPage(app, {x, y}).dump();
    if (what.rfind("object ", 0) == 0) {
        engine::GameObject* o = world.find(what.substr(7));
        if (!o) return "null";
        nlohmann::json j = {{"active", true}};
        if (auto* image = o->getComponent<engine::Image>()) j["fill"] = image->fillAmount();
        for (const auto& c : o->components())
            if (auto* t = dynamic_cast<engine::PointerTarget*>(c.get())) {
                j["page"] = onPage(app, t->pointerCenter());
                break;
            }
        return j.dump();
    }
    return "null";
}

}  // namespace
}  // namespace app::web

extern "C" EMSCRIPTEN_KEEPALIVE const char* wrestle_query(const char* what) {
    static std::string answer;
    answer = app::web::query(what ? what : "");
    return answer.c_str();
}

int main() { return app::web::start(); }
