#pragma once
// The remote configuration's way to an http:// or https:// server.
#include "engine/platform/remote_config.h"

namespace engine {

// One GET of the settings' server: within the timeout, at most maxDocumentBytes, a "429" answer
// read as throttling (its Retry-After honoured). Never throws.
RemoteDownload httpDownload(const RemoteConfigSettings& settings);

}  // namespace engine
