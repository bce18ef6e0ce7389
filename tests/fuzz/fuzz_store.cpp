// The preference store: the input is either a file put where the store lives (it must open, as a
// store or moved aside, and take writes) or keys and values to save (they must read back the same
// after reopening).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/services/sqlite_prefs.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path dir = fs::temp_directory_path() / ("wrestle-fuzz-store-" + std::to_string(::getpid()));
    return dir;
}

void fresh() {
    std::error_code ec;
    fs::remove_all(folder(), ec);
    fs::create_directories(folder());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    engine::LogCapture quiet;
    fresh();
    const fs::path file = engine::prefsFileIn(folder());
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        std::ofstream(file, std::ios::binary).write(rest.data(), static_cast<std::streamsize>(rest.size()));
        {
            engine::SqlitePrefs store(file);
            if (!store.durable()) std::abort();
            store.setInt("volume", 3);
        }
        engine::SqlitePrefs again(file);
        if (!again.durable() || again.getInt("volume") != 3) std::abort();
        return 0;
    }
    // Records of "key \x1f value \x1e"; a value starting with '#' and digits is an integer.
    std::map<std::string, engine::PrefValue> expected;
    {
        engine::SqlitePrefs store(file);
        std::size_t at = 0;
        while (at < rest.size()) {
            auto end = rest.find('\x1e', at);
            if (end == std::string_view::npos) end = rest.size();
            const std::string_view record = rest.substr(at, end - at);
            at = end + 1;
            const auto split = record.find('\x1f');
            const std::string key(record.substr(0, split));
            const std::string value(split == std::string_view::npos ? std::string_view() : record.substr(split + 1));
            if (!value.empty() && value[0] == '#') {
                const int n = static_cast<int>(std::strtol(value.c_str() + 1, nullptr, 10));
                store.setInt(key, n);
                expected[key] = n;
            } else {
                store.setString(key, value);
                expected[key] = value;
            }
        }
        if (store.all() != expected) std::abort();
    }
    engine::SqlitePrefs reopened(file);
    if (reopened.all() != expected) std::abort();
    return 0;
}
