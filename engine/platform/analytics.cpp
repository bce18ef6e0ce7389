/*
 * Funnels the ways of logging an event into one AnalyticsEvent passed to the virtual record, so a
 * back end has a single method to implement. The logEvent overloads mark events as the service's
 * and customEvent marks them as the engine's. A world without a back end gets one that drops
 * events after a single warning.
 */
#include "engine/platform/analytics.h"

#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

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
    // A std::map iterates in key order, so the parameters arrive sorted by name, whereas the
    // logEvent list keeps the caller's order.
    for (const auto& [k, v] : data) e.parameters.push_back({k, v});
    record(e);
}

// ---------------------------------------------------------------- the world's holder

namespace {
class DroppingAnalytics final : public AnalyticsService {
public:
    void record(const AnalyticsEvent& event) override {
        // The flag belongs to this object, so the warning names the first event dropped and later
        // ones pass silently.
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
    return serviceOf<AnalyticsService>(world, [] { return std::make_shared<DroppingAnalytics>(); });
}

}  // namespace engine
