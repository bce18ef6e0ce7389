// The remote configuration's document and the ad network's tuning: any bytes are values or an
// error with a reason, never an exception or a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/services.h"
#include "engine/platform/remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto d = engine::LocalRemoteConfig::parseDocument(text);
    if (d.kind == engine::RemoteDownload::Kind::Error && d.detail.empty()) std::abort();
    if (d.kind == engine::RemoteDownload::Kind::Values && !d.detail.empty()) std::abort();
    app::AdNetworkTuning tuning;
    const std::string problem = app::parseAdNetworkTuning(text, tuning);
    if (!problem.empty() && !tuning.empty()) std::abort();
    for (const auto& [format, t] : tuning)
        if ((t.fill && (*t.fill < 0.0 || *t.fill > 1.0)) || (t.loadSeconds && (*t.loadSeconds < 0.0 || *t.loadSeconds > 3600.0)))
            std::abort();
    return 0;
}
