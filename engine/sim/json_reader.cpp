/*
 * Turns JSON text into a read-only tree of values held in flat arrays, then reads checked fields
 * out of that tree. Parsing first looks for a baked form of the same text, then tries the fast
 * in-place parser, and hands the whole text to nlohmann's parser when the fast one gives up. Both
 * parsers send their events to one builder, which stores containers by index; only when its arrays
 * are final are those indexes turned into pointers. The field readers report a bad value by
 * throwing with the source and a line, and the table of lines is built at the first failure, so a
 * good document never pays for it.
 */
#include "engine/sim/json_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
// Without the reader's 16-byte scans (RAPIDJSON_SSE2): in this version they let the control
// characters 0x1A to 0x1F through in a string.
#include <rapidjson/reader.h>

namespace engine {

using Library = nlohmann::json;

// A line of 0 or less means the line is unknown and is left out: "a.json:12: problem" against
// "a.json: problem". The message is formatted in the base class's initialiser, which runs before
// the members', so `source` has not been moved from yet.
AssetError::AssetError(std::string source, int line, const std::string& problem)
    : std::runtime_error(line > 0 ? fmt::format("{}:{}: {}", source, line, problem)
                                  : fmt::format("{}: {}", source, problem)),
      source_(std::move(source)),
      line_(line),
      problem_(problem) {}

namespace {

// In a JSON pointer '/' separates steps and '~' starts an escape, so a key "a/b~c" becomes
// "a~1b~0c". The line index and JsonWhere::pointer() both spell keys this way, which lets their
// strings match, and an escaped key holds no '/' that lineOf() could cut at by mistake.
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
std::string syntaxProblem(const Library::parse_error& e) {
    std::string what = e.what();
    // A message without that phrase is kept whole.
    if (const auto at = what.find("syntax error"); at != std::string::npos) what = what.substr(at);
    return "JSON " + what;
}

}  // namespace

// ---------------------------------------------------------------- JsonValue

std::size_t JsonValue::size() const {
    // A string counts as one value here, although its `count_` holds its length in bytes.
    switch (type_) {
        case value_t::null: return 0;
        case value_t::object:
        case value_t::array: return count_;
        default: return 1;
    }
}

// Anything but an array gives two null pointers, an empty range, so a loop over the wrong kind
// runs zero times. An object's members are reached through membersBegin() instead.
const JsonValue* JsonValue::begin() const { return type_ == value_t::array ? values_ : nullptr; }
const JsonValue* JsonValue::end() const { return type_ == value_t::array ? values_ + count_ : nullptr; }

const JsonValue& JsonValue::operator[](std::size_t index) const {
    // One shared null value answers for a bad index or a value that is no array. Being static, it
    // can be returned by reference and outlives the caller.
    static const JsonValue none;
    return type_ == value_t::array && index < count_ ? values_[index] : none;
}

const JsonValue::Member* JsonValue::membersBegin() const { return type_ == value_t::object ? members_ : nullptr; }
const JsonValue::Member* JsonValue::membersEnd() const {
    return type_ == value_t::object ? members_ + count_ : nullptr;
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (type_ != value_t::object) return nullptr;
    const Member* first = members_;
    const Member* last = members_ + count_;
    // A few members are quicker to scan than to search by halves. The binary search below depends
    // on the members being sorted by name with no name twice, which closeObject() sees to and
    // bake() writes out in the same order.
    if (count_ <= 8) {
        for (const Member* m = first; m != last; ++m)
            if (m->key == key) return &m->value;
        return nullptr;
    }
    const Member* at = std::lower_bound(first, last, key, [](const Member& m, std::string_view k) { return m.key < k; });
    return at != last && at->key == key ? &at->value : nullptr;
}

double JsonValue::asDouble() const {
    switch (type_) {
        case value_t::number_integer: return static_cast<double>(int_);
        case value_t::number_unsigned: return static_cast<double>(uint_);
        case value_t::number_float: return float_;
        default: return 0.0;
    }
}

// An unsigned value above the signed range wraps: 2^64 - 1 comes out as -1. Callers that care must
// look at the kind first, as JsonReader::integer() does.
std::int64_t JsonValue::asInt64() const {
    switch (type_) {
        case value_t::number_integer: return int_;
        case value_t::number_unsigned: return static_cast<std::int64_t>(uint_);
        case value_t::number_float:  // truncated; 0 beyond the integer's range
            // The limits sit just inside 2^63 (about 9.223e18), so the cast is defined for
            // whatever passes. A NaN fails both comparisons and gives 0.
            return float_ > -9.2e18 && float_ < 9.2e18 ? static_cast<std::int64_t>(float_) : 0;
        default: return 0;
    }
}

std::uint64_t JsonValue::asUint64() const {
    switch (type_) {
        // A negative integer wraps around: -1 becomes 18446744073709551615.
        case value_t::number_integer: return static_cast<std::uint64_t>(int_);
        case value_t::number_unsigned: return uint_;
        case value_t::number_float:  // truncated; 0 beyond the integer's range
            // Above -1 is enough, since -0.5 truncates to 0. The upper limit stays below 2^64
            // (about 1.845e19), keeping the cast defined.
            return float_ > -1.0 && float_ < 1.8e19 ? static_cast<std::uint64_t>(float_) : 0;
        default: return 0;
    }
}

// ---------------------------------------------------------------- JsonDocument

// Gathers the values a parser reports, in document order, into a document's flat arrays: the
// members of a container wait on a stack until it closes, then move to the arrays side by side.
class JsonDocument::Builder {
public:
    using Member = JsonValue::Member;
    using value_t = JsonValue::value_t;

