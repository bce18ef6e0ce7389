#include "engine/sim/json_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include <fmt/format.h>

namespace engine {

using nlohmann::json;

AssetError::AssetError(std::string source, int line, const std::string& problem)
    : std::runtime_error(line > 0 ? fmt::format("{}:{}: {}", source, line, problem)
                                  : fmt::format("{}: {}", source, problem)),
      source_(std::move(source)),
      line_(line),
      problem_(problem) {}

namespace {

std::string escapePointerToken(std::string_view token) {
    std::string out;
    out.reserve(token.size());
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

int lineOfByte(std::string_view text, std::size_t byte) {
    const std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

// nlohmann's message, without its exception id and its own position (which counts differently).
std::string syntaxProblem(const json::parse_error& e) {
    std::string what = e.what();
    if (const auto at = what.find("syntax error"); at != std::string::npos) what = what.substr(at);
    return "JSON " + what;
}

}  // namespace

// The line each value of a JSON text starts on, by its JSON pointer. Built by a scan of a text the
// JSON parser has already accepted; it still stops safely at the end of anything else.
class JsonReader::LineIndex {
public:
    explicit LineIndex(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a UTF-8 byte-order mark, as the parser allows
        std::string pointer;
        skipSpace();
        value(pointer, 0);
    }

    // The line of the value at `pointer`, else of its closest enclosing value.
    int lineOf(std::string pointer) const {
        for (;;) {
            if (auto it = lines_.find(pointer); it != lines_.end()) return it->second;
            if (pointer.empty()) return 1;
            pointer.resize(pointer.rfind('/'));
        }
    }

private:
    static constexpr int kMaxDepth = 512;

    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    void skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n')
                ++line_;
            else if (c != ' ' && c != '\t' && c != '\r')
                break;
            ++pos_;
        }
    }

    // At an opening quote; returns the decoded string and leaves the position past its end.
    std::string readString() {
        const std::size_t start = pos_;
        ++pos_;
        bool escaped = false;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            if (text_[pos_] == '\\') {
                escaped = true;
                ++pos_;
            }
            ++pos_;
        }
        const std::size_t end = std::min(pos_ + 1, text_.size());
        pos_ = end;
        const std::string_view raw = text_.substr(start, end - start);
        if (!escaped) return std::string(raw.substr(1, raw.size() >= 2 ? raw.size() - 2 : 0));
        try {
            return json::parse(raw).get<std::string>();
        } catch (const json::exception&) {
            return std::string(raw);
        }
    }

