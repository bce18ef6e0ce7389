/*
 * Gets key and value switches from a file or an HTTP server, holds them aside until they are
 * activated, and answers reads from the activated set first, then from the defaults. fetch()
 * queues an entry whose answer is either known at once or comes from a detached thread; pump()
 * completes entries from the front of the queue, and finish() records the result. activate() then
 * copies the fetched values to where getValue() looks. The state has no lock, so calls belong on
 * one thread; the worker thread touches just its own copy of the settings and a promise. Callbacks
 * are handed to post_, not called directly.
 */
#include "engine/platform/remote_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/outside.h"

namespace engine {

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only when the status holds a number outside the enumerators, which a cast can
    // produce.
    return "UnavailableOther";
}

const char* taskOutcomeName(TaskOutcome outcome) {
    switch (outcome) {
        case TaskOutcome::Completed: return "completed";
        case TaskOutcome::Faulted: return "faulted";
        case TaskOutcome::Cancelled: return "cancelled";
    }
    return "faulted";
}

// The text is lowered and must then match a whole word: "Yes" becomes "yes" and reads true, while
// " yes" has no reading because blanks are not trimmed.
std::optional<bool> parseConfigBoolean(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 6> yes{"1", "true", "t", "yes", "y", "on"};
    static constexpr std::array<std::string_view, 7> no{"", "0", "false", "f", "no", "n", "off"};
    if (std::find(yes.begin(), yes.end(), lower) != yes.end()) return true;
    if (std::find(no.begin(), no.end(), lower) != no.end()) return false;
    return std::nullopt;
}

// ---------------------------------------------------------------- the server