    // The reserves are guesses at one member and one element per 24 bytes of text: 2400 bytes
    // reserve 108 of each. A wrong guess costs only a reallocation, because closed containers
    // refer to these arrays by index until take().
    explicit Builder(std::size_t textSize) {
        stack_.reserve(64);
        frames_.reserve(16);
        members_.reserve(textSize / 24 + 8);
        values_.reserve(textSize / 24 + 8);
    }

    // Takes the pending key along and clears it, so the elements of an array carry an empty key
    // and a name never passes to the value after its own.
    void add(const JsonValue& v) {
        stack_.push_back(Member{key_, v});
        key_ = {};
    }
    void addNull() { add(JsonValue()); }
    void addBool(bool b) {
        JsonValue v;
        v.type_ = value_t::boolean;
        v.bool_ = b;
        add(v);
    }
    void addInt(std::int64_t i) {
        JsonValue v;
        v.type_ = value_t::number_integer;
        v.int_ = i;
        add(v);
    }
    void addUint(std::uint64_t u) {
        JsonValue v;
        v.type_ = value_t::number_unsigned;
        v.uint_ = u;
        add(v);
    }
    void addFloat(double d) {
        JsonValue v;
        v.type_ = value_t::number_float;
        v.float_ = d;
        add(v);
    }
    // `text` stays where it is for as long as the document lives.
    void addString(std::string_view text) {
        JsonValue v;
        v.type_ = value_t::string;
        v.str_ = text.data();
        // For a string `count_` is the length in bytes; there is no terminator to rely on.
        v.count_ = static_cast<std::uint32_t>(text.size());
        add(v);
    }
    void key(std::string_view text) { key_ = text; }

    // Notes where the children will begin on the stack and sets the container's own name aside,
    // since the names of its children are about to overwrite `key_`. The matching close puts the
    // name back before adding the finished container.
    void open() { frames_.push_back(Frame{stack_.size(), key_}); key_ = {}; }
    std::size_t depth() const { return frames_.size(); }

    // Sorts the waiting members, drops repeated names and moves the rest to `members_`. For
    // {"b":1,"a":2,"b":3} the stack holds b1 a2 b3, sorting gives a2 b1 b3, and b1 is skipped
    // because the next name equals it, leaving a2 b3 and a count of 2.
    void closeObject() {
        const Frame f = frames_.back();
        frames_.pop_back();
        Member* first = stack_.data() + f.start;
        Member* last = stack_.data() + stack_.size();
        // By name, a repeated name keeping its last value (as a map written to in order would).
        for (Member* m = first + 1; m < last; ++m) {
            // An insertion sort: a member already in place costs one comparison. The strict
            // less-than leaves equal names in document order, and the choice of the last one below
            // depends on that.
            if (!(m->key < (m - 1)->key)) continue;
            Member held = *m;
            Member* at = m;
            do {
                *at = *(at - 1);
                --at;
            } while (at > first && held.key < (at - 1)->key);
            *at = held;
        }
        JsonValue v;
        v.type_ = value_t::object;
        // An index, not a pointer, as `members_` may still move when it grows. Inner containers
        // closed earlier and have already placed their own members, so the ones pushed here lie
        // side by side.
        v.first_ = members_.size();
        for (Member* m = first; m < last; ++m) {
            if (m + 1 < last && m[1].key == m->key) continue;
            members_.push_back(*m);
        }
        v.count_ = static_cast<std::uint32_t>(members_.size() - v.first_);
        // The children leave the stack and the finished object takes their place as a single entry
        // under its own name, ready for its parent to collect.
        stack_.resize(f.start);
        key_ = f.key;
        add(v);
    }

    // Like closeObject(), but the order is kept and the empty keys are dropped. For [1,[2,3]] the
    // inner array closes first and takes places 0 and 1; the outer one then stores 1 and the inner
    // array at places 2 and 3, so its `first_` is 2.
    void closeArray() {
        const Frame f = frames_.back();
        frames_.pop_back();
        JsonValue v;
        v.type_ = value_t::array;
        v.first_ = values_.size();
        for (std::size_t i = f.start; i < stack_.size(); ++i) values_.push_back(stack_[i].value);
        v.count_ = static_cast<std::uint32_t>(stack_.size() - f.start);
        stack_.resize(f.start);
        key_ = f.key;
        add(v);
    }

