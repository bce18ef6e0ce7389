#pragma once
// The shared half of the readers of the game's JSON data files: the text parsed, the line of each
// of its values known, and a check for every shape a value may need, each failing with an
// AssetError that names the file and the line of the offending value.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

// A data file that cannot be used. what() reads "<source>:<line>: <problem>" (just
// "<source>: <problem>" when no line applies).
class AssetError : public std::runtime_error {
public:
    AssetError(std::string source, int line, const std::string& problem);
    const std::string& source() const { return source_; }
    int line() const { return line_; }  // 0 when no line applies
    const std::string& problem() const { return problem_; }

private:
    std::string source_;
    int line_;
    std::string problem_;
};

// Reads one document; a reader of a kind of file derives from it. Values are found by their JSON
// pointers ("" for the document, "/clips/2/name" further in), which name the line in errors.
class JsonReader {
protected:
    using json = nlohmann::json;

    JsonReader(std::string_view text, std::string_view source);
    ~JsonReader();
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // The document. Fails on a syntax error, at its line.
    json parseDocument();
    [[noreturn]] void fail(const std::string& pointer, const std::string& problem) const;

    // The pointer one step further in: to a member, or to an element.
    static std::string child(const std::string& pointer, std::string_view key);
    static std::string child(const std::string& pointer, std::size_t index);
    static const char* jsonTypeName(const json& j);

    void requireObject(const json& j, const std::string& p, const std::string& what) const;
    // Fails on a member not in `allowed`; a member whose name starts with "_" is a note and passes.
    void checkFields(const json& obj, const std::string& p, const std::string& what,
                     std::initializer_list<std::string_view> allowed) const;
    // Null when absent (or null); fails when present with another type.
    const json* optionalField(const json& obj, const std::string& p, const char* key, json::value_t type,
                              const std::string& what) const;
    const json& requireField(const json& obj, const std::string& p, const char* key, json::value_t type,
                             const std::string& what) const;
    std::string requireString(const json& obj, const std::string& p, const char* key, const std::string& what) const;
    float number(const json& j, const std::string& p, const std::string& what) const;
    float requireNumber(const json& obj, const std::string& p, const char* key, const std::string& what) const;
    float optionalNumber(const json& obj, const std::string& p, const char* key, float fallback,
                         const std::string& what) const;
    bool optionalBool(const json& obj, const std::string& p, const char* key, bool fallback,
                      const std::string& what) const;
    int integer(const json& j, const std::string& p, const std::string& what) const;
    vec3 vector3(const json& j, const std::string& p, const std::string& what) const;

    // Calls f(element, its pointer, its index) for each element of the array `key`.
    template <class F>
    void forEach(const json& obj, const std::string& p, const char* key, bool required, const std::string& what,
                 F&& f) const {
        const json* list = required ? &requireField(obj, p, key, json::value_t::array, what)
                                    : optionalField(obj, p, key, json::value_t::array, what);
        if (!list) return;
        const std::string lp = child(p, key);
        for (std::size_t i = 0; i < list->size(); ++i) f((*list)[i], child(lp, i), i);
    }

    std::string_view text_;
    std::string source_;

private:
    static const char* typeWord(json::value_t type);
    static bool hasType(const json& j, json::value_t type);

    // Where each value of the parsed document stands, made only when a problem is to be named.
    class LineIndex;
    mutable std::unique_ptr<LineIndex> lines_;
    bool parsed_ = false;
};

}  // namespace engine