namespace {

enum class ServerKind { None, File, Http, Invalid };

// Looks at the text alone and opens nothing, so a File may turn out not to exist and an Http host
// not to answer.
ServerKind classify(const std::string& given) {
    if (given.empty()) return ServerKind::None;
    const std::string server = withLowerCaseScheme(given);
    if (server.rfind("http://", 0) == 0 || server.rfind("https://", 0) == 0) {
        const auto hostStart = server.find("://") + 3;
        const auto hostEnd = server.find_first_of("/?#", hostStart);
        const std::string host = server.substr(hostStart, hostEnd == std::string::npos ? hostEnd : hostEnd - hostStart);
        // Blanks and control characters are refused anywhere in the address, since its host and
        // path are later written into the request text, where a line break would end a header.
        const bool clean = std::none_of(server.begin(), server.end(),
                                        [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
        return !host.empty() && clean ? ServerKind::Http : ServerKind::Invalid;
    }
    // Any other scheme is a mistake, not a file name.
    const auto scheme = server.find("://");
    if (scheme != std::string::npos && scheme > 0 &&
        std::all_of(server.begin(), server.begin() + static_cast<long>(scheme),
                    [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return ServerKind::Invalid;
    return ServerKind::File;
}

using Download = LocalRemoteConfig::Download;

Download failure(std::string detail) {
    Download d;
    d.kind = Download::Kind::Error;
    d.detail = std::move(detail);
    return d;
}

Download fromFile(const RemoteConfigSettings& s) {
    std::string error;
    const std::optional<std::string> text = readRegularFile(s.server, s.maxDocumentBytes, error);
    // The error from readRegularFile is worded to follow "it", so the sentence has to end this
    // way.
    if (!text) return failure(fmt::format("cannot read the file \"{}\": it {}", s.server, error));
    return LocalRemoteConfig::parseDocument(*text);
}

}  // namespace

Download LocalRemoteConfig::parseDocument(std::string_view text) {
    // The last argument turns exceptions off: a syntax error gives a discarded value, tested on
    // the next line, instead of a throw.
    const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return failure("the document is not valid JSON");
    if (!doc.is_object()) return failure("the document is not a JSON object of key and value");
    Download d;
    d.kind = Download::Kind::Values;
    for (const auto& [key, value] : doc.items()) {
        // Each accepted type is stored as text: true becomes "true", which parseConfigBoolean
        // reads back, and the number 10 becomes "10". One null, array or nested object refuses the
        // whole document, so a partial set of values is not returned.
        if (value.is_string())
            d.values[key] = value.get<std::string>();
        else if (value.is_boolean())
            d.values[key] = value.get<bool>() ? "true" : "false";
        else if (value.is_number())
            d.values[key] = value.dump();
        else
            return failure(fmt::format("the value of \"{}\" is not a string, boolean or number", key));
    }
    return d;
}

// Turns a std::exception from any branch into an Error result. This matters on the detached thread
// in fetch(), where an escaping exception would end the program.
Download LocalRemoteConfig::download(const RemoteConfigSettings& settings) {
    try {
        switch (classify(settings.server)) {
            case ServerKind::None: return failure("no server is set");
            case ServerKind::Invalid: return failure(fmt::format("\"{}\" is neither a file nor an http address", settings.server));
            case ServerKind::File: return fromFile(settings);
            case ServerKind::Http:
                if (!settings.http) return failure(fmt::format("{} cannot be reached: this build has no HTTP", settings.server));
                return settings.http(settings);
        }
    } catch (const std::exception& e) {
        return failure(e.what());
    }
    return failure("unknown server kind");
}

// ---------------------------------------------------------------- the service

LocalRemoteConfig::LocalRemoteConfig(RemoteConfigSettings settings, Poster post, WallClockFn now)
    : settings_(std::move(settings)), post_(std::move(post)), now_(now ? std::move(now) : WallClockFn(systemNow)) {}

// A fetch still on its way is left to finish on its own thread: leaving never waits for a server.
LocalRemoteConfig::~LocalRemoteConfig() = default;

void LocalRemoteConfig::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    DependencyStatus status = DependencyStatus::Available;
    // Checks the form of the address and contacts nothing. An empty server also counts as
    // Available; it is the fetch that then fails.
    if (classify(settings_.server) == ServerKind::Invalid) {
        Debug::logWarning(fmt::format("Remote configuration: \"{}\" is neither a file nor an http address",
                                      loggable(settings_.server)));
        status = DependencyStatus::UnavailableInvalid;
    }
    post_([done = std::move(done), status] {
        if (done) done(status);
    });
}

void LocalRemoteConfig::setDefaults(std::map<std::string, std::string> defaults, std::function<void()> done) {
    // Replaces the whole set: keys given in an earlier call and absent from this one lose their
    // default.
    defaults_.clear();
    // Entries go over one by one because defaults_ has another comparator type than the parameter,
    // so the map cannot be moved as a whole. The keys are copied and the values moved.
    for (auto& [k, v] : defaults) defaults_.emplace(k, std::move(v));
    post_([done = std::move(done)] {
        if (done) done();
    });
}

void LocalRemoteConfig::fetch(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) {
    InFlight f;
    f.id = nextId_++;
    // realtime_ is the time of the latest pump(), 0 before the first one. With realtime_ 10.0 and
    // a latency of 0.25 the entry is due at 10.25; a negative latency counts as 0.
    f.due = realtime_ + std::max(0.0, settings_.latencySeconds);
    f.done = std::move(done);
    const WallTime now = now_();
    const auto age = std::chrono::duration<double>(now - info_.fetchTime).count();
    // Throttling is tested before the cache, so until throttledEndTime a fetch is refused even if
    // the last values are still young enough to serve.
    if (now < info_.throttledEndTime) {
        Download d;
        d.kind = Download::Kind::Throttled;
        d.retryAfterSeconds = std::chrono::duration<double>(info_.throttledEndTime - now).count();
        d.detail = fmt::format("still throttled until {}", formatWallTime(info_.throttledEndTime));
        // With an expiration of 3600 and an age of 120 seconds no trip is made. A negative age,
        // after the wall clock was set back, counts as expired, and everSucceeded_ keeps the zero
        // fetchTime of a new service from being taken for a real one.
        f.known = std::move(d);
    } else if (everSucceeded_ && cacheExpirationSeconds > 0.0 && age >= 0.0 && age < cacheExpirationSeconds) {
        f.cached = true;
    } else if (const ServerKind kind = classify(settings_.server); kind == ServerKind::None || kind == ServerKind::Invalid) {
        f.known = download(settings_);  // nothing to ask: the answer is known at once
    } else {
        std::promise<Download> answer;
        f.result = answer.get_future();
        // The thread owns copies of the settings and the promise and does not capture this, so the
        // service may be destroyed while it runs. A future from a promise, unlike one from
        // std::async, does not block when destroyed.
        std::thread([settings = settings_, answer = std::move(answer)]() mutable {
            answer.set_value(download(settings));
        }).detach();
    }
    inFlight_.push_back(std::move(f));
}

void LocalRemoteConfig::pump(double realtime) {
    realtime_ = realtime;
    // Completions keep the order of their fetches.
    while (!inFlight_.empty()) {
        // Only the front is examined: an entry that is not due or not ready holds back those
        // behind it, even if their answers have arrived. Several entries can complete in one call.
        InFlight& f = inFlight_.front();
        if (realtime_ + kTimeSlack < f.due) break;
        if (f.result.valid()) {
            // In lockstep the readiness test is skipped, and the get() below blocks until the
            // thread has delivered.
            if (!settings_.lockstep && f.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) break;
            f.known = f.result.get();
        }
        // The entry is moved out first because pop_front() destroys what f refers to.
        InFlight done = std::move(f);
        inFlight_.pop_front();
        // A cached completion leaves info_ and fetched_ as they were; fetchTime does not move, so
        // repeated cached fetches do not prolong the cache.
        if (done.cached) {
            post_([cb = std::move(done.done)] {
                if (cb) cb(TaskOutcome::Completed);
            });
            continue;
        }
        // known is set at this point: an entry that is not cached got it either in fetch() or from
        // the future above.
        finish(done, std::move(*done.known));
    }
}

void LocalRemoteConfig::finish(InFlight& f, Download d) {
    TaskOutcome outcome = TaskOutcome::Faulted;
    switch (d.kind) {
        case Download::Kind::Values:
            outcome = TaskOutcome::Completed;
            info_.lastFetchStatus = LastFetchStatus::Success;
            info_.lastFetchFailureReason = FetchFailureReason::None;
            info_.fetchTime = now_();
            everSucceeded_ = true;
            // The new document replaces the old one entirely, so a key the server dropped
            // disappears after the next activation. A failed fetch leaves fetched_ and fetchTime
            // alone.
            fetched_.clear();
            for (auto& [k, v] : d.values) fetched_.emplace(k, std::move(v));
            // Reads go on using active_ until activate() is called.
            fetchedActive_ = false;
            Debug::log(fmt::format("Remote configuration: fetched {} values from {}", fetched_.size(), loggable(settings_.server)));
            break;
        case Download::Kind::Throttled:
            info_.lastFetchStatus = LastFetchStatus::Failure;
            info_.lastFetchFailureReason = FetchFailureReason::Throttled;
            // A throttle still running keeps its end, so a fetch refused by fetch() itself does
            // not push that end further away.
            if (!(now_() < info_.throttledEndTime))
                info_.throttledEndTime =
                    now_() + std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(d.retryAfterSeconds));
            Debug::logWarning(fmt::format("Remote configuration: fetch throttled: {}", loggable(d.detail)));
            break;
        case Download::Kind::Error:
            info_.lastFetchStatus = LastFetchStatus::Failure;
            info_.lastFetchFailureReason = FetchFailureReason::Error;
            Debug::logWarning(fmt::format("Remote configuration: fetch failed: {}", loggable(d.detail)));
            break;
    }
    post_([cb = std::move(f.done), outcome] {
        if (cb) cb(outcome);
    });
}

void LocalRemoteConfig::activate(std::function<void(bool changed)> done) {
    // Compares no values: a fetch that brought the same content again still reports true once, and
    // a second activate() without a new fetch reports false.
    const bool changed = !fetchedActive_;
    if (changed) {
        active_ = fetched_;
        fetchedActive_ = true;
    }
    post_([done = std::move(done), changed] {
        if (done) done(changed);
    });
}

FetchInfo LocalRemoteConfig::info() const {
    // Pending is set on the copy, so info_ keeps the last real outcome while further fetches are
    // queued.
    FetchInfo i = info_;
    if (!inFlight_.empty()) i.lastFetchStatus = LastFetchStatus::Pending;
    return i;
}

ConfigValue LocalRemoteConfig::getValue(std::string_view key) const {
    // The maps use std::less<>, which lets find() take the string_view without building a
    // std::string.
    if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::Remote};
    if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, ValueSource::Default};
    return {};
}

// ---------------------------------------------------------------- the world's service

RemoteConfigService& remoteConfig(World& world) {
    // Default settings have an empty server, so each fetch here ends Faulted with "no server is
    // set" and reads fall to the defaults.
    return serviceOf<RemoteConfigService>(
        world, [&world] { return std::make_shared<LocalRemoteConfig>(RemoteConfigSettings{}, mainThreadPoster(world)); });
}

}  // namespace engine