    // A string kept by the builder itself, for a parser that hands over only a passing copy.
    std::string_view keep(std::string_view text) {
        // A text that does not fit starts a new block, and what was left of the old one goes
        // unused. Blocks are never resized, so views handed out earlier stay valid even when the
        // list of blocks grows. A text over 4096 bytes gets a block of exactly its own size.
        if (text.size() > room_) {
            const std::size_t size = std::max<std::size_t>(text.size(), 4096);
            text_.push_back(std::make_unique<char[]>(size));
            next_ = text_.back().get();
            room_ = size;
        }
        // Before the first block exists `next_` is null, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (!text.empty()) std::memcpy(next_, text.data(), text.size());
        const std::string_view kept(next_, text.size());
        next_ += text.size();
        room_ -= text.size();
        return kept;
    }
    // Takes over the buffer the fast parser unescaped into, because the keys and strings of the
    // tree point straight into it.
    void holdText(std::unique_ptr<char[]> text) { text_.push_back(std::move(text)); }

private:
    friend class JsonDocument;
    // An open container: where its children start on the stack, and the name it will be stored
    // under.
    struct Frame {
        std::size_t start;
        std::string_view key;
    };
    // Finished values whose container is still open. After a complete text exactly one is left,
    // the root.
    std::vector<Member> stack_;
    std::vector<Frame> frames_;
    std::string_view key_;
    std::vector<Member> members_;
    std::vector<JsonValue> values_;
    std::vector<std::unique_ptr<char[]>> text_;
    // The free part of the newest block made by keep(): its first unused byte and how many follow.
    char* next_ = nullptr;
    std::size_t room_ = 0;
};

namespace {

// Reads a number as the JSON library does: a float when written with a fraction or an exponent,
// else a 64-bit integer, unsigned when not negative, else a float when beyond 64 bits. False for
// a number beyond a double, left to the library to report.
bool takeNumber(JsonDocument::Builder& b, const char* text, std::size_t size) {
    const char* end = text + size;
    // The spelling decides the kind, not the value: "5" becomes unsigned, "-5" signed and "5.0" a
    // float. "18446744073709551616" is one past the unsigned range, so its integer read fails and
    // it goes on to be read as a float.
    const bool fraction = std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) != end;
    if (!fraction) {
        if (*text == '-') {
            std::int64_t v = 0;
            const auto r = std::from_chars(text, end, v);
            if (r.ec == std::errc() && r.ptr == end) {
                b.addInt(v);
                return true;
            }
        } else {
            std::uint64_t v = 0;
            const auto r = std::from_chars(text, end, v);
            if (r.ec == std::errc() && r.ptr == end) {
                b.addUint(v);
                return true;
            }
        }
    }
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // This from_chars expects '.' whatever the locale. An out-of-range result such as "1e999"
    // returns false, which sends the text to the library for its error.
    double d = 0.0;
    const auto r = std::from_chars(text, end, d);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(d)) return false;
#else
    // Where the C++ library cannot read a float, the C one does, with the decimal point of its
    // locale (as the JSON library does).
    char buffer[64];
    std::string longer;
    char* copy = buffer;
    // One byte of the buffer is needed for the terminator strtod looks for, so up to 63 characters
    // fit. Longer numbers use a string, which ends in a zero byte itself.
    if (size >= sizeof buffer) {
        longer.assign(text, size);
        copy = longer.data();
    } else {
        std::memcpy(buffer, text, size);
        buffer[size] = '\0';
    }
    const char point = [] {
        const std::lconv* lc = std::localeconv();
        return lc && lc->decimal_point ? *lc->decimal_point : '.';
    }();
    // In a locale with a decimal comma strtod would stop at the '.' of "1.5", and the check of
    // `stop` below would then refuse a good number.
    if (point != '.') std::replace(copy, copy + size, '.', point);
    char* stop = nullptr;
    const double d = std::strtod(copy, &stop);
    if (stop != copy + size || !std::isfinite(d)) return false;
#endif
    b.addFloat(d);
    return true;
}

