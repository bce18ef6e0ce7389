#pragma once
// Read-only data files (animation controllers, ad ids, ...) by their path relative to the game's
// asset folder, e.g. "animation/Combo1.json". The game fills the catalogue from the files built
// into the program; tests may add their own.
#include <map>
#include <optional>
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
    // The same for text the program holds for as long as it runs (the files built into it): the
    // catalogue keeps a view of it instead of a copy.
    void addBuiltIn(std::string path, std::string_view text);
    void remove(std::string_view path);
    // Empty when there is no such file. The view holds while the file stays in the catalogue.
    std::optional<std::string_view> find(std::string_view path) const;
    // Every path that starts with `prefix`, sorted.
    std::vector<std::string> paths(std::string_view prefix = {}) const;

private:
    struct File {
        std::string owned;      // the text, unless it is built in
        std::string_view text;  // `owned`, or the built-in text
    };
    std::map<std::string, File, std::less<>> files_;
};

}  // namespace engine
