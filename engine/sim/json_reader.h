#pragma once
// The shared half of the readers of the game's JSON data files: the text parsed, the line of each
// of its values known, and a check for every shape a value may need, each failing with an
// AssetError that names the file and the line of the offending value.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// A parsed JSON document's value, read-only. It answers as the JSON library's DOM does for what the
// readers ask: an object's members in the order of their names, the last of a repeated name kept;
// a number is a float when written with a fraction or an exponent (or beyond 64 bits), else an
// unsigned integer when not negative, else an integer.
class JsonValue {
public:
    enum class value_t : unsigned char {
        null, object, array, string, boolean, number_integer, number_unsigned, number_float
    };
    struct Member;

    value_t type() const { return type_; }
    bool is_null() const { return type_ == value_t::null; }
    bool is_object() const { return type_ == value_t::object; }
    bool is_array() const { return type_ == value_t::array; }
    bool is_string() const { return type_ == value_t::string; }
    bool is_boolean() const { return type_ == value_t::boolean; }
    bool is_number() const { return type_ >= value_t::number_integer; }
    bool is_number_integer() const {
        return type_ == value_t::number_integer || type_ == value_t::number_unsigned;
    }
    bool is_number_unsigned() const { return type_ == value_t::number_unsigned; }
    bool is_number_float() const { return type_ == value_t::number_float; }

    // Members of an object or elements of an array; 0 for null, 1 for any other single value.
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // An array's elements (empty for anything else).
    const JsonValue* begin() const;
    const JsonValue* end() const;
    const JsonValue& operator[](std::size_t index) const;

    // An object's member by its name: null when there is none (or this is no object).
    const JsonValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // An object's members, sorted by name (empty for anything else).
    const Member* membersBegin() const;
    const Member* membersEnd() const;
    struct Members {
        const Member* first;
        const Member* last;
        const Member* begin() const { return first; }
        const Member* end() const { return last; }
    };
    Members items() const { return {membersBegin(), membersEnd()}; }

    bool boolean() const { return type_ == value_t::boolean && bool_; }
    std::string_view string() const { return is_string() ? std::string_view(str_, count_) : std::string_view(); }
    double asDouble() const;
    std::int64_t asInt64() const;
    std::uint64_t asUint64() const;

    // The JSON library's names for these reads, so the readers read alike on either.
    template <class T>
    T get() const {
        if constexpr (std::is_same_v<T, std::string>) return std::string(string());
        else if constexpr (std::is_same_v<T, bool>) return boolean();
        else if constexpr (std::is_same_v<T, double>) return asDouble();
        else if constexpr (std::is_same_v<T, std::int64_t>) return asInt64();
        else {
            static_assert(std::is_same_v<T, std::uint64_t>, "no such read of a JSON value");
            return asUint64();
        }
    }

private:
    friend class JsonDocument;
    value_t type_ = value_t::null;
    bool bool_ = false;
    std::uint32_t count_ = 0;  // members, elements or the string's bytes
    union {
        std::int64_t int_;
        std::uint64_t uint_;
        double float_;
        const char* str_;
        const Member* members_;   // an object's
        const JsonValue* values_;  // an array's
        std::size_t first_;        // while being built: where the members or elements start
    };

public:
    JsonValue() : int_(0) {}
};

struct JsonValue::Member {
    std::string_view key;  // empty for an array's element
    JsonValue value;
};

// A whole document, parsed once and owning its values and their text. Fails with the JSON
// library's own exception (parse_error or out_of_range) on text that library rejects; a fast
// parser reads the usual document, and the library itself reads anything the fast one leaves to
// it, so both accept and reject the same texts.
class JsonDocument {
public:
    explicit JsonDocument(std::string_view text);
    ~JsonDocument();
    JsonDocument(JsonDocument&&) = default;
    JsonDocument& operator=(JsonDocument&&) = default;

    const JsonValue& root() const { return root_; }
    // Whether the fast parser read it (false when the JSON library did).
    bool readFast() const { return fast_; }

    // The text read by the JSON library alone, as the fast parser is never asked.
    static JsonDocument readByLibrary(std::string_view text);

    // The document in a compact form of its own, for a build step that parses the game's data
    // files ahead: fromBaked() reads it back as the very document this is, its strings left in
    // `baked` (which must outlive the document). Null for anything bake() did not write whole.
    std::string bake() const;
    static std::unique_ptr<JsonDocument> fromBaked(std::string_view baked);

    class Builder;

private:
    struct ByLibrary {};
    JsonDocument(std::string_view text, ByLibrary);
    JsonDocument() = default;
    void take(Builder& b);

    JsonValue root_;
    std::vector<JsonValue::Member> members_;
    std::vector<JsonValue> values_;
    std::vector<std::unique_ptr<char[]>> text_;
    bool fast_ = false;
};

// The documents of data files baked at build time (JsonDocument::bake()), by the name a reader
// gives its file ("animation/Combo1.json"): a reader of that name whose text is byte for byte
// `text` takes the baked document instead of parsing, and any other text is parsed as ever. Both
// views must stay valid for as long as readers run (the program's own data).
void addBakedJson(std::string_view source, std::string_view text, std::string_view baked);
// The baked document for `source` when `text` is the one it was baked from; null otherwise.
std::unique_ptr<JsonDocument> bakedJson(std::string_view source, std::string_view text);