// Only plain text in the fast path: a string holding any byte beyond ASCII (however written) is
// left to the JSON library, which checks its UTF-8 and its escapes as it always has.
bool plainText(const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// The fast parser's events, into the builder. Any "false" hands the whole text to the library.
struct FastEvents {
    static constexpr std::size_t kMaxDepth = 200;  // deeper documents go to the library
    JsonDocument::Builder& b;

    // The reader is run with numbers as strings, so they arrive through RawNumber() and
    // takeNumber() picks their kind. The other number events complete the set of handlers that the
    // reader expects.
    bool Null() { b.addNull(); return true; }
    bool Bool(bool v) { b.addBool(v); return true; }
    bool Int(int v) { b.addInt(v); return true; }
    bool Uint(unsigned v) { b.addUint(v); return true; }
    bool Int64(std::int64_t v) { b.addInt(v); return true; }
    bool Uint64(std::uint64_t v) { b.addUint(v); return true; }
    bool Double(double) { return false; }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return takeNumber(b, s, n); }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        if (!plainText(s, n)) return false;
        b.addString({s, n});
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        if (!plainText(s, n)) return false;
        b.key({s, n});
        return true;
    }
    bool StartObject() {
        // With 200 containers open the next one is refused, which stops the fast parser.
        // StartArray() applies the same limit, so objects and arrays count together.
        if (b.depth() >= kMaxDepth) return false;
        b.open();
        return true;
    }
    bool EndObject(rapidjson::SizeType) { b.closeObject(); return true; }
    bool StartArray() {
        if (b.depth() >= kMaxDepth) return false;
        b.open();
        return true;
    }
    bool EndArray(rapidjson::SizeType) { b.closeArray(); return true; }
};

// The JSON library's events, into the builder; its errors are thrown as its parse throws them.
struct LibraryEvents {
    JsonDocument::Builder& b;

    bool null() { b.addNull(); return true; }
    bool boolean(bool v) { b.addBool(v); return true; }
    bool number_integer(Library::number_integer_t v) { b.addInt(v); return true; }
    bool number_unsigned(Library::number_unsigned_t v) { b.addUint(v); return true; }
    bool number_float(Library::number_float_t v, const Library::string_t&) { b.addFloat(v); return true; }
    // The library reuses its string for the next token, so the bytes are copied into the builder
    // before a view of them is stored.
    bool string(Library::string_t& s) { b.addString(b.keep(s)); return true; }
    bool binary(Library::binary_t&) { return false; }  // never in a JSON text
    bool start_object(std::size_t) { b.open(); return true; }
    bool key(Library::string_t& s) { b.key(b.keep(s)); return true; }
    bool end_object() { b.closeObject(); return true; }
    bool start_array(std::size_t) { b.open(); return true; }
    bool end_array() { b.closeArray(); return true; }
    // A template so that the exception is thrown with its own type rather than cut down to a base
    // class; parseDocument() tells parse_error and out_of_range apart by it.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;
    }
};

}  // namespace

// Tries the fast parser and falls back to the library for the whole text. The builder of a failed
// attempt is local to the block and goes with it, and `text` itself was never written to, so the
// second reading starts afresh. Lengths are held in 32 bits, hence the size limit on the fast
// path.
JsonDocument::JsonDocument(std::string_view text) {
    // In place, on a copy of the text: the strings are unescaped into the copy and stay there.
    if (text.size() < 0xFFFFFFF0u) {
        Builder b(text.size());
        // One byte more than the text, for the zero that ends the input of an in-place parse.
        auto copy = std::unique_ptr<char[]>(new char[text.size() + 1]);
        std::memcpy(copy.get(), text.data(), text.size());
        copy[text.size()] = '\0';
        rapidjson::InsituStringStream in(copy.get());
        FastEvents events{b};
        rapidjson::Reader reader;
        constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
        // A zero byte ends the fast parser's text: it has read all only when it reached the end.
        if (reader.Parse<kFlags>(in, events) && in.Tell() == text.size() && b.stack_.size() == 1) {
            // Must come before take(), which moves the builder's text blocks into the document.
            // Handing over the owner does not move the buffer, so the views into it stay good.
            b.holdText(std::move(copy));
            take(b);
            fast_ = true;
            return;
        }
    }
    *this = JsonDocument(text, ByLibrary{});
}

// Uses only the library's parser. Bad text leaves here as one of the library's exceptions, thrown
// by LibraryEvents::parse_error().
JsonDocument::JsonDocument(std::string_view text, ByLibrary) {
    Builder b(text.size());
    LibraryEvents events{b};
    Library::sax_parse(text.begin(), text.end(), &events);
    take(b);
}

JsonDocument::~JsonDocument() = default;

JsonDocument JsonDocument::readByLibrary(std::string_view text) { return JsonDocument(text, ByLibrary{}); }

// Moves the finished arrays into the document, then turns each container's index into a pointer.
// The order matters: the pointers are taken from the document's own arrays, which must not grow or
// shrink afterwards.
void JsonDocument::take(Builder& b) {
    members_ = std::move(b.members_);
    values_ = std::move(b.values_);
    text_ = std::move(b.text_);
    // With nothing on the stack the root is a null value.
    root_ = b.stack_.empty() ? JsonValue() : b.stack_.front().value;
    // The containers' places in the arrays, now that the arrays hold still.
    auto settle = [this](JsonValue& v) {
        if (v.type_ == JsonValue::value_t::object)
            v.members_ = members_.data() + v.first_;
        else if (v.type_ == JsonValue::value_t::array)
            v.values_ = values_.data() + v.first_;
    };
    for (JsonValue::Member& m : members_) settle(m.value);
    for (JsonValue& v : values_) settle(v);
    settle(root_);
}

