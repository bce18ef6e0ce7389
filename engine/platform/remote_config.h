#pragma once
// Remote configuration: key → value switches fetched from a server, activated, then read.
//
// The server is a JSON object of key → value (string, boolean or number), read from a file or
// fetched over HTTP. A fetch runs off the main thread; every completion reaches the game on the
// main thread. Values become visible to reads only after a fetch succeeded and was activated.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/service.h"
#include "engine/core/world.h"

namespace engine {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };
const char* dependencyStatusName(DependencyStatus status);

// How an asynchronous task of the service ended.
enum class TaskOutcome { Completed, Faulted, Cancelled };
const char* taskOutcomeName(TaskOutcome outcome);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };

struct FetchInfo {
    // Before the first fetch: a failure with no reason given.
    LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    WallTime throttledEndTime{};  // fetches fail at once until then
    WallTime fetchTime{};         // when the last successful fetch ended
};

// The boolean reading of a value. Ignoring case, "1", "true", "t", "yes", "y", "on" are true and
// "0", "false", "f", "no", "n", "off" and "" are false; anything else has none.
std::optional<bool> parseConfigBoolean(std::string_view text);

enum class ValueSource { Static, Default, Remote };

struct ConfigValue {
    std::string text;  // "" when the key has no value
    ValueSource source = ValueSource::Static;
    std::optional<bool> toBoolean() const { return parseConfigBoolean(text); }
};

class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    // Tells whether the service can be used; `done` runs on the main thread.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    // The name of the app instance the service runs under.
    virtual std::string appInstanceName() const = 0;
    // Values read for keys with no active remote value; `done` runs on the main thread.
    virtual void setDefaults(std::map<std::string, std::string> defaults, std::function<void()> done) = 0;
    // Asks the server for its values, unless the last successful fetch is younger than
    // `cacheExpirationSeconds` (0: always ask). Returns at once; `done` runs on the main thread
    // with the task's outcome, and info() then tells the details. Each call is a fetch of its own.
    virtual void fetch(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) = 0;
    // Makes the last fetched values the active ones; `done(true)` when that changed them.
    virtual void activate(std::function<void(bool changed)> done) = 0;
    // While a fetch is on its way the status is Pending.
    virtual FetchInfo info() const = 0;
    // The active remote value, else the default, else the empty value.
    virtual ConfigValue getValue(std::string_view key) const = 0;
    // Called by the world at the end of every frame, on the main thread, with its real time.
    virtual void pump(double /*realtime*/) {}
};

// What one trip to the server brought back.
struct RemoteDownload {
    enum class Kind { Values, Throttled, Error } kind = Kind::Error;
    std::map<std::string, std::string> values;
    double retryAfterSeconds = 0.0;
    std::string detail;  // what went wrong, for the log
};

struct RemoteConfigSettings;
// One trip to an http:// or https:// server, on the calling thread; never throws.
using HttpTransport = std::function<RemoteDownload(const RemoteConfigSettings&)>;

struct RemoteConfigSettings {
    // A file path, or an http:// or https:// address. Empty: no server, so no fetch succeeds and
    // every switch reads false.
    std::string server;
    double timeoutSeconds = 5.0;      // the longest one fetch may take (connect, and read)
    double latencySeconds = 0.25;     // completions come no sooner than this, in world real time
    // Deliver each completion exactly at its latency mark, waiting for a fetch still on its way at
    // that moment (at most the timeout): a run on a virtual clock then repeats exactly.
    bool lockstep = false;
    double throttleSeconds = 60.0;    // how long a "429" answer without Retry-After throttles
    std::size_t maxDocumentBytes = 1u << 20;  // a larger document is refused
    // How an http:// or https:// server is reached; without one such a server cannot be reached.
    HttpTransport http;
};

// The service: the settings' file or address plays the server (an address through `http`).
class LocalRemoteConfig final : public RemoteConfigService {
public:
    LocalRemoteConfig(RemoteConfigSettings settings, Poster post, WallClockFn now = systemNow);
    // Never waits: a fetch still on its way ends on its own thread, bounded by the timeout.
    ~LocalRemoteConfig() override;
    LocalRemoteConfig(const LocalRemoteConfig&) = delete;
    LocalRemoteConfig& operator=(const LocalRemoteConfig&) = delete;

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    std::string appInstanceName() const override { return "[DEFAULT]"; }
    void setDefaults(std::map<std::string, std::string> defaults, std::function<void()> done) override;
    void fetch(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) override;
    void activate(std::function<void(bool changed)> done) override;
    FetchInfo info() const override;
    ConfigValue getValue(std::string_view key) const override;
    void pump(double realtime) override;

    const RemoteConfigSettings& settings() const { return settings_; }

    using Download = RemoteDownload;
    // One trip to the server, on the calling thread; never throws.
    static Download download(const RemoteConfigSettings& settings);
    // Reads a document: a JSON object whose values are strings, booleans or numbers.
    static Download parseDocument(std::string_view text);

private:
    struct InFlight {
        std::uint64_t id = 0;
        double due = 0.0;
        std::function<void(TaskOutcome)> done;
        std::future<Download> result;        // empty when the answer was known at once
        std::optional<Download> known;
        bool cached = false;                  // served from the last successful fetch
    };
    void finish(InFlight& f, Download d);

    RemoteConfigSettings settings_;
    Poster post_;
    WallClockFn now_;
    double realtime_ = 0.0;
    std::uint64_t nextId_ = 1;
    std::deque<InFlight> inFlight_;
    FetchInfo info_;
    bool everSucceeded_ = false;
    std::map<std::string, std::string, std::less<>> fetched_;
    bool fetchedActive_ = true;
    std::map<std::string, std::string, std::less<>> active_;
    std::map<std::string, std::string, std::less<>> defaults_;
};

// Holds the world's remote configuration and pumps it at the end of every frame.
using RemoteConfigSystem = ServiceSlot<RemoteConfigService>;

// The world's remote configuration: one without a server until another is installed.
RemoteConfigService& remoteConfig(World& world);

}  // namespace engine
