#include "engine/core/assets.h"

namespace engine {

AssetCatalog& AssetCatalog::global() {
    static AssetCatalog catalog;
    return catalog;
}

void AssetCatalog::add(std::string path, std::string text) { files_[std::move(path)] = std::move(text); }

void AssetCatalog::remove(std::string_view path) {
    if (auto it = files_.find(path); it != files_.end()) files_.erase(it);
}

const std::string* AssetCatalog::find(std::string_view path) const {
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetCatalog::paths(std::string_view prefix) const {
    std::vector<std::string> out;
    for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix); ++it)
        out.push_back(it->first);
    return out;
}

}  // namespace engine