// ---------------------------------------------------------------- the baked form
//
//   header   "WJB1", then as 32-bit words: members, elements, string bytes, read fast (0 / 1)
//   root     one value record
//   members  (key offset, key length: 32 bits each, then a value record) each
//   elements a value record each
//   strings  every key's and string's bytes
// A value record is 16 bytes: the kind, the boolean, two zero bytes, the count (32 bits) and 64
// bits of payload: the number's bits, a string's offset, or where a container's members or
// elements start. Words are in the machine's own order: the form is made and read on one build.

namespace {

constexpr char kBakedMagic[4] = {'W', 'J', 'B', '1'};
// 20 bytes: the four of the magic and four 32-bit words.
constexpr std::size_t kBakedHeader = 4 + 4 * 4;
constexpr std::size_t kBakedRecord = 16;
// 24 bytes: the key's offset and length, then a value record.
constexpr std::size_t kBakedMember = 8 + kBakedRecord;

template <class T>
void putWord(std::string& out, T word) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &word, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Copies the bytes instead of casting the pointer, since a word may sit at any address. With a
// 20-byte header the root's 64-bit payload starts at byte 28, which is no multiple of 8.
template <class T>
T wordAt(const char* at) {
    T word;
    std::memcpy(&word, at, sizeof(T));
    return word;
}

}  // namespace

// Writes the layout described above, with pointers turned back into indexes and strings into
// offsets. {"a":1} takes 20 bytes of header, 16 for the root, 24 for its one member and 1 for the
// key's text: 61 in all.
std::string JsonDocument::bake() const {
    std::string strings;
    std::string out(kBakedMagic, sizeof kBakedMagic);
    putWord<std::uint32_t>(out, static_cast<std::uint32_t>(members_.size()));
    putWord<std::uint32_t>(out, static_cast<std::uint32_t>(values_.size()));
    // The number of string bytes is known only after every value is written, so a zero holds its
    // place and is overwritten at the end. An offset is kept because `out` may move as it grows.
    const std::size_t stringBytesAt = out.size();
    putWord<std::uint32_t>(out, 0);
    putWord<std::uint32_t>(out, fast_ ? 1 : 0);
    // Collects string bytes apart from the records and returns the offset at which they start. A
    // text that occurs twice is stored twice.
    const auto putText = [&strings](std::string_view text) {
        const std::size_t at = strings.size();
        strings.append(text);
        return static_cast<std::uint64_t>(at);
    };
    const auto putValue = [&](const JsonValue& v) {
        out.push_back(static_cast<char>(v.type_));
        out.push_back(static_cast<char>(v.bool_ ? 1 : 0));
        out.append(2, '\0');
        putWord<std::uint32_t>(out, v.count_);
        std::uint64_t payload = 0;
        switch (v.type_) {
            case JsonValue::value_t::string: payload = putText(v.string()); break;
            case JsonValue::value_t::object: payload = static_cast<std::uint64_t>(v.members_ - members_.data()); break;
            case JsonValue::value_t::array: payload = static_cast<std::uint64_t>(v.values_ - values_.data()); break;
            case JsonValue::value_t::null:
            case JsonValue::value_t::boolean: break;
            default: payload = v.uint_; break;  // the number's bits, whatever its kind
        }
        putWord<std::uint64_t>(out, payload);
    };
    // fromBaked() reads in this same order: root, members, elements. A container's index counts
    // records in its section, so neither section may be reordered.
    putValue(root_);
    for (const JsonValue::Member& m : members_) {
        putWord<std::uint32_t>(out, static_cast<std::uint32_t>(putText(m.key)));
        putWord<std::uint32_t>(out, static_cast<std::uint32_t>(m.key.size()));
        putValue(m.value);
    }
    for (const JsonValue& v : values_) putValue(v);
    const auto stringBytes = static_cast<std::uint32_t>(strings.size());
    std::memcpy(out.data() + stringBytesAt, &stringBytes, sizeof stringBytes);
    out += strings;
    return out;
}

