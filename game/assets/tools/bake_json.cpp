// A tool of the build: reads the game's controllers and pose libraries with the game's own readers,
// so a broken file fails the build with the reader's message, and writes OUT, a C++ source that
// holds each file's parsed document (JsonDocument::bake()) beside the text it came from, and the
// function game::assets::installBakedJson() that hands them to the readers.
//   wrestle-bake-json OUT ASSET_DIR animation/Combo1.json poses/Match.json ...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/sim/animation_asset.h"
#include "engine/sim/json_reader.h"
#include "engine/sim/pose_asset.h"

namespace {

// `bytes` as adjacent string literals: printable characters as they are, the rest (and the quote,
// the backslash and the question mark) as three-digit octal escapes, which never run on.
void writeLiteral(std::ostream& out, std::string_view bytes) {
    std::size_t column = 0;
    out << "    \"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\' && c != '?') {
            out << c;
            ++column;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", u);
            out << escape;
            column += 4;
        }
        if (column >= 120) {
            out << "\"\n    \"";
            column = 0;
        }
    }
    out << "\"";
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return static_cast<bool>(in) || in.eof();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: wrestle-bake-json OUT ASSET_DIR FILE...\n";
        return 2;
    }
    const std::string outPath = argv[1];
    const std::string assetDir = argv[2];
    std::ostringstream body, calls;
    for (int i = 3; i < argc; ++i) {
        const std::string name = argv[i];
        std::string text;
        if (!readFile(assetDir + "/" + name, text)) {
            std::cerr << "wrestle-bake-json: cannot read " << name << '\n';
            return 1;
        }
        try {
            if (name.starts_with("animation/")) engine::AnimatorController::parse(text, name);
            else if (name.starts_with("poses/")) engine::PoseLibrary::parse(text, name);
            else {
                std::cerr << "wrestle-bake-json: " << name << " is neither a controller nor a pose library\n";
                return 1;
            }
        } catch (const engine::AssetError& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        const std::string baked = engine::JsonDocument(text).bake();
        body << "constexpr char kText" << i << "[] =\n";
        writeLiteral(body, text);
        body << ";\nconstexpr char kBaked" << i << "[] =\n";
        writeLiteral(body, baked);
        body << ";\n";
        calls << "    engine::addBakedJson(\"" << name << "\", std::string_view(kText" << i << ", " << text.size()
              << "), std::string_view(kBaked" << i << ", " << baked.size() << "));\n";
    }
    std::ostringstream content;
    content << "// Generated from the game's controllers and pose libraries at build time; do not edit.\n"
               "#include <string_view>\n\n"
               "#include \"engine/sim/json_reader.h\"\n"
               "#include \"game/assets/embedded.h\"\n\n"
               "namespace game::assets {\n\nnamespace {\n\n"
            << body.str() << "\n}  // namespace\n\nvoid installBakedJson() {\n"
            << calls.str() << "}\n\n}  // namespace game::assets\n";
    // Left alone when unchanged, so nothing that includes it is built again.
    std::string old;
    if (readFile(outPath, old) && old == content.str()) return 0;
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << content.str();
    out.close();
    if (!out) {
        std::cerr << "wrestle-bake-json: cannot write " << outPath << '\n';
        return 1;
    }
    return 0;
}
