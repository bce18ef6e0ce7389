/*
 * Turns analytics calls into event records and delivers them to the back end the world holds. The
 * logEvent overloads and customEvent only build an AnalyticsEvent and pass it to the virtual
 * record, which each back end implements. JsonLinesAnalytics appends events to a file, one JSON
 * object per line, and carries on when the file can't be written. analytics(world) returns the
 * installed service, first installing one that drops events if there is none.
 */
#include "engine/analytics.h"

#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace engine {

const char* analyticsBackEndName(AnalyticsBackEnd backEnd) {
    return backEnd == AnalyticsBackEnd::Engine ? "engine" : "service";
}

void AnalyticsService::logEvent(std::string_view name) { record({AnalyticsBackEnd::Service, std::string(name), {}}); }

void AnalyticsService::logEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    record({AnalyticsBackEnd::Service, std::string(name), {{std::string(parameter), std::string(value)}}});
}

void AnalyticsService::logEvent(std::string_view name, std::string_view parameter, std::int64_t value) {
    record({AnalyticsBackEnd::Service, std::string(name), {{std::string(parameter), value}}});
}

void AnalyticsService::logEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    record({AnalyticsBackEnd::Service, std::string(name), std::move(parameters)});
}

void AnalyticsService::customEvent(std::string_view name, const std::map<std::string, AnalyticsValue>& data) {
    AnalyticsEvent e{AnalyticsBackEnd::Engine, std::string(name), {}};
    for (const auto& [k, v] : data) e.parameters.push_back({k, v});
    record(e);
}

// ---------------------------------------------------------------- JSON lines

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, WallClockFn now)
    : path_(std::move(file)), now_(now ? std::move(now) : WallClockFn(systemNow)) {}

void JsonLinesAnalytics::record(const AnalyticsEvent& event) {
    nlohmann::json params = nlohmann::json::object();
    // The visit stores each value under its own JSON type, so an integer stays a number. When two
    // parameters share a name, the later one wins.
    for (const auto& p : event.parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    const nlohmann::json line{{"time", isoWallTime(now_())},
                              {"backend", analyticsBackEndName(event.backEnd)},
                              {"name", event.name},
                              {"parameters", std::move(params)}};
    // Opens the file at the first event and again after a failed write, so recording resumes once
    // the path becomes writable. Closing a stream that isn't open sets its fail bit, hence the
    // clear() before the retry. A directory error is ignored here because the open that follows
    // then fails too.
    if (!out_.is_open() || !out_) {
        out_.close();
        out_.clear();
        std::error_code ec;
        if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
        out_.open(path_, std::ios::out | std::ios::app);
    }
    // An indent of -1 keeps the event on one line. Invalid UTF-8 is replaced, where the default
    // handler would throw. The flush makes a write error visible to the check below.
    if (out_) out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
    if (!out_ && !failureLogged_) {
        failureLogged_ = true;
        Debug::logError(fmt::format("Analytics: cannot write events to {}; the game goes on without them",
                                    path_.string()));
    }
}

std::filesystem::path analyticsFileIn(const std::filesystem::path& dataDir) { return dataDir / "analytics.jsonl"; }

// ---------------------------------------------------------------- the world's holder

namespace {
class DroppingAnalytics final : public AnalyticsService {
public:
    void record(const AnalyticsEvent& event) override {
        if (said_) return;
        said_ = true;
        Debug::logWarning(fmt::format("Analytics: no back end is installed; \"{}\" and later events are dropped",
                                      event.name));
    }

private:
    bool said_ = false;
};
}  // namespace

AnalyticsService& analytics(World& world) {
    auto& holder = world.system<AnalyticsSystem>();
    // The dropping service stays installed, so later calls reach the same object and its warning
    // appears once, not per event.
    if (!holder.installed()) holder.install(std::make_shared<DroppingAnalytics>());
    return *holder.installed();
}

}  // namespace engine