// Rebuilds a document from the bytes bake() wrote, or returns null when they do not fit together.
// Keys and strings are not copied: they are views into `baked`, which must therefore outlive the
// document.
std::unique_ptr<JsonDocument> JsonDocument::fromBaked(std::string_view baked) {
    if (baked.size() < kBakedHeader + kBakedRecord || std::memcmp(baked.data(), kBakedMagic, sizeof kBakedMagic) != 0)
        return nullptr;
    const char* at = baked.data() + sizeof kBakedMagic;
    const auto memberCount = wordAt<std::uint32_t>(at);
    const auto valueCount = wordAt<std::uint32_t>(at + 4);
    const auto stringBytes = wordAt<std::uint32_t>(at + 8);
    const auto fast = wordAt<std::uint32_t>(at + 12);
    // Summed in 64 bits, so even the largest counts cannot wrap to a small size. Demanding an
    // exact match here is what keeps the record reads below within the data.
    const std::uint64_t size = kBakedHeader + kBakedRecord + std::uint64_t{memberCount} * kBakedMember +
                               std::uint64_t{valueCount} * kBakedRecord + stringBytes;
    if (size != baked.size() || fast > 1) return nullptr;
    const char* strings = baked.data() + (baked.size() - stringBytes);

    auto doc = std::unique_ptr<JsonDocument>(new JsonDocument());
    doc->fast_ = fast == 1;
    // Both arrays get their full size before any record is taken, because container records store
    // pointers into them and a later resize would leave those dangling.
    doc->members_.resize(memberCount);
    doc->values_.resize(valueCount);
    // Every place a record names is checked against the arrays it names before it is taken.
    const auto takeValue = [&](const char* record, JsonValue& v) {
        const auto type = static_cast<unsigned char>(record[0]);
        // Kinds past number_float are refused, as is a boolean byte other than 0 or 1.
        if (type > static_cast<unsigned char>(JsonValue::value_t::number_float) ||
            static_cast<unsigned char>(record[1]) > 1)
            return false;
        v.type_ = static_cast<JsonValue::value_t>(type);
        v.bool_ = record[1] == 1;
        v.count_ = wordAt<std::uint32_t>(record + 4);
        const auto payload = wordAt<std::uint64_t>(record + 8);
        switch (v.type_) {
            case JsonValue::value_t::string:
                // The offset is checked first so that the subtraction cannot go below zero, and
                // subtracting avoids a sum that might overflow. With 10 string bytes, offset 8 and
                // length 2 pass, while length 3 is more than the 2 left and fails.
                if (payload > stringBytes || v.count_ > stringBytes - payload) return false;
                v.str_ = strings + payload;
                break;
            case JsonValue::value_t::object:
                // An index equal to the count is allowed as long as the object is empty: one that
                // closed last with no members starts right at the end of the array.
                if (payload > memberCount || v.count_ > memberCount - payload) return false;
                v.members_ = doc->members_.data() + payload;
                break;
            case JsonValue::value_t::array:
                if (payload > valueCount || v.count_ > valueCount - payload) return false;
                v.values_ = doc->values_.data() + payload;
                break;
            case JsonValue::value_t::null:
            case JsonValue::value_t::boolean: v.uint_ = 0; break;
            // The bits go back the way bake() took them, whichever kind of number they form.
            default: v.uint_ = payload; break;
        }
        return true;
    };
    const char* record = baked.data() + kBakedHeader;
    if (!takeValue(record, doc->root_)) return nullptr;
    record += kBakedRecord;
    for (JsonValue::Member& m : doc->members_) {
        const auto keyAt = wordAt<std::uint32_t>(record);
        const auto keySize = wordAt<std::uint32_t>(record + 4);
        if (keyAt > stringBytes || keySize > stringBytes - keyAt || !takeValue(record + 8, m.value)) return nullptr;
        m.key = std::string_view(strings + keyAt, keySize);
        record += kBakedMember;
    }
    for (JsonValue& v : doc->values_) {
        if (!takeValue(record, v)) return nullptr;
        record += kBakedRecord;
    }
    return doc;
}

namespace {

// Both are views: the shelf copies neither the text nor the baked bytes, so they must stay in
// place for as long as the entry can be looked up.
struct BakedJson {
    std::string_view text;
    std::string_view baked;
};

struct BakedJsonShelf {
    std::mutex mutex;
    // The transparent comparison allows a lookup by string_view without building a string.
    std::map<std::string, BakedJson, std::less<>> files;
};

BakedJsonShelf& bakedShelf() {
    // Made on first use, so entries can be added even while other static objects are still being
    // constructed.
    static BakedJsonShelf shelf;
    return shelf;
}

}  // namespace

void addBakedJson(std::string_view source, std::string_view text, std::string_view baked) {
    BakedJsonShelf& shelf = bakedShelf();
    std::lock_guard lock(shelf.mutex);
    // A second entry for the same source replaces the first.
    shelf.files.insert_or_assign(std::string(source), BakedJson{text, baked});
}