// Where a value stands in a document: a chain of steps, each on the stack of the reader that took
// it, written out as the value's JSON pointer only when a problem is to be named there. A step
// keeps a reference to the one above it and a view of its member's name: both must outlive it.
class JsonWhere {
public:
    JsonWhere() = default;  // the document itself
    JsonWhere(const JsonWhere& up, std::string_view key) : up_(&up), key_(key), member_(true) {}
    JsonWhere(const JsonWhere& up, std::size_t index) : up_(&up), index_(index) {}

    // The JSON pointer: "" for the document, "/clips/2/name" further in.
    std::string pointer() const;

private:
    const JsonWhere* up_ = nullptr;
    std::string_view key_;
    std::size_t index_ = 0;
    bool member_ = false;
};

// What a value is, for a problem's message ("clip \"jab\"", "the controller"): a text, or a
// recipe for one run only when a message is written. A text is viewed, not copied, and a recipe
// (see JsonWhatOf) is referred to: either must outlive this.
class JsonWhat {
public:
    JsonWhat(const char* text) : text_(text) {}
    JsonWhat(const std::string& text) : text_(text) {}
    std::string str() const { return make_ ? make_(recipe_) : std::string(text_); }

private:
    template <class F>
    friend class JsonWhatOf;
    JsonWhat(std::string (*make)(const void*), const void* recipe) : make_(make), recipe_(recipe) {}
    std::string_view text_;
    std::string (*make_)(const void*) = nullptr;
    const void* recipe_ = nullptr;
};

// A recipe for a JsonWhat, kept where it is made: `const auto what = whatOf([&] { return ...; });`.
template <class F>
class JsonWhatOf {
public:
    explicit JsonWhatOf(F make) : make_(std::move(make)) {}
    JsonWhatOf(const JsonWhatOf&) = delete;
    JsonWhatOf& operator=(const JsonWhatOf&) = delete;
    operator JsonWhat() const { return JsonWhat(&run, this); }
    std::string str() const { return make_(); }

private:
    static std::string run(const void* self) { return static_cast<const JsonWhatOf*>(self)->make_(); }
    F make_;
};

// Reads one document; a reader of a kind of file derives from it. Values are found by their JSON
// pointers ("" for the document, "/clips/2/name" further in), which name the line in errors.
class JsonReader {
protected:
    using json = JsonValue;
    using Where = JsonWhere;
    using What = JsonWhat;
    template <class F>
    static JsonWhatOf<F> whatOf(F make) {
        return JsonWhatOf<F>(std::move(make));
    }

    JsonReader(std::string_view text, std::string_view source);
    ~JsonReader();
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // The document. Fails on a syntax error, at its line.
    const json& parseDocument();
    [[noreturn]] void fail(const Where& pointer, const std::string& problem) const;

    // The pointer one step further in: to a member, or to an element.
    static Where child(const Where& pointer, std::string_view key) { return Where(pointer, key); }
    static Where child(const Where& pointer, std::size_t index) { return Where(pointer, index); }
    static const char* jsonTypeName(const json& j);

    void requireObject(const json& j, const Where& p, const What& what) const;
    // Fails on a member not in `allowed`; a member whose name starts with "_" is a note and passes.
    void checkFields(const json& obj, const Where& p, const What& what,
                     std::initializer_list<std::string_view> allowed) const;
    // Null when absent (or null); fails when present with another type.
    const json* optionalField(const json& obj, const Where& p, const char* key, json::value_t type,
                              const What& what) const;
    const json& requireField(const json& obj, const Where& p, const char* key, json::value_t type,
                             const What& what) const;
    std::string requireString(const json& obj, const Where& p, const char* key, const What& what) const;
    float number(const json& j, const Where& p, const What& what) const;
    float requireNumber(const json& obj, const Where& p, const char* key, const What& what) const;
    float optionalNumber(const json& obj, const Where& p, const char* key, float fallback,
                         const What& what) const;
    bool optionalBool(const json& obj, const Where& p, const char* key, bool fallback,
                      const What& what) const;
    int integer(const json& j, const Where& p, const What& what) const;
    vec3 vector3(const json& j, const Where& p, const What& what) const;

    // Calls f(element, its pointer, its index) for each element of the array `key`.
    template <class F>
    void forEach(const json& obj, const Where& p, const char* key, bool required, const What& what,
                 F&& f) const {
        const json* list = required ? &requireField(obj, p, key, json::value_t::array, what)
                                    : optionalField(obj, p, key, json::value_t::array, what);
        if (!list) return;
        const Where lp = child(p, key);
        for (std::size_t i = 0; i < list->size(); ++i) f((*list)[i], child(lp, i), i);
    }

    std::string_view text_;
    std::string source_;

private:
    std::unique_ptr<JsonDocument> document_;
    static const char* typeWord(json::value_t type);
    static bool hasType(const json& j, json::value_t type);

    // Where each value of the parsed document stands, made only when a problem is to be named.
    class LineIndex;
    mutable std::unique_ptr<LineIndex> lines_;
    bool parsed_ = false;
};

}  // namespace engine
