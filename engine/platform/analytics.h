#pragma once
// Analytics: named events with parameters, from two back ends — the analytics service that comes
// with remote configuration, and the engine's own custom events (a name and a map of values).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/service.h"
#include "engine/core/world.h"

namespace engine {

using AnalyticsValue = std::variant<std::string, std::int64_t, double>;

struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
};

enum class AnalyticsBackEnd { Service, Engine };
// "service" or "engine", as the event files name them.
const char* analyticsBackEndName(AnalyticsBackEnd backEnd);

struct AnalyticsEvent {
    AnalyticsBackEnd backEnd = AnalyticsBackEnd::Service;
    std::string name;
    std::vector<AnalyticsParameter> parameters;  // in the order given
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void record(const AnalyticsEvent& event) = 0;

    // The analytics service's events: none, one string, one integer or a list of parameters.
    void logEvent(std::string_view name);
    void logEvent(std::string_view name, std::string_view parameter, std::string_view value);
    void logEvent(std::string_view name, std::string_view parameter, std::int64_t value);
    void logEvent(std::string_view name, std::vector<AnalyticsParameter> parameters);
    // The engine's custom events.
    void customEvent(std::string_view name, const std::map<std::string, AnalyticsValue>& data);
};

// Holds the world's analytics back end.
using AnalyticsSystem = ServiceSlot<AnalyticsService>;

// The world's analytics. Until a back end is installed events are dropped (logged once).
AnalyticsService& analytics(World& world);

}  // namespace engine
