#pragma once
// The start-up component of remote configuration: checks the service, installs the (empty)
// in-app defaults, and fetches and activates remote values on request. Its object survives scene
// loads; the loading screen and the main menu fetch through `instance`.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world_local.h"
#include "engine/platform/remote_config.h"

namespace game {

class PlumoInitializer : public engine::Component {
public:
    // The first initializer created.
    static engine::WorldLocal<engine::Ref<PlumoInitializer>> instance;

    enum class ServiceState { NotVerified, Ready, Unusable };

    void awake() override;
    void start() override;
    const engine::OpTable& operations() const override;

    // Starts a fetch and returns at once; its outcome is logged on the main thread.
    void FetchDataAsync();

    ServiceState serviceState() const { return state_; }

private:
    void FetchComplete(engine::TaskOutcome outcome);

    ServiceState state_ = ServiceState::NotVerified;
};

}  // namespace game
