#pragma once
// The data files of one folder of the global asset catalogue ("<folder><name>.json"), each parsed
// on first use and shared read-only afterwards.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/core/assets.h"
#include "engine/sim/json_reader.h"

namespace engine {

template <class T>
class AssetCache {
public:
    using Parse = std::shared_ptr<const T> (*)(std::string_view text, std::string_view source);
    AssetCache(std::string_view folder, Parse parse) : folder_(folder), parse_(parse) {}

    // Throws AssetError when the file is missing or broken (and caches nothing then).
    std::shared_ptr<const T> load(std::string_view name) {
        std::lock_guard lock(mutex_);
        if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
        const std::string path = fmt::format("{}{}{}", folder_, name, kExtension);
        const std::optional<std::string_view> text = AssetCatalog::global().find(path);
        if (!text) throw AssetError(path, 0, "no such file in the asset catalogue");
        auto parsed = parse_(*text, path);
        loaded_.emplace(std::string(name), parsed);
        return parsed;
    }

    // Forgets every parsed file; their holders keep theirs.
    void clear() {
        std::lock_guard lock(mutex_);
        loaded_.clear();
    }

    // The names load() takes for every file of the folder in `catalog`, sorted.
    std::vector<std::string> names(const AssetCatalog& catalog) const {
        std::vector<std::string> out;
        for (const std::string& path : catalog.paths(folder_))
            if (path.ends_with(kExtension))
                out.push_back(path.substr(folder_.size(), path.size() - folder_.size() - kExtension.size()));
        return out;
    }

private:
    static constexpr std::string_view kExtension = ".json";
    std::string folder_;
    Parse parse_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const T>, std::less<>> loaded_;
};

}  // namespace engine
