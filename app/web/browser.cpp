/*
 * Bridges the C++ game and the page: small JavaScript functions do the browser work, and thin C++
 * methods turn their results into the engine's types. Strings cross as malloc'd UTF-8 copies that
 * the C++ side frees. Sound runs the other way: the page's audio callback calls the exported fill
 * function, which reaches the open sink through a global pointer and hands back mixed samples from
 * the module's memory.
 */
#include "app/web/browser.h"

#include <emscripten.h>

#include <cstdlib>

#include "app/sound/synth.h"

namespace app::web {
namespace {

WebAudioSink* gSink = nullptr;  // the one the page's sound callback fills

// A malloc'd copy of a JavaScript string, or null.
EM_JS(char*, js_storage_read, (const char* name), {
    try {
        const v = window.localStorage.getItem(UTF8ToString(name));
        if (v === null) return 0;
        const n = lengthBytesUTF8(v) + 1;
        const p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) {
        console.warn("wrestle: the browser's storage cannot be read: " + e);
        return 0;
    }
});

// setItem throws when the quota is full or storage is denied; the catch turns that into 0, which
// LocalStorage::write reports as false.
EM_JS(int, js_storage_write, (const char* name, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});

// A double because milliseconds since 1970 overflow a 32-bit int, while a double holds them
// exactly.
EM_JS(double, js_now_ms, (), { return Date.now(); });

EM_JS(char*, js_page_parameter, (const char* name), {
    const v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});

EM_JS(void, js_vibrate, (), {
    if (navigator.vibrate) navigator.vibrate(200);
});
// deviceMemory is in gigabytes, so 0.5 gives 512; a browser without it gives 0.
EM_JS(int, js_memory_mb, (), { return navigator.deviceMemory ? Math.round(navigator.deviceMemory * 1024) : 0; });
EM_JS(int, js_online, (), { return navigator.onLine ? 1 : 0; });
EM_JS(char*, js_user_agent, (), {
    const v = navigator.userAgent || "a browser";
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});

// The output: a script processor pulling blocks of interleaved stereo from the mixer.
EM_JS(int, js_audio_open, (int rate), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
        const ctx = new Context({sampleRate: rate});
        const node = ctx.createScriptProcessor(1024, 0, 2);
        node.onaudioprocess = (e) => {
            const left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
            const frames = left.length;
            const at = Module._wrestle_audio_fill(frames) >> 2;
            for (let i = 0; i < frames; ++i) {
                // The fill returns a byte address, and the shift by 2 makes it a float index:
                // address 4096 becomes 1024, so frame 3 is read from 1030 (left) and 1031 (right).
                left[i] = HEAPF32[at + 2 * i];
                right[i] = HEAPF32[at + 2 * i + 1];
            }
        };
        node.connect(ctx.destination);
        // Kept on Module so that js_audio_resume can find the context later.
        Module.wrestleAudio = ctx;
        return 1;
    } catch (e) {
        console.warn("wrestle: no sound: " + e);
        return 0;
    }
});
EM_JS(void, js_audio_resume, (), {
    if (Module.wrestleAudio && Module.wrestleAudio.state !== "running") Module.wrestleAudio.resume();
});

// Takes ownership of the buffer: it is copied, then freed, so the pointer must not be used
// afterwards. Null gives an empty string, so callers that must tell missing from empty check for
// null first.
std::string taken(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

}  // namespace

std::optional<std::string> LocalStorage::read(const std::string& name) {
    char* p = js_storage_read(name.c_str());
    if (!p) return std::nullopt;
    return taken(p);
}

bool LocalStorage::write(const std::string& name, const std::string& text) {
    return js_storage_write(name.c_str(), text.c_str()) != 0;
}

long long wallMilliseconds() { return static_cast<long long>(js_now_ms()); }

// A parameter without a value still counts as present: `?quick-fight` gives an empty string, not
// nullopt.
std::optional<std::string> pageParameter(const std::string& name) {
    char* p = js_page_parameter(name.c_str());
    if (!p) return std::nullopt;
    return taken(p);
}

void BrowserDevice::vibrate() { js_vibrate(); }
int BrowserDevice::systemMemoryMB() const { return js_memory_mb(); }
std::string BrowserDevice::deviceName() const { return taken(js_user_agent()); }
bool BrowserDevice::networkReachable() const { return js_online() != 0; }

std::shared_ptr<WebAudioSink> WebAudioSink::open() {
    if (!js_audio_open(sound::kRate)) return nullptr;
    auto sink = std::make_shared<WebAudioSink>();
    // gSink does not own the sink; the returned shared_ptr does.
    gSink = sink.get();
    return sink;
}

void WebAudioSink::play(const engine::AudioPlay& p) {
    // Samples are made once per clip name and length, then shared by later plays. Volume, pitch
    // and looping are not in the key because they go to the mixer with each start.
    auto& samples = made_[{p.clip.name, p.clip.length}];
    if (!samples) samples = std::make_shared<const std::vector<float>>(sound::soundFor(p.clip.name, p.clip.length));
    mixer_.start(p.voice, samples, p.volume, p.pitch, p.loop, p.muted);
}
void WebAudioSink::stop(std::uint64_t voice) { mixer_.stop(voice); }
void WebAudioSink::setMasterVolume(float volume) { mixer_.setMasterVolume(volume); }
void WebAudioSink::setPaused(bool paused) { mixer_.setPaused(paused); }
void WebAudioSink::resume() { js_audio_resume(); }

float* WebAudioSink::fill(int frames) {
    // Two floats per frame, so 1024 frames need 2048. The returned pointer holds only until the
    // next fill, which reuses the block.
    block_.assign(static_cast<std::size_t>(2 * frames), 0.0f);
    mixer_.mix(block_.data(), frames);
    return block_.data();
}

}  // namespace app::web

// Exported under this name for the page's callback. Before a sink exists it returns zeros of the
// same size, so the callback has a full block to read.
extern "C" EMSCRIPTEN_KEEPALIVE float* wrestle_audio_fill(int frames) {
    static std::vector<float> silence;
    if (app::web::gSink) return app::web::gSink->fill(frames);
    silence.assign(static_cast<std::size_t>(2 * frames), 0.0f);
    return silence.data();
}
