#include "app/window/window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#define SDL_MAIN_HANDLED
#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <fmt/format.h>

#include "app/launch/window_program.h"
#include "app/replay/replay.h"
#include "app/run.h"
#include "app/view/png.h"
#include "app/view/scene_view.h"
#include "app/view/ui_view.h"
#include "app/window/audio_out.h"
#include "app/window/renderer.h"
#include "engine/services/local_ad_network.h"
#include "engine/sim/audio.h"
#include "engine/services/system_device.h"
#include "engine/ui/ui.h"
#include "game/common/DesktopSettings.h"
#include "game/common/keyboard.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// The game controllers plugged in, opened as they come and closed as they go.
struct Pads {
    std::vector<SDL_GameController*> open;
    ~Pads() {
        for (SDL_GameController* c : open) SDL_GameControllerClose(c);
    }
    void added(int deviceIndex) {
        if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) open.push_back(c);
    }
    void removed(SDL_JoystickID id) {
        for (auto it = open.begin(); it != open.end(); ++it)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
                SDL_GameControllerClose(*it);
                open.erase(it);
                return;
            }
    }
};

// The computer as the game's device; a vibration rumbles every game controller and also shakes
// the view for a moment.
class WindowDevice final : public engine::Device {
public:
    explicit WindowDevice(const Pads& pads) : pads_(pads) {}
    void vibrate() override {
        system_.vibrate();
        shakes_ = true;
        for (SDL_GameController* c : pads_.open) SDL_GameControllerRumble(c, 0xC000, 0xC000, 250);
    }
    int systemMemoryMB() const override { return system_.systemMemoryMB(); }
    std::string deviceName() const override { return system_.deviceName(); }
    bool networkReachable() const override { return system_.networkReachable(); }
    // True once for each vibration asked since the last call.
    bool takeShake() { return std::exchange(shakes_, false); }

private:
    const Pads& pads_;
    engine::SystemDevice system_;
    bool shakes_ = false;
};

// A game controller of SDL's own making that the input script's pad actions hold (so a script
// plays the controller's whole way: SDL's events, the mapping, the game's keys). Its rumbles are
// counted and reported in the transcript.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
        desc.name = "wrestle script controller";
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16, Uint16) {
            ++static_cast<VirtualPad*>(self)->rumbles;
            return 0;
        };
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) stick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() {
        if (stick_) SDL_JoystickClose(stick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    bool ready() const { return stick_ != nullptr; }

    void play(const ScriptAction& a) {
        if (a.key == "stick") {
            SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, axis(a.position.x));
            SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTY, axis(-a.position.y));
            return;
        }
        if (a.key == "lefttrigger" || a.key == "righttrigger") {
            SDL_JoystickSetVirtualAxis(stick_, a.key == "lefttrigger" ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                                       a.down ? SDL_JOYSTICK_AXIS_MAX : 0);
            return;
        }
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(a.key.c_str());
        if (b != SDL_CONTROLLER_BUTTON_INVALID) SDL_JoystickSetVirtualButton(stick_, b, a.down ? 1 : 0);
    }
    int rumbles = 0;

private:
    static Sint16 axis(float v) { return static_cast<Sint16>(std::clamp(v, -1.0f, 1.0f) * 32767.0f); }
    int index_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

// The game's key names for a controller's stick and triggers, held past half way and let go
// under a third, so a stick resting near the middle does not flicker.
class PadAxes {
public:
    void move(engine::Input& input, SDL_GameControllerAxis axis, Sint16 value) {
        const float v = static_cast<float>(value) / 32767.0f;
        switch (axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                set(input, "pad stick left", v, -1.0f);
                set(input, "pad stick right", v, 1.0f);
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:  // down is positive
                set(input, "pad stick up", v, -1.0f);
                set(input, "pad stick down", v, 1.0f);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: set(input, "pad lefttrigger", v, 1.0f); break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: set(input, "pad righttrigger", v, 1.0f); break;
            default: break;
        }
    }

