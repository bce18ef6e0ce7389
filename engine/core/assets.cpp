/*
 * Keeps asset texts in a map sorted by path, each entry either owning its text or viewing text
 * that outlives it. Lookups return views, not copies.
 */
#include "engine/core/assets.h"

namespace engine {

AssetCatalog& AssetCatalog::global() {
    static AssetCatalog catalog;
    return catalog;
}

void AssetCatalog::add(std::string path, std::string text) {
    File& file = files_[std::move(path)];
    file.owned = std::move(text);
    // Set after the move, since the view must point into the entry's own string. Map nodes don't
    // move, so it survives other insertions.
    file.text = file.owned;
}

void AssetCatalog::addBuiltIn(std::string path, std::string_view text) {
    File& file = files_[std::move(path)];
    file.owned = std::string();
    file.text = text;
}

void AssetCatalog::remove(std::string_view path) {
    if (auto it = files_.find(path); it != files_.end()) files_.erase(it);
}

std::optional<std::string_view> AssetCatalog::find(std::string_view path) const {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second.text;
}

std::vector<std::string> AssetCatalog::paths(std::string_view prefix) const {
    std::vector<std::string> out;
    // Paths sharing a prefix are adjacent in the sorted map, so the scan stops at the first
    // mismatch.
    for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix); ++it)
        out.push_back(it->first);
    return out;
}

}  // namespace engine