std::unique_ptr<JsonDocument> bakedJson(std::string_view source, std::string_view text) {
    BakedJson found;
    {
        // The lock covers only the lookup. The two views are copied out, and the comparison and
        // decoding run without holding up other threads.
        BakedJsonShelf& shelf = bakedShelf();
        std::lock_guard lock(shelf.mutex);
        const auto it = shelf.files.find(source);
        if (it == shelf.files.end()) return nullptr;
        found = it->second;
    }
    // The baked form counts only for exactly the text it was made from. If a file has since
    // changed, null is returned and the caller parses the new text.
    if (found.text != text) return nullptr;
    return JsonDocument::fromBaked(found.baked);
}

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
    // Limits the recursion. A value one level too deep still has its line recorded, but the scan
    // ends there, and whatever follows is reported by its closest recorded parent.
    static constexpr int kMaxDepth = 512;

    // The zero returned past the end matches none of the characters the scan looks for, so each
    // step gives up by itself on a text that is cut short.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    // The one place where lines are counted. That is enough, as accepted JSON has no raw newline
    // inside a string, and the scan of plain values stops before one.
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
            // The character after a backslash is stepped over, so an escaped quote does not end
            // the string.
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
            // The slice still has its quotes and so is a JSON text by itself. Decoding makes
            // "a\/b" and "a/b" the same key, as they are in the parsed document.
            return nlohmann::json::parse(raw).get<std::string>();
        } catch (const nlohmann::json::exception&) {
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
                // All levels share one pointer string: each child adds its step, and the string is
                // cut back to this length before the next sibling.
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

// Parses the text and returns the root, which belongs to `document_` and is replaced by the next
// call. Failures of the library leave here as AssetError with the source and a line. The handlers
// for the specific exceptions must stand before the one for their common base, or it would catch
// them first.
const JsonValue& JsonReader::parseDocument() {
    // A data file of the game's own, parsed when the program was built.
    if (auto baked = bakedJson(source_, text_)) {
        document_ = std::move(baked);
        parsed_ = true;
        lines_.reset();
        return document_->root();
    }
    try {
        document_ = std::make_unique<JsonDocument>(text_);
    } catch (const nlohmann::json::parse_error& e) {
        throw AssetError(source_, lineOfByte(text_, e.byte), syntaxProblem(e));
    } catch (const nlohmann::json::out_of_range& e) {
        // A number beyond a double ("1e999"): the library names the number but not where it is,
        // so its first appearance outside a string gives the line.
        const std::string what = e.what();
        const auto open = what.find('\'');
        const auto close = open == std::string::npos ? std::string::npos : what.find('\'', open + 1);
        const std::string number = close == std::string::npos ? std::string() : what.substr(open + 1, close - open - 1);
        std::size_t at = number.empty() ? std::string_view::npos : text_.find(number);
        while (at != std::string_view::npos && at > 0 && text_[at - 1] == '"') at = text_.find(number, at + 1);
        // `at` counts from 0 and lineOfByte() from 1, hence the added 1.
        throw AssetError(source_, at == std::string_view::npos ? 1 : lineOfByte(text_, at + 1),
                         number.empty() ? "a JSON number is out of range"
                                        : fmt::format("the JSON number {} is out of range", number));
    } catch (const nlohmann::json::exception& e) {
        throw AssetError(source_, 1, fmt::format("the JSON cannot be read: {}", e.what()));
    }
    parsed_ = true;
    // An index of lines from an earlier parse no longer applies; fail() builds a new one if it is
    // needed.
    lines_.reset();
    return document_->root();
}

// Always throws, and callers depend on it: requireField() dereferences its pointer right after a
// check that ends here. The line index is built once, and only for a text that has parsed; before
// that the line is 1.
void JsonReader::fail(const Where& pointer, const std::string& problem) const {
    if (parsed_ && !lines_) lines_ = std::make_unique<LineIndex>(text_);
    throw AssetError(source_, lines_ ? lines_->lineOf(pointer.pointer()) : 1, problem);
}

// Each place knows only its parent, so the steps are gathered from the inside out and written in
// reverse. Member "items", index 2 and member "a/b" give "/items/2/a~1b"; the root has no parent
// and gives an empty pointer.
std::string JsonWhere::pointer() const {
    std::vector<const JsonWhere*> steps;
    for (const JsonWhere* w = this; w->up_; w = w->up_) steps.push_back(w);
    std::string out;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        out += '/';
        out += (*it)->member_ ? escapePointerToken((*it)->key_) : std::to_string((*it)->index_);
    }
    return out;
}

const char* JsonReader::jsonTypeName(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a bool";
    // Asked before is_number(), which would otherwise call an integer merely "a number".
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}

void JsonReader::requireObject(const json& j, const Where& p, const What& what) const {
    if (!j.is_object()) fail(p, fmt::format("{} must be an object, not {}", what.str(), jsonTypeName(j)));
}