    // A controller unplugged mid-push lets go of what it held.
    void releaseAll(engine::Input& input) {
        for (const std::string& key : held_) input.queueKey(key, false);
        held_.clear();
    }

private:
    void set(engine::Input& input, const std::string& key, float v, float sign) {
        const float push = v * sign;
        const bool held = held_.count(key) > 0;
        if (!held && push > 0.5f) {
            held_.insert(key);
            input.queueKey(key, true);
        } else if (held && push < 0.33f) {
            held_.erase(key);
            input.queueKey(key, false);
        }
    }
    std::set<std::string> held_;
};

struct Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Sdl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

std::string keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::clamp(p * static_cast<double>(v.size() - 1), 0.0, static_cast<double>(v.size() - 1)));
    return v[i];
}

double mean(const std::vector<double>& v) {
    double sum = 0.0;
    for (double d : v) sum += d;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

std::string frameTimeReport(const std::vector<double>& intervals, const std::vector<double>& work, int w, int h) {
    // The first frames build shaders and font atlases; leave them out when there are enough.
    const std::size_t skip = intervals.size() > 90 ? 30 : 0;
    const std::vector<double> iv(intervals.begin() + static_cast<std::ptrdiff_t>(skip), intervals.end());
    const std::vector<double> wk(work.begin() + static_cast<std::ptrdiff_t>(std::min(skip, work.size())), work.end());
    double sum = 0.0, workSum = 0.0;
    for (double d : iv) sum += d;
    for (double d : wk) workSum += d;
    const auto over = std::count_if(iv.begin(), iv.end(), [](double d) { return d > 1000.0 / 60.0 + 0.5; });
    const double n = std::max<double>(1.0, static_cast<double>(iv.size()));
    return fmt::format(
        "frame times at {}x{} over {} frames (first {} left out): frame to frame mean {:.2f} ms, median {:.2f}, "
        "95th {:.2f}, 99th {:.2f}, max {:.2f} ({:.1f} frames a second); work (events, world, drawing, swap) mean "
        "{:.2f} ms, 95th {:.2f}, max {:.2f}; {} frames over 16.7 ms",
        w, h, iv.size(), skip, sum / n, percentile(iv, 0.5), percentile(iv, 0.95), percentile(iv, 0.99),
        percentile(iv, 1.0), sum > 0.0 ? 1000.0 * n / sum : 0.0, workSum / std::max<double>(1.0, static_cast<double>(wk.size())),
        percentile(wk, 0.95), percentile(wk, 1.0), over);
}

// With WRESTLE_FRAME_LOG=FILE in the environment, the window writes one line a frame to FILE when
// it closes: when the frame started, how long it took and its parts, and what the picture showed,
// so the late frames can be matched with the moment of the bout, the camera and the HUD.
struct FrameRow {
    double start = 0.0;       // ms since the loop began
    double gameTime = 0.0;    // the world's unscaled seconds after its step
    float timeScale = 1.0f;   // below 1 in slow motion
    double world = 0.0, describe = 0.0, swap = 0.0, draw = 0.0, rest = 0.0;  // ms
    engine::vec3 camera{0.0f};
    float fieldOfView = 0.0f, crowd = 0.0f;
    std::size_t bodies = 0, glows = 0, uiItems = 0;
    long hudPixels = 0;  // pixels of the HUD drawn again
    std::string passes;  // with WRESTLE_PASS_TIMES, each pass's milliseconds
};

void writeFrameLog(const std::string& path, const std::vector<FrameRow>& rows, std::ostream& err) {
    std::ofstream f(path);
    if (!f) {
        err << "wrestle: cannot write the frame log " << path << '\n';
        return;
    }
    f << "frame\tstart_ms\tinterval_ms\tgame_s\ttime_scale\twork_ms\tworld_ms\tdescribe_ms\tswap_ms\tdraw_ms\trest_ms"
         "\tcam_x\tcam_y\tcam_z\tfov\tcrowd\tbodies\tglows\tui_items\thud_pixels\tpasses\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FrameRow& r = rows[i];
        const double interval = i + 1 < rows.size() ? rows[i + 1].start - r.start : 0.0;
        f << fmt::format("{}\t{:.3f}\t{:.3f}\t{:.4f}\t{:.2f}\t{:.3f}\t{:.3f}\t{:.3f}\t{:.3f}\t{:.3f}\t{:.3f}\t{:.2f}\t{:.2f}\t{:.2f}\t{:.1f}\t{:.2f}\t{}\t{}\t{}\t{}\t{}\n",
                         i + 1, r.start, interval, r.gameTime, r.timeScale, r.world + r.describe + r.swap + r.draw + r.rest, r.world,
                         r.describe, r.swap, r.draw, r.rest, r.camera.x, r.camera.y, r.camera.z, r.fieldOfView, r.crowd,
                         r.bodies, r.glows, r.uiItems, r.hudPixels, r.passes);
    }
    if (!f) err << "wrestle: cannot write the frame log " << path << '\n';
}

}  // namespace

