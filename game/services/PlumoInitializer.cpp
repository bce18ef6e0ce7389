/*
 * Brings remote configuration up and fetches its values, with each answer arriving in a callback.
 * start asks for a dependency check, and the answer moves state_ from NotVerified to Ready or
 * Unusable. FetchDataAsync, which the operation table also exposes by name, sends a fetch whose
 * outcome reaches FetchComplete; that method then reads the service's own fetch record and, on
 * success, activates the values. Each callback holds a Ref to the component and tests it first,
 * since the component can be gone by the time the answer comes.
 */
#include "game/services/PlumoInitializer.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

engine::WorldLocal<engine::Ref<PlumoInitializer>> PlumoInitializer::instance;

const engine::OpTable& PlumoInitializer::operations() const {
    static const engine::OpTable table{engine::op("FetchDataAsync", &PlumoInitializer::FetchDataAsync)};
    return table;
}

void PlumoInitializer::awake() {
    world().dontDestroyOnLoad(&gameObject());
    // A later initializer leaves the recorded one in place for as long as that reference still
    // tests true.
    if (!instance) instance = this;
}

void PlumoInitializer::start() {
    engine::remoteConfig(world()).checkAndFixDependencies(
        [self = engine::Ref<PlumoInitializer>(this)](engine::DependencyStatus status) {
            if (!self) return;
            // Any status but Available ends the start-up here, so the defaults are not set and
            // state_ stays Unusable.
            if (status != engine::DependencyStatus::Available) {
                engine::Debug::logError(fmt::format("Could not resolve all remote configuration dependencies: {}",
                                                    engine::dependencyStatusName(status)));
                self->state_ = ServiceState::Unusable;
                return;
            }
            engine::RemoteConfigService& service = engine::remoteConfig(self->world());
            engine::Debug::log(fmt::format("Remote configuration is available (app {})", service.appInstanceName()));
            // The defaults are empty, so a key gets its value from the remote side or has none.
            // Ready follows at once; nothing here waits for a result of this call.
            service.setDefaults({}, {});
            self->state_ = ServiceState::Ready;
        });
}

void PlumoInitializer::FetchDataAsync() {
    engine::Debug::log("Fetching data...");
    engine::remoteConfig(world()).fetch(0.0, [self = engine::Ref<PlumoInitializer>(this)](engine::TaskOutcome outcome) {
        if (self) self->FetchComplete(outcome);
    });
}

void PlumoInitializer::FetchComplete(engine::TaskOutcome outcome) {
    // This switch only logs. A cancelled or faulted fetch goes on to the status check below as
    // well, so the transcript gets its line from what the service recorded.
    switch (outcome) {
        case engine::TaskOutcome::Cancelled: engine::Debug::log("Fetch canceled."); break;
        case engine::TaskOutcome::Faulted: engine::Debug::log("Fetch encountered an error."); break;
        case engine::TaskOutcome::Completed: engine::Debug::log("Fetch completed successfully!"); break;
    }
    engine::RemoteConfigService& service = engine::remoteConfig(world());
    const engine::FetchInfo info = service.info();
    switch (info.lastFetchStatus) {
        case engine::LastFetchStatus::Success:
            service.activate([self = engine::Ref<PlumoInitializer>(this)](bool) {
                if (!self) return;
                // Read again instead of reusing `info`, so the logged time is the one the service
                // holds once activation has called back.
                const engine::FetchInfo now = engine::remoteConfig(self->world()).info();
                engine::Debug::log(fmt::format("Remote data loaded and ready (last fetch time {}).",
                                               engine::formatWallTime(now.fetchTime)));
                self->world().transcript("remote config: fetch done, values active");
            });
            break;
        case engine::LastFetchStatus::Failure:
            // Throttling is the one reason that carries an end time, so it alone reports when the
            // block ends.
            switch (info.lastFetchFailureReason) {
                case engine::FetchFailureReason::Throttled:
                    engine::Debug::log("Fetch throttled until " + engine::formatWallTime(info.throttledEndTime));
                    world().transcript("remote config: fetch failed, throttled until " +
                                       engine::formatWallTime(info.throttledEndTime));
                    break;
                case engine::FetchFailureReason::Error:
                    engine::Debug::log("Fetch failed for unknown reason");
                    world().transcript("remote config: fetch failed");
                    break;
                case engine::FetchFailureReason::None: world().transcript("remote config: fetch ended without a result"); break;
            }
            break;
        case engine::LastFetchStatus::Pending:
            engine::Debug::log("Latest Fetch call still pending.");
            world().transcript("remote config: fetch still pending");
            break;
    }
}

}  // namespace game