// Refuses a field that is not in `allowed`, so a misspelt optional name is reported rather than
// ignored. Names starting with '_' pass unchecked. The error points at the field itself, not at
// the object around it.
void JsonReader::checkFields(const json& obj, const Where& p, const What& what,
                 std::initializer_list<std::string_view> allowed) const {
    for (const auto& [key, v] : obj.items()) {
        if (key.starts_with('_')) continue;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            fail(child(p, key), fmt::format("{} has an unknown field \"{}\"", what.str(), key));
    }
}

// The wording for an expected type. Callers handle number_integer themselves, as it would come out
// here as "a number".
const char* JsonReader::typeWord(json::value_t type) {
    switch (type) {
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "a bool";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}

// Asking for number_float accepts any number, so 3 will do where 3.5 would; asking for
// number_integer does not accept 3.5.
bool JsonReader::hasType(const json& j, json::value_t type) {
    if (type == json::value_t::number_float) return j.is_number();
    if (type == json::value_t::number_integer) return j.is_number_integer();
    return j.type() == type;
}

// A field that is missing and one set to null are treated alike and give a null pointer. One that
// is present with the wrong type is an error, so a fallback never hides a mistyped value.
const JsonValue* JsonReader::optionalField(const json& obj, const Where& p, const char* key, json::value_t type,
                          const What& what) const {
    const json* it = obj.find(key);
    if (!it || it->is_null()) return nullptr;
    if (!hasType(*it, type))
        fail(child(p, key),
             fmt::format("{}: \"{}\" must be {}, not {}", what.str(), key,
                         type == json::value_t::number_integer ? "an integer" : typeWord(type), jsonTypeName(*it)));
    return it;
}

const JsonValue& JsonReader::requireField(const json& obj, const Where& p, const char* key, json::value_t type,
                         const What& what) const {
    const json* f = optionalField(obj, p, key, type, what);
    // The error is placed at the object, since a missing field has no line of its own.
    if (!f)
        fail(p, fmt::format("{} has no \"{}\" ({})", what.str(), key,
                            type == json::value_t::number_integer ? "an integer" : typeWord(type)));
    return *f;
}

std::string JsonReader::requireString(const json& obj, const Where& p, const char* key, const What& what) const {
    auto s = requireField(obj, p, key, json::value_t::string, what).get<std::string>();
    if (s.empty()) fail(child(p, key), fmt::format("{}: \"{}\" is empty", what.str(), key));
    return s;
}

float JsonReader::number(const json& j, const Where& p, const What& what) const {
    const double v = j.get<double>();
    // The limit lies a little under the largest float (about 3.4e38) and is tested on the double,
    // so the cast below cannot overflow.
    if (!std::isfinite(v) || std::abs(v) > 3.0e38) fail(p, fmt::format("{} is out of range", what.str()));
    return static_cast<float>(v);
}

float JsonReader::requireNumber(const json& obj, const Where& p, const char* key, const What& what) const {
    const auto field = whatOf([&] { return fmt::format("{}: \"{}\"", what.str(), key); });
    return number(requireField(obj, p, key, json::value_t::number_float, what), child(p, key), field);
}

float JsonReader::optionalNumber(const json& obj, const Where& p, const char* key, float fallback,
                     const What& what) const {
    const json* f = optionalField(obj, p, key, json::value_t::number_float, what);
    // The fallback is returned as it is, without the range check a written value gets.
    if (!f) return fallback;
    const auto field = whatOf([&] { return fmt::format("{}: \"{}\"", what.str(), key); });
    return number(*f, child(p, key), field);
}

bool JsonReader::optionalBool(const json& obj, const Where& p, const char* key, bool fallback,
                  const What& what) const {
    const json* f = optionalField(obj, p, key, json::value_t::boolean, what);
    return f ? f->get<bool>() : fallback;
}

int JsonReader::integer(const json& j, const Where& p, const What& what) const {
    // Unsigned values are tested on their own, because a signed read could wrap: 2^64 - 1 would
    // turn into -1 and pass the range check below.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT_MAX)) fail(p, fmt::format("{} is out of range", what.str()));
        return static_cast<int>(v);
    }
    const auto v = j.get<std::int64_t>();
    if (v < INT_MIN || v > INT_MAX) fail(p, fmt::format("{} is out of range", what.str()));
    return static_cast<int>(v);
}

vec3 JsonReader::vector3(const json& j, const Where& p, const What& what) const {
    // All three elements are checked for type before any is read, so a wrong kind or length is
    // reported for the whole array. A number out of range is reported at its own element: for [1,
    // 1e39, 0] the pointer ends in "/1".
    if (!j.is_array() || j.size() != 3 ||
        !std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_number(); }))
        fail(p, fmt::format("{} must be an array of 3 numbers", what.str()));
    return {number(j[0], child(p, std::size_t{0}), what), number(j[1], child(p, std::size_t{1}), what),
            number(j[2], child(p, std::size_t{2}), what)};
}

}  // namespace engine
