#pragma once
// The analytics back end a run of the game writes: every event as one JSON line in a file of the
// data folder.
#include <filesystem>
#include <fstream>

#include "engine/platform/analytics.h"

namespace engine {

// Appends {"time", "backend", "name", "parameters"} lines to a file (its folder is made when
// missing). A write that fails is logged once; play goes on and later events try again.
class JsonLinesAnalytics final : public AnalyticsService {
public:
    explicit JsonLinesAnalytics(std::filesystem::path file, WallClockFn now = systemNow);
    void record(const AnalyticsEvent& event) override;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    WallClockFn now_;
    std::ofstream out_;
    bool failureLogged_ = false;
};

// The events file inside a data folder.
std::filesystem::path analyticsFileIn(const std::filesystem::path& dataDir);

}  // namespace engine
