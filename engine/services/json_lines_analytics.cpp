/*
 * Writes each analytics event as one compact JSON object on its own line, appended to a single
 * file. Nothing is opened until the first event; the stream then stays open and is reopened only
 * after it has failed.
 */
#include "engine/services/json_lines_analytics.h"

#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

// ---------------------------------------------------------------- JSON lines

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, WallClockFn now)
    : path_(std::move(file)), now_(now ? std::move(now) : WallClockFn(systemNow)) {}

void JsonLinesAnalytics::record(const AnalyticsEvent& event) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& p : event.parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    const nlohmann::json line{{"time", isoWallTime(now_())},
                              {"backend", analyticsBackEndName(event.backEnd)},
                              {"name", event.name},
                              {"parameters", std::move(params)}};
    // This covers both the first event and recovery after a failed write. The order matters:
    // closing a stream that isn't open sets its fail bit, so clear() follows close().
    if (!out_.is_open() || !out_) {
        out_.close();
        out_.clear();
        std::error_code ec;
        if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
        out_.open(path_, std::ios::out | std::ios::app);
    }
    // The replace handler substitutes invalid UTF-8 where dump would otherwise throw, and the
    // flush makes a write error show in the check below.
    if (out_) out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
    if (!out_ && !failureLogged_) {
        failureLogged_ = true;
        Debug::logError(fmt::format("Analytics: cannot write events to {}; the game goes on without them",
                                    path_.string()));
    }
}

std::filesystem::path analyticsFileIn(const std::filesystem::path& dataDir) { return dataDir / "analytics.jsonl"; }

}  // namespace engine
