#pragma once
// Read-only data files (animation controllers, ad ids, ...) by their path relative to the game's
// asset folder, e.g. "animation/Combo1.json". The game fills the catalogue from the files built
// into the program; tests may add their own.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetCatalog {
public:
    // The program's catalogue.
    static AssetCatalog& global();

    // Replaces a file of the same path.
    void add(std::string path, std::string text);
    void remove(std::string_view path);
    // Null when there is no such file.
    const std::string* find(std::string_view path) const;
    // Every path that starts with `prefix`, sorted.
    std::vector<std::string> paths(std::string_view prefix = {}) const;

private:
    std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace engine