int runWindow(const RunOptions& o, std::ostream& out, std::ostream& err) {
    // Without a display there is nothing to open: say so at once rather than after SDL tried.
    if (const std::string problem = displayProblem(); !problem.empty()) {
        err << "wrestle: " << problem << '\n';
        return 3;
    }
    SDL_SetMainReady();
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Sdl sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        err << "wrestle: cannot open a window: " << SDL_GetError() << " (without a display, run with --headless)\n";
        return 3;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    sdl.window = SDL_CreateWindow("wrestle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!sdl.window || !(sdl.context = SDL_GL_CreateContext(sdl.window))) {
        err << "wrestle: cannot open an OpenGL 3.3 window: " << SDL_GetError() << '\n';
        return 3;
    }
    const bool screenshot = o.screenshot.has_value();
    // A screenshot is taken as fast as the frames can be drawn; play waits for the screen, or with
    // no vertical sync (or --fps) keeps to a frame rate of its own.
    const bool vsync = !screenshot && !o.fps && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) SDL_GL_SetSwapInterval(0);
    const double framePeriod = 1.0 / static_cast<double>(o.fps.value_or(kDefaultFps));

    std::unique_ptr<window::Renderer> renderer;
    try {
        renderer = std::make_unique<window::Renderer>();
    } catch (const std::exception& e) {
        err << "wrestle: " << e.what() << '\n';
        return 3;
    }
    renderer->setHudFrameBehind(!screenshot);
    if (!renderer->text().ready()) err << "wrestle: no font (" << renderer->text().problem() << "); texts are not drawn\n";

    // A screenshot shows the same moment on any machine: it steps the clock 1/60 s a frame, and the
    // services keep the headless run's timing. A recorded run steps it by each frame's measured
    // length, which the recording keeps, and a replay by the recorded lengths.
    RunOptions ro = o;
    std::optional<replay::Replayer> replayer;
    if (o.replay) {
        auto loaded = replay::loadRecording(*o.replay, ro, err);
        if (const int* code = std::get_if<int>(&loaded)) return *code;
        replayer.emplace(std::get<replay::Recording>(std::move(loaded)));
    }
    std::unique_ptr<engine::Clock> clock;
    if (screenshot || o.record || o.replay) clock = std::make_unique<engine::VirtualClock>();
    else clock = std::make_unique<engine::SystemClock>();
    auto started = startRun(ro, std::move(clock), screenshot, out, err);
    if (const int* code = std::get_if<int>(&started)) return *code;
    Run& run = *std::get<std::unique_ptr<Run>>(started);
    engine::World& world = *run.world;
    std::unique_ptr<replay::Recorder> recorder;
    if (o.record) {
        auto opened = replay::startRecording(o, run, screenshot, err);
        if (const int* code = std::get_if<int>(&opened)) return *code;
        recorder = std::get<std::unique_ptr<replay::Recorder>>(std::move(opened));
    }
    // What the window does to the game directly, not through its input queue, goes into the
    // recording as it happens.
    const auto recorded = [&recorder](replay::Event::Kind kind, bool down = false) {
        if (!recorder) return;
        replay::Event e;
        e.kind = kind;
        e.down = down;
        recorder->add(std::move(e));
    };
    std::string diverged;

    std::string audioProblem;
    if (auto sink = window::SdlAudioSink::open(audioProblem)) {
        sink->setMasterVolume(world.system<engine::AudioSystem>().masterVolume());
        world.system<engine::AudioSystem>().setSink(std::move(sink));
    } else {
        err << "wrestle: no sound device (" << audioProblem << "); playing silent\n";
    }
    Pads pads;
    auto device = std::make_shared<WindowDevice>(pads);
    world.system<engine::DeviceSystem>().install(device);
    auto* sound = dynamic_cast<window::SdlAudioSink*>(&world.system<engine::AudioSystem>().sink());
    game::DesktopControls& controls = game::desktopControls(world);
    PadAxes padAxes;
    std::set<std::string> padButtonsHeld;
    std::unique_ptr<VirtualPad> virtualPad;
    // The script's keys go in as SDL's key events, so they take the way a pressed key takes
    // (F11 and Alt+Enter included); a name SDL does not know goes straight to the game.
    run.player->keyHandler = [](const ScriptAction& a) {
        const SDL_Keycode key = SDL_GetKeyFromName(a.key.c_str());
        if (key == SDLK_UNKNOWN) return false;
        SDL_Event e{};
        e.type = a.down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = a.down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        return SDL_PushEvent(&e) == 1;
    };
    if (run.player->usesPad()) {
        virtualPad = std::make_unique<VirtualPad>();
        if (!virtualPad->ready()) {
            err << "wrestle: no virtual game controller for the script's pad actions: " << SDL_GetError() << '\n';
            return 3;
        }
        run.player->padHandler = [&](const ScriptAction& a) {
            virtualPad->play(a);
            return true;
        };
    }

    // The player's display settings: the saved window size and full screen, unless the command
    // line asked for its own; a screenshot keeps the size it was asked for.
    engine::PrefStore& prefs = world.prefs();
    int savedW = 0, savedH = 0;
    if (!screenshot && !o.resolutionGiven && parseResolution(prefs.getString(game::kResolutionKey), savedW, savedH))
        SDL_SetWindowSize(sdl.window, savedW, savedH);
    bool fullscreen = o.fullscreen || (!screenshot && prefs.getInt(game::kFullscreenKey) != 0);
    if (fullscreen) SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(sdl.window);
    int seenFullscreenPref = prefs.getInt(game::kFullscreenKey);
    std::string seenResolution = prefs.getString(game::kResolutionKey);
    float musicVolume = -1.0f, soundVolume = -1.0f;
    const auto applySettings = [&] {
        const float music = game::savedVolume(prefs, game::kMusicVolumeKey);
        const float effects = game::savedVolume(prefs, game::kSoundVolumeKey);
        if (sound && (music != musicVolume || effects != soundVolume)) sound->setVolumes(music, effects);
        musicVolume = music;
        soundVolume = effects;
        if (screenshot) return;
        if (const int pref = prefs.getInt(game::kFullscreenKey); pref != seenFullscreenPref) {
            seenFullscreenPref = pref;
            if ((pref != 0) != fullscreen) {
                fullscreen = pref != 0;
                SDL_SetWindowFullscreen(sdl.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            }
        }
        if (std::string size = prefs.getString(game::kResolutionKey); size != seenResolution) {
            seenResolution = size;
            int w = 0, h = 0;
            if (parseResolution(size, w, h)) {
                SDL_SetWindowSize(sdl.window, w, h);
                SDL_SetWindowPosition(sdl.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }
    };
    const auto toggleFullscreen = [&] {
        prefs.setInt(game::kFullscreenKey, fullscreen ? 0 : 1);
        if (!recorder) return;
        replay::Event e;
        e.kind = replay::Event::Kind::SetInt;
        e.name = game::kFullscreenKey;
        e.value = fullscreen ? 0 : 1;
        recorder->add(std::move(e));
    };
    auto* ads = dynamic_cast<engine::LocalAdNetwork*>(world.system<engine::AdsSystem>().installed());
    view::AdOverlayPointer adPointer;
    view::KeyHintOverlay keyHints;

    const long frameLimit = screenshot ? framesToRun(o, kDefaultScreenshotFrames) : o.frames ? *o.frames : -1;
    std::vector<double> intervals, work, worldPart, drawPart;
    const char* frameLogPath = std::getenv("WRESTLE_FRAME_LOG");
    std::vector<FrameRow> frameLog;
    const auto loopBegan = Clock::now();
    long frames = 0;
    int exitCode = 0;
    bool running = true;
    bool mouseHeld = false;
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    double shakeUntil = -1.0;
    auto lastStart = Clock::now();
    auto nextFrame = lastStart;
    auto lastStep = lastStart;
    long fastFrames = 0;  // frames vsync let through far quicker than a screen refreshes
    bool swapPending = false;  // a frame drawn and not yet on the screen

    auto pointer = [&](engine::PointerPhase phase, float x, float y) {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl.window, &w, &h);
        const engine::vec2 p = view::windowToCanvas(view::fitCanvas(w, h), h, x, y);
        const bool adUp = ads && ads->onScreen();
        if (ads && adPointer.handle(*ads, phase, p)) {
            if (adUp && !ads->onScreen()) recorded(replay::Event::Kind::AdClose);
            return;
        }
        world.input().queuePointer(phase, p);
    };

    while (running) {
        const auto start = Clock::now();
        if (frames > 0) intervals.push_back(std::chrono::duration<double, std::milli>(start - lastStart).count());
        lastStart = start;

        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // A replay plays the recorded input alone; the window only closes.
            if (replayer && e.type != SDL_QUIT) continue;
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    if (ads && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        ads->notifyAppState(engine::AppState::Background);
                        recorded(replay::Event::Kind::App, false);
                    }
                    if (ads && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        ads->notifyAppState(engine::AppState::Foreground);
                        recorded(replay::Event::Kind::App, true);
                    }
                    break;
                case SDL_CONTROLLERDEVICEADDED: pads.added(e.cdevice.which); break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    pads.removed(e.cdevice.which);
                    // Whatever a controller held is let go, so no punch or walk sticks.
                    for (const std::string& key : padButtonsHeld) world.input().queueKey(key, false);
                    padButtonsHeld.clear();
                    padAxes.releaseAll(world.input());
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP: {
                    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                    const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
                    if (!name) break;
                    // B closes a full-screen ad, as Escape does.
                    if (down && ads && ads->onScreen() && std::string_view(name) == "b") {
                        ads->closeOnScreen();
                        recorded(replay::Event::Kind::AdClose);
                        break;
                    }
                    const std::string key = std::string("pad ") + name;
                    if (down) padButtonsHeld.insert(key);
                    else padButtonsHeld.erase(key);
                    world.input().queueKey(key, down);
                    break;
                }
                case SDL_CONTROLLERAXISMOTION:
                    padAxes.move(world.input(), static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                        controls.pointerUsed();
                        recorded(replay::Event::Kind::PointerUsed);
                        mouseHeld = true;
                        pointer(engine::PointerPhase::Down, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseHeld && e.motion.which != SDL_TOUCH_MOUSEID)
                        pointer(engine::PointerPhase::Drag, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseHeld && e.button.which != SDL_TOUCH_MOUSEID) {
                        mouseHeld = false;
                        pointer(engine::PointerPhase::Up, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    }
                    break;
                case SDL_MOUSEWHEEL: {
                    // A notch of the wheel moves a scroll view by a short step, at the pointer.
                    constexpr float kWheelStep = 60.0f;
                    int mx = 0, my = 0, w = 0, h = 0;
                    SDL_GetMouseState(&mx, &my);
                    SDL_GetWindowSize(sdl.window, &w, &h);
                    const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                    const engine::vec2 at = view::windowToCanvas(view::fitCanvas(w, h), h, static_cast<float>(mx), static_cast<float>(my));
                    if (!(ads && ads->onScreen()))
                        world.input().queueScroll(at, flip * kWheelStep * engine::vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)));
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // A touch screen is in use: the key hints go.
                    if (e.type == SDL_FINGERDOWN) {
                        controls.touchSeen();
                        controls.pointerUsed();
                        recorded(replay::Event::Kind::TouchSeen);
                        recorded(replay::Event::Kind::PointerUsed);
                    }
                    // The first finger down is the pointer until it lifts.
                    if (e.type == SDL_FINGERDOWN && !fingerDown) {
                        fingerDown = true;
                        finger = e.tfinger.fingerId;
                    } else if (!fingerDown || e.tfinger.fingerId != finger) {
                        break;
                    }
                    int w = 0, h = 0;
                    SDL_GetWindowSize(sdl.window, &w, &h);
                    const auto phase = e.type == SDL_FINGERDOWN   ? engine::PointerPhase::Down
                                       : e.type == SDL_FINGERUP ? engine::PointerPhase::Up
                                                                : engine::PointerPhase::Drag;
                    if (e.type == SDL_FINGERUP) fingerDown = false;
                    pointer(phase, e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    if (e.key.repeat) break;
                    const std::string name = keyName(e.key.keysym.sym);
                    const bool down = e.type == SDL_KEYDOWN;
                    // F11 and Alt+Enter switch full screen; the game never sees them.
                    const bool altEnter = (name == "return" || name == "keypad enter") && (e.key.keysym.mod & KMOD_ALT);
                    if (name == "f11" || altEnter) {
                        if (down) toggleFullscreen();
                        break;
                    }
                    // Escape is the back key: it closes a full-screen ad first.
                    if (name == "escape" && down && ads && ads->onScreen()) {
                        ads->closeOnScreen();
                        recorded(replay::Event::Kind::AdClose);
                        break;
                    }
                    if (!name.empty()) world.input().queueKey(name, down);
                    break;
                }
                default: break;
            }
        }
        if (!running) break;

        applySettings();
        if (run.bot) run.bot->tick(world);
        run.player->runDue(world);
        if (replayer) {
            world.runFrames(1, replayer->before(world, frames + 1));
            diverged = replayer->after(world, frames + 1);
        } else if (recorder) {
            // The frame's length as the wall clock measured it, to the microsecond, so the text
            // of the recording gives back the very number.
            const auto now = Clock::now();
            const double measured = screenshot ? kFrameSeconds : std::chrono::duration<double>(now - lastStep).count();
            lastStep = now;
            recorder->runFrame(world, screenshot ? measured : std::round(std::clamp(measured, 0.0, 0.1) * 1e6) / 1e6);
        } else if (screenshot) {
            world.runFrames(1, kFrameSeconds);
        } else {
            world.step();
        }
        ++frames;
        const auto stepped = Clock::now();

        view::SceneFrame scene = view::describeScene(world);
        if (device->takeShake()) shakeUntil = world.time().unscaledTime + 0.25;
        if (world.time().unscaledTime < shakeUntil) {
            const auto t = static_cast<float>(world.time().unscaledTime * 60.0);
            scene.cameraToWorld = glm::translate(glm::mat4(1.0f), 0.03f * engine::vec3(std::sin(t * 1.7f), std::cos(t * 2.3f), 0.0f)) *
                                  scene.cameraToWorld;
        }
        const std::vector<engine::UiDrawItem> ui = engine::UiSystem::drawList(world);
        std::vector<view::OverlayBox> overlay = ads ? view::adOverlay(*ads) : std::vector<view::OverlayBox>{};
        // Until a touch is seen, each on-screen button a key presses names its key at its corner.
        const std::vector<view::OverlayBox> hintBoxes =
            keyHints.boxes(ads && ads->onScreen() ? std::vector<game::DesktopControls::Hint>{} : controls.hints(world));
        overlay.insert(overlay.begin(), hintBoxes.begin(), hintBoxes.end());
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl.window, &w, &h);
        const auto described = Clock::now();
        // The last frame goes to the screen only now: on a software renderer its pixels are
        // filled on threads of their own while this thread stepped the world and worked out this
        // frame, rather than this thread waiting for them first.
        if (swapPending) {
            SDL_GL_SwapWindow(sdl.window);
            swapPending = false;
        }
        const auto swapped = Clock::now();
        renderer->draw(scene, ui, overlay, w, h);
        const auto handedOver = Clock::now();

        if (screenshot && frames >= frameLimit) {
            const view::RgbImage image = renderer->readPixels(w, h);
            if (const std::string problem = view::writePng(*o.screenshot, image); !problem.empty()) {
                err << "wrestle: cannot save the screenshot " << o.screenshot->string() << ": " << problem << '\n';
                exitCode = 3;
            } else {
                std::string drawn;
                for (const std::string& f : scene.fighters) drawn += (drawn.empty() ? "" : ", ") + f;
                world.transcript(fmt::format("screenshot {} ({}x{}), fighters drawn: {}", o.screenshot->string(), w, h,
                                             drawn.empty() ? "none" : drawn));
            }
            running = false;
        }
        // A screenshot's frames are shown as they are drawn; play hands this one over to be
        // filled in while the loop waits for the next frame and works it out (see above).
        if (screenshot) {
            SDL_GL_SwapWindow(sdl.window);
        } else {
            glFlush();
            swapPending = true;
        }
        // The game may hide the system cursor over the window (MouseLock).
        if (const int wanted = world.input().cursorVisible() ? SDL_ENABLE : SDL_DISABLE; SDL_ShowCursor(SDL_QUERY) != wanted)
            SDL_ShowCursor(wanted);
        const auto end = Clock::now();
        work.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        worldPart.push_back(std::chrono::duration<double, std::milli>(stepped - start).count());
        drawPart.push_back(std::chrono::duration<double, std::milli>(end - stepped).count());
        if (frameLogPath) {
            const auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
            FrameRow r;
            r.start = ms(loopBegan, start);
            r.gameTime = world.time().unscaledTime;
            r.timeScale = world.time().timeScale;
            r.world = ms(start, stepped);
            r.describe = ms(stepped, described);
            r.swap = ms(described, swapped);
            r.draw = ms(swapped, handedOver);
            r.rest = ms(handedOver, end);
            r.camera = engine::vec3(scene.cameraToWorld[3]);
            r.fieldOfView = scene.fieldOfView;
            r.crowd = scene.crowdExcitement;
            r.bodies = scene.bodies.size();
            r.glows = scene.glows.size();
            r.uiItems = ui.size();
            r.hudPixels = renderer->hudPixelsRedrawn();
            r.passes = renderer->lastPasses();
            frameLog.push_back(r);
        }

        // Frame pacing: the screen's refresh when vsync holds the swap, else the loop's own clock.
        if (!screenshot) {
            const double took = std::chrono::duration<double>(Clock::now() - start).count();
            if (vsync && took < 0.004) ++fastFrames;
            const bool paced = !vsync || fastFrames > 30;
            if (paced) {
                nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(framePeriod));
                const auto now = Clock::now();
                if (nextFrame < now - std::chrono::milliseconds(100)) nextFrame = now;  // fell behind: start again
                std::this_thread::sleep_until(nextFrame);
            }
        }
        if (world.quitRequested() || (run.bot && run.bot->finished())) running = false;
        if (frameLimit >= 0 && frames >= frameLimit) running = false;
        if (replayer && (!diverged.empty() || frames >= replayer->length())) running = false;
        if (o.seconds && world.time().unscaledTime + 1e-9 >= *o.seconds) running = false;
    }

    if (swapPending) SDL_GL_SwapWindow(sdl.window);
    if (frameLogPath) writeFrameLog(frameLogPath, frameLog, err);
    const std::string unwritten = recorder ? recorder->finish(world) : std::string();
    if (virtualPad && virtualPad->rumbles > 0)
        world.transcript(fmt::format("the game controller rumbled {} times", virtualPad->rumbles));
    int code = finishRun(run, ro, frames, out);
    if (!unwritten.empty()) {
        err << "wrestle: " << unwritten << '\n';
        code = 2;
    }
    if (replayer) {
        if (diverged.empty() && frames < replayer->length())
            diverged = fmt::format("replay: stopped at frame {} of {}: the window was closed or the game quit", frames,
                                   replayer->length());
        err << (diverged.empty() ? replayer->summary() : diverged) << '\n';
        if (!diverged.empty()) code = 1;
    }
    if (o.frameTimes) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl.window, &w, &h);
        out << frameTimeReport(intervals, work, w, h) << '\n';
        out << fmt::format("of the work: events and the world's frame mean {:.2f} ms, describing and drawing the "
                           "picture and the swap mean {:.2f} ms\n",
                           mean(worldPart), mean(drawPart));
    }
    // The world (and its sound) goes before the controllers, the window and SDL.
    run.player->padHandler = nullptr;
    run.player->keyHandler = nullptr;
    started = 0;
    virtualPad.reset();
    renderer.reset();
#if defined(__SANITIZE_ADDRESS__)
    // Look for leaks while the display libraries are still loaded, so a report can name them.
    __lsan_do_leak_check();
#endif
    return exitCode != 0 ? exitCode : code;
}

}  // namespace app