    void value(std::string& pointer, int depth) {
        lines_[pointer] = line_;
        if (depth > kMaxDepth) return;
        const char c = peek();
        if (c == '{' || c == '[') {
            const bool isObject = c == '{';
            const char close = isObject ? '}' : ']';
            ++pos_;
            skipSpace();
            if (peek() == close) {
                ++pos_;
                return;
            }
            for (std::size_t index = 0; pos_ < text_.size(); ++index) {
                skipSpace();
                const std::size_t keep = pointer.size();
                if (isObject) {
                    if (peek() != '"') return;
                    const std::string key = readString();
                    skipSpace();
                    if (peek() == ':') ++pos_;
                    skipSpace();
                    pointer += '/';
                    pointer += escapePointerToken(key);
                } else {
                    pointer += '/';
                    pointer += std::to_string(index);
                }
                value(pointer, depth + 1);
                pointer.resize(keep);
                skipSpace();
                if (peek() != ',') break;
                ++pos_;
            }
            if (peek() == close) ++pos_;
            return;
        }
        if (c == '"') {
            readString();
            return;
        }
        while (pos_ < text_.size()) {
            const char d = text_[pos_];
            if (d == ',' || d == ']' || d == '}' || d == ' ' || d == '\t' || d == '\r' || d == '\n') break;
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::unordered_map<std::string, int> lines_;
};

JsonReader::JsonReader(std::string_view text, std::string_view source) : text_(text), source_(source) {}

JsonReader::~JsonReader() = default;

json JsonReader::parseDocument() {
    json root;
    try {
        root = json::parse(text_);
    } catch (const json::parse_error& e) {
        throw AssetError(source_, lineOfByte(text_, e.byte), syntaxProblem(e));
    } catch (const json::out_of_range& e) {
        // A number beyond a double ("1e999"): the library names the number but not where it is,
        // so its first appearance outside a string gives the line.
        const std::string what = e.what();
        const auto open = what.find('\'');
        const auto close = open == std::string::npos ? std::string::npos : what.find('\'', open + 1);
        const std::string number = close == std::string::npos ? std::string() : what.substr(open + 1, close - open - 1);
        std::size_t at = number.empty() ? std::string_view::npos : text_.find(number);
        while (at != std::string_view::npos && at > 0 && text_[at - 1] == '"') at = text_.find(number, at + 1);
        throw AssetError(source_, at == std::string_view::npos ? 1 : lineOfByte(text_, at + 1),
                         number.empty() ? "a JSON number is out of range"
                                        : fmt::format("the JSON number {} is out of range", number));
    } catch (const json::exception& e) {
        throw AssetError(source_, 1, fmt::format("the JSON cannot be read: {}", e.what()));
    }
    parsed_ = true;
    lines_.reset();
    return root;
}

void JsonReader::fail(const std::string& pointer, const std::string& problem) const {
    if (parsed_ && !lines_) lines_ = std::make_unique<LineIndex>(text_);
    throw AssetError(source_, lines_ ? lines_->lineOf(pointer) : 1, problem);
}

std::string JsonReader::child(const std::string& pointer, std::string_view key) {
    return pointer + "/" + escapePointerToken(key);
}

std::string JsonReader::child(const std::string& pointer, std::size_t index) {
    return pointer + "/" + std::to_string(index);
}

const char* JsonReader::jsonTypeName(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a bool";
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}

void JsonReader::requireObject(const json& j, const std::string& p, const std::string& what) const {
    if (!j.is_object()) fail(p, fmt::format("{} must be an object, not {}", what, jsonTypeName(j)));
}

void JsonReader::checkFields(const json& obj, const std::string& p, const std::string& what,
                 std::initializer_list<std::string_view> allowed) const {
    for (const auto& [key, v] : obj.items()) {
        if (key.starts_with('_')) continue;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            fail(child(p, key), fmt::format("{} has an unknown field \"{}\"", what, key));
    }
}

const char* JsonReader::typeWord(json::value_t type) {
    switch (type) {
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "a bool";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}

bool JsonReader::hasType(const json& j, json::value_t type) {
    if (type == json::value_t::number_float) return j.is_number();
    if (type == json::value_t::number_integer) return j.is_number_integer();
    return j.type() == type;
}

const json* JsonReader::optionalField(const json& obj, const std::string& p, const char* key, json::value_t type,
                          const std::string& what) const {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    if (!hasType(*it, type))
        fail(child(p, key),
             fmt::format("{}: \"{}\" must be {}, not {}", what, key,
                         type == json::value_t::number_integer ? "an integer" : typeWord(type), jsonTypeName(*it)));
    return &*it;
}

const json& JsonReader::requireField(const json& obj, const std::string& p, const char* key, json::value_t type,
                         const std::string& what) const {
    const json* f = optionalField(obj, p, key, type, what);
    if (!f)
        fail(p, fmt::format("{} has no \"{}\" ({})", what, key,
                            type == json::value_t::number_integer ? "an integer" : typeWord(type)));
    return *f;
}

std::string JsonReader::requireString(const json& obj, const std::string& p, const char* key, const std::string& what) const {
    auto s = requireField(obj, p, key, json::value_t::string, what).get<std::string>();
    if (s.empty()) fail(child(p, key), fmt::format("{}: \"{}\" is empty", what, key));
    return s;
}

float JsonReader::number(const json& j, const std::string& p, const std::string& what) const {
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::abs(v) > 3.0e38) fail(p, fmt::format("{} is out of range", what));
    return static_cast<float>(v);
}

float JsonReader::requireNumber(const json& obj, const std::string& p, const char* key, const std::string& what) const {
    return number(requireField(obj, p, key, json::value_t::number_float, what), child(p, key),
                  fmt::format("{}: \"{}\"", what, key));
}

float JsonReader::optionalNumber(const json& obj, const std::string& p, const char* key, float fallback,
                     const std::string& what) const {
    const json* f = optionalField(obj, p, key, json::value_t::number_float, what);
    return f ? number(*f, child(p, key), fmt::format("{}: \"{}\"", what, key)) : fallback;
}

bool JsonReader::optionalBool(const json& obj, const std::string& p, const char* key, bool fallback,
                  const std::string& what) const {
    const json* f = optionalField(obj, p, key, json::value_t::boolean, what);
    return f ? f->get<bool>() : fallback;
}

int JsonReader::integer(const json& j, const std::string& p, const std::string& what) const {
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT_MAX)) fail(p, fmt::format("{} is out of range", what));
        return static_cast<int>(v);
    }
    const auto v = j.get<std::int64_t>();
    if (v < INT_MIN || v > INT_MAX) fail(p, fmt::format("{} is out of range", what));
    return static_cast<int>(v);
}

vec3 JsonReader::vector3(const json& j, const std::string& p, const std::string& what) const {
    if (!j.is_array() || j.size() != 3 ||
        !std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_number(); }))
        fail(p, fmt::format("{} must be an array of 3 numbers", what));
    return {number(j[0], child(p, std::size_t{0}), what), number(j[1], child(p, std::size_t{1}), what),
            number(j[2], child(p, std::size_t{2}), what)};
}

}  // namespace engine
