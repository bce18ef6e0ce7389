#pragma once
// The remote configuration's way to an http:// or https:// server.
#include <cstddef>

#include "engine/platform/remote_config.h"

namespace engine {

// The most header bytes an answer may carry.
inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

// One GET of the settings' server. One deadline, the timeout, bounds the whole request (connect,
// headers and body: a server sending a byte at a time is cut off there); at most kMaxHeaderBytes of
// headers and maxDocumentBytes of document; a "429" answer read as throttling (its Retry-After
// honoured); redirects are not followed. Never throws. (The name lookup itself is the system's.)
RemoteDownload httpDownload(const RemoteConfigSettings& settings);

}  // namespace engine
