/*
 * Turns a remote value into a plain yes or no: the value's own boolean reading if it has one,
 * otherwise false with key and raw text logged.
 */
#include "game/services/RemoteSwitches.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/platform/remote_config.h"

namespace game {

bool readRemoteSwitch(engine::World& world, std::string_view key) {
    const engine::ConfigValue value = engine::remoteConfig(world).getValue(key);
    if (auto reading = value.toBoolean()) return *reading;
    engine::Debug::logWarning(
        fmt::format("Remote switch \"{}\" holds \"{}\", which is neither true nor false; it reads false", key, value.text));
    return false;
}

}  // namespace game
