#include "app/window/window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#define SDL_MAIN_HANDLED
#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <fmt/format.h>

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

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// The computer as the game's device; a vibration also shakes the view for a moment.
class WindowDevice final : public engine::Device {
public:
    void vibrate() override {
        system_.vibrate();
        shakes_ = true;
    }
    int systemMemoryMB() const override { return system_.systemMemoryMB(); }
    std::string deviceName() const override { return system_.deviceName(); }
    bool networkReachable() const override { return system_.networkReachable(); }
    // True once for each vibration asked since the last call.
    bool takeShake() { return std::exchange(shakes_, false); }

private:
    engine::SystemDevice system_;
    bool shakes_ = false;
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

}  // namespace

int runWindow(const RunOptions& o, std::ostream& out, std::ostream& err) {
    SDL_SetMainReady();
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Sdl sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "wrestle: cannot open a window: " << SDL_GetError() << " (without a display, run with --headless)\n";
        return 3;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl.window = SDL_CreateWindow("wrestle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!sdl.window || !(sdl.context = SDL_GL_CreateContext(sdl.window))) {
        err << "wrestle: cannot open an OpenGL 3.3 window: " << SDL_GetError() << '\n';
        return 3;
    }
    const bool screenshot = o.screenshot.has_value();
    // A screenshot is taken as fast as the frames can be drawn; play waits for the screen.
    SDL_GL_SetSwapInterval(screenshot ? 0 : 1);

    std::unique_ptr<window::Renderer> renderer;
    try {
        renderer = std::make_unique<window::Renderer>();
    } catch (const std::exception& e) {
        err << "wrestle: " << e.what() << '\n';
        return 3;
    }
    if (!renderer->text().ready()) err << "wrestle: no font (" << renderer->text().problem() << "); texts are not drawn\n";

    // A screenshot shows the same moment on any machine: it steps the clock 1/60 s a frame, and the
    // services keep the headless run's timing.
    std::unique_ptr<engine::Clock> clock;
    if (screenshot) clock = std::make_unique<engine::VirtualClock>();
    else clock = std::make_unique<engine::SystemClock>();
    auto started = startRun(o, std::move(clock), screenshot, out, err);
    if (const int* code = std::get_if<int>(&started)) return *code;
    Run& run = *std::get<std::unique_ptr<Run>>(started);
    engine::World& world = *run.world;

    std::string audioProblem;
    if (auto sink = window::SdlAudioSink::open(audioProblem)) {
        sink->setMasterVolume(world.system<engine::AudioSystem>().masterVolume());
        world.system<engine::AudioSystem>().setSink(std::move(sink));
    } else {
        err << "wrestle: no sound device (" << audioProblem << "); playing silent\n";
    }
    auto device = std::make_shared<WindowDevice>();
    world.system<engine::DeviceSystem>().install(device);
    auto* ads = dynamic_cast<engine::LocalAdNetwork*>(world.system<engine::AdsSystem>().installed());
    view::AdOverlayPointer adPointer;

    const long frameLimit = screenshot ? framesToRun(o, kDefaultScreenshotFrames) : o.frames ? *o.frames : -1;
    std::vector<double> intervals, work, worldPart, drawPart;
    long frames = 0;
    int exitCode = 0;
    bool running = true;
    bool mouseHeld = false;
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    double shakeUntil = -1.0;
    auto lastStart = Clock::now();

    auto pointer = [&](engine::PointerPhase phase, float x, float y) {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl.window, &w, &h);
        const engine::vec2 p = view::windowToCanvas(view::fitCanvas(w, h), h, x, y);
        if (ads && adPointer.handle(*ads, phase, p)) return;
        world.input().queuePointer(phase, p);
    };

    while (running) {
        const auto start = Clock::now();
        if (frames > 0) intervals.push_back(std::chrono::duration<double, std::milli>(start - lastStart).count());
        lastStart = start;

        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    if (ads && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ads->notifyAppState(engine::AppState::Background);
                    if (ads && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ads->notifyAppState(engine::AppState::Foreground);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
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
                    // Escape is the back key: it closes a full-screen ad first.
                    if (name == "escape" && down && ads && ads->onScreen()) {
                        ads->closeOnScreen();
                        break;
                    }
                    if (!name.empty()) world.input().queueKey(name, down);
                    break;
                }
                default: break;
            }
        }
        if (!running) break;

        run.player->runDue(world);
        if (screenshot) world.runFrames(1, kFrameSeconds);
        else world.step();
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
        const std::vector<view::OverlayBox> overlay = ads ? view::adOverlay(*ads) : std::vector<view::OverlayBox>{};
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl.window, &w, &h);
        renderer->draw(scene, ui, overlay, w, h);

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
        SDL_GL_SwapWindow(sdl.window);
        // The game may hide the system cursor over the window (MouseLock).
        if (const int wanted = world.input().cursorVisible() ? SDL_ENABLE : SDL_DISABLE; SDL_ShowCursor(SDL_QUERY) != wanted)
            SDL_ShowCursor(wanted);
        const auto end = Clock::now();
        work.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        worldPart.push_back(std::chrono::duration<double, std::milli>(stepped - start).count());
        drawPart.push_back(std::chrono::duration<double, std::milli>(end - stepped).count());

        if (world.quitRequested()) running = false;
        if (frameLimit >= 0 && frames >= frameLimit) running = false;
        if (o.seconds && world.time().unscaledTime + 1e-9 >= *o.seconds) running = false;
    }

    const int code = finishRun(run, o, frames, out);
    if (o.frameTimes) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl.window, &w, &h);
        out << frameTimeReport(intervals, work, w, h) << '\n';
        out << fmt::format("of the work: events and the world's frame mean {:.2f} ms, describing and drawing the "
                           "picture and the swap mean {:.2f} ms\n",
                           mean(worldPart), mean(drawPart));
    }
    // The world (and its sound) goes before the window and SDL.
    started = 0;
    renderer.reset();
#if defined(__SANITIZE_ADDRESS__)
    // Look for leaks while the display libraries are still loaded, so a report can name them.
    __lsan_do_leak_check();
#endif
    return exitCode != 0 ? exitCode : code;
}

}  // namespace app
