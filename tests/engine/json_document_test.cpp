// The data files' JSON document: whichever parser reads a text, it accepts and rejects what the
// JSON library does, with the library's own message, and holds the values the library's DOM holds,
// of the same kinds (an unsigned integer, an integer or a float), members by name, the last of a
// repeated name kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sim/animation_asset.h"
#include "engine/sim/json_reader.h"

namespace {

using engine::JsonDocument;
using engine::JsonValue;
using Library = nlohmann::json;

// Where `ours` and the library's DOM part, as a JSON pointer and what differs; empty when alike.
std::string differenceFrom(const JsonValue& ours, const Library& theirs, const std::string& at = "") {
    using T = JsonValue::value_t;
    // Turns the library's kind into ours so the two can be compared. The default stands for
    // floats: the library's remaining kinds, binary and discarded, do not come out of a text parse
    // that throws on errors.
    auto kind = [](const Library& j) {
        switch (j.type()) {
            case Library::value_t::null: return T::null;
            case Library::value_t::object: return T::object;
            case Library::value_t::array: return T::array;
            case Library::value_t::string: return T::string;
            case Library::value_t::boolean: return T::boolean;
            case Library::value_t::number_integer: return T::number_integer;
            case Library::value_t::number_unsigned: return T::number_unsigned;
            default: return T::number_float;
        }
    };
    // Kinds are compared before values, so 1 against 1.0 counts as a difference although the
    // numbers are equal. It also means that each `get` below asks both sides for the kind they
    // really hold.
    if (ours.type() != kind(theirs)) return at + ": another kind of value than " + theirs.dump();
    switch (ours.type()) {
        case T::null: return {};
        case T::boolean: return ours.get<bool>() == theirs.get<bool>() ? std::string() : at + ": another bool";
        case T::string:
            return ours.get<std::string>() == theirs.get<std::string>() ? std::string() : at + ": another string";
        case T::number_integer:
            return ours.get<std::int64_t>() == theirs.get<std::int64_t>() ? std::string() : at + ": another integer";
        // Unsigned values are read in 64 unsigned bits, since 18446744073709551615 from the table
        // would not fit a signed read.
        case T::number_unsigned:
            return ours.get<std::uint64_t>() == theirs.get<std::uint64_t>() ? std::string() : at + ": another unsigned";
        case T::number_float: {
            const double a = ours.get<double>(), b = theirs.get<double>();
            // Comparing the bytes tells -0.0 from 0.0, which `==` would call equal, and lets no
            // rounding difference through, however small.
            return std::memcmp(&a, &b, sizeof a) == 0 ? std::string() : at + ": another float than " + theirs.dump();
        }
        case T::array: {
            // Equal sizes must be settled first, since the loop indexes both arrays by the length
            // of ours.
            if (ours.size() != theirs.size()) return at + ": another number of elements";
            // The path grows by one step per level and the first difference found ends the search:
            // a wrong second element under "a" is reported as "/a/1: ...".
            for (std::size_t i = 0; i < ours.size(); ++i)
                if (auto d = differenceFrom(ours[i], theirs[i], at + "/" + std::to_string(i)); !d.empty()) return d;
            return {};
        }
        case T::object: {
            // With the sizes equal, `mine` can step along with the library's loop without running
            // past its end.
            if (ours.size() != theirs.size()) return at + ": another number of members";
            // The library keeps an object's members in a map sorted by name, so ours must come out
            // in that order too: "b", "a", "b", "c" in the text is walked as "a", "b", "c".
            auto mine = ours.items().begin();
            for (const auto& [key, value] : theirs.items()) {
                if (mine->key != key) return at + ": member \"" + std::string(mine->key) + "\" where \"" + key + "\" is";
                // The addresses are compared, not the values: a lookup by name has to land on the
                // very member that the walk visits, also where a name was repeated in the text.
                if (ours.find(key) != &mine->value) return at + ": \"" + key + "\" not found by its name";
                if (auto d = differenceFrom(mine->value, value, at + "/" + key); !d.empty()) return d;
                ++mine;
            }
            return {};
        }
    }
    // Reached only if the kind matches none of the cases, as every case above returns.
    return {};
}

// One text and the parser expected to read it. The text is a std::string because some of the texts
// hold zero bytes.
struct Case {
    const char* name;
    std::string text;
    // Fast and Library are checked against `readFast()`, while Either leaves the choice of parser
    // open. Inside this struct the enumerator hides the alias `Library`; outside it, the bare name
    // still means the JSON library.
    enum Path { Fast, Library, Either } path;
};

// Gives that many empty arrays inside one another: `nested(2)` is "[[]]". The depth must not be
// negative, as the cast would turn it into a huge length.
std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// Texts either parser might take differently: the fast one must agree with the library on each,
// and it must really read the plain ones itself.
const std::vector<Case>& cases() {
    // Built once and shared by the tests that walk it. Library as the path does not mean that the
    // text is rejected: "caf\xC3\xA9" is valid JSON, yet it is expected to go to the library.
    // Texts with a zero byte give their length, such as 7 for `["a\0b"]`, because a string made
    // from the pointer alone would end at the zero.
    static const std::vector<Case> table = {
        {"members by name, the last of a name kept", R"({"b": 1, "a": [true, false, null], "b": 3, "c": {}})", Case::Fast},
        {"a name repeated once unescaped", R"({"a\u0062": 1, "ab": 2, "a": {"x": 1, "x": [2]}})", Case::Fast},
        {"many members", R"({"k": 1, "j": 2, "i": 3, "h": 4, "g": 5, "f": 6, "e": 7, "d": 8, "c": 9, "b": 10, "a": 11, "e": 12})",
         Case::Fast},
        {"integers at the edges of 32 and 64 bits",
         "[0, -0, 1, -1, 2147483647, 2147483648, -2147483648, -2147483649, 4294967295, 4294967296, "
         "9223372036854775807, 9223372036854775808, -9223372036854775808, -9223372036854775809, "
         "18446744073709551615, 18446744073709551616, 123456789012345678901234567890]",
         Case::Fast},
        {"floats", "[1.5, -0.0, 0.0, 1e2, 1E+2, 1e-2, -2.5e-3, 0.1, 3.4028235e38, 1.7976931348623157e308, "
                   "2.2250738585072014e-308, 4.9e-324, 0.1000000000000000055511151231257827021181583404541015625]",
         Case::Fast},
        {"a float too small for a double", "[1e-400, -1e-400]", Case::Either},
        {"a number beyond a double", "[1e999]", Case::Library},
        {"a negative number beyond a double", "{\"a\": -1.0e309}", Case::Library},
        {"an integer beyond a double", "[1" + std::string(400, '0') + "]", Case::Library},
        {"NaN", "[NaN]", Case::Library},
        {"Infinity", "[Infinity]", Case::Library},
        {"minus Infinity", "[-Infinity]", Case::Library},
        {"leading zero", "[01]", Case::Library},
        {"a lone minus", "[-]", Case::Library},
        {"no fraction digits", "[1.]", Case::Library},
        {"no integer digits", "[.5]", Case::Library},
        {"a plus sign", "[+1]", Case::Library},
        {"no exponent digits", "[1e]", Case::Library},
        {"hexadecimal", "[0x10]", Case::Library},
        {"a byte-order mark", "\xEF\xBB\xBF{\"a\": 1}", Case::Library},
        {"half a byte-order mark", "\xEF\xBB{\"a\": 1}", Case::Library},
        {"UTF-8 in a string", "[\"caf\xC3\xA9\"]", Case::Library},
        {"UTF-8 in a name", "{\"caf\xC3\xA9\": 1}", Case::Library},
        {"a broken UTF-8 sequence", "[\"\xC3\x28\"]", Case::Library},
        {"an overlong UTF-8 sequence", "[\"\xC0\xAF\"]", Case::Library},
        {"a surrogate in UTF-8", "[\"\xED\xA0\x80\"]", Case::Library},
        {"a stray continuation byte", "[\"\x80\"]", Case::Library},
        {"a byte beyond ASCII outside a string", "[1, \xC3\xA9]", Case::Library},
        {"an escaped letter", R"(["\u0041\u007a"])", Case::Fast},
        {"an escaped zero", R"(["a\u0000b"])", Case::Fast},
        {"an escaped letter beyond ASCII", R"(["\u00e9"])", Case::Library},
        {"an escaped surrogate pair", R"(["\ud83d\ude00"])", Case::Library},
        {"a lone high surrogate", R"(["\ud800"])", Case::Library},
        {"a lone low surrogate", R"(["\udc00"])", Case::Library},
        {"a high surrogate and a letter", R"(["\ud800\u0041"])", Case::Library},
        {"short escape", R"(["\u12"])", Case::Library},
        {"the simple escapes", R"(["\"\\\/\b\f\n\r\t"])", Case::Fast},
        {"an unknown escape", R"(["\x"])", Case::Library},
        {"a raw tab in a string", "[\"a\tb\"]", Case::Library},
        {"a raw line break in a string", "[\"a\nb\"]", Case::Library},
        {"a raw escape character in a long string", "[\"" + std::string(40, 'x') + "\x1B" + std::string(40, 'x') + "\"]",
         Case::Library},
        {"a raw unit separator in a long name", "{\"" + std::string(33, 'k') + "\x1F\": 1}", Case::Library},
        {"delete in a string", "[\"\x7F\"]", Case::Fast},
        {"a zero byte in a string", std::string("[\"a\0b\"]", 7), Case::Library},
        {"a zero byte between values", std::string("[1,\0 2]", 7), Case::Library},
        {"a zero byte after the document", std::string("{}\0", 3), Case::Library},
        {"a zero byte and more after the document", std::string("{}\0{}", 5), Case::Library},
        {"single quotes", "['a']", Case::Library},
        {"a trailing comma in an array", "[1, 2,]", Case::Library},
        {"a trailing comma in an object", "{\"a\": 1,}", Case::Library},
        {"a comment", "[1 /* one */]", Case::Library},
        {"a line comment", "[1] // one", Case::Library},
        {"something after the document", "{} x", Case::Library},
        {"a second document", "{} {}", Case::Library},
        {"white space around", " \t\r\n{\"a\" : [ 1 , 2 ] }\n\n", Case::Fast},
        {"a form feed as white space", "\f[1]", Case::Library},
        {"a vertical tab as white space", "[1,\v2]", Case::Library},
        {"nothing", "", Case::Library},
        {"only white space", "  \n ", Case::Library},
        {"a bare literal", "true", Case::Fast},
        {"a bare string", "\"x\"", Case::Fast},
        {"a bare number", "-12.5e1", Case::Fast},
        {"a broken literal", "[tru]", Case::Library},
        {"a literal in capitals", "[True]", Case::Library},
        {"a name that is no string", "{a: 1}", Case::Library},
        {"no colon", "{\"a\" 1}", Case::Library},
        {"an unclosed object", "{\"a\": [1, 2]", Case::Library},
        {"an unclosed string", "[\"abc", Case::Library},
        {"a close of the other kind", "[1, 2}", Case::Library},
        {"nested as deep as the fast parser goes", nested(150), Case::Fast},
        {"nested deeper", nested(1000), Case::Library},
        {"nested deeper and left open", std::string(5000, '['), Case::Library},
    };
    return table;
}

TEST(JsonDocumentTest, EveryTextIsTakenAsTheJsonLibraryTakesIt) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Stays empty when the library accepts the text, and is used below as the sign of that.
        std::string theirError;
        Library theirs;
        try {
            // The library's own result is the yardstick. Its exception base class covers syntax
            // errors as well as numbers out of range, such as 1e999.
            theirs = Library::parse(c.text);
        } catch (const Library::exception& e) {
            theirError = e.what();
        }
        std::string ourError;
        try {
            // The constructor throws on a text it rejects, which skips the checks below and leaves
            // the message in `ourError`.
            const JsonDocument doc(c.text);
            // After a rejection `theirs` is still the null value it started as, so there is
            // nothing to compare with.
            if (theirError.empty()) {
                EXPECT_EQ(differenceFrom(doc.root(), theirs), "");
            }
            if (c.path != Case::Either) {
                EXPECT_EQ(doc.readFast(), c.path == Case::Fast);
            }
            // Forces the library's route for the same text, so a text meant for the fast parser
            // has its values checked by both routes.
            const JsonDocument byLibrary = JsonDocument::readByLibrary(c.text);
            EXPECT_FALSE(byLibrary.readFast());
            if (theirError.empty()) {
                EXPECT_EQ(differenceFrom(byLibrary.root(), theirs), "");
            }
        } catch (const Library::exception& e) {
            ourError = e.what();
        }
        // Both are empty for an accepted text. For a rejected one the whole message has to match,
        // including the position that the library writes into it.
        EXPECT_EQ(ourError, theirError);
        // Checks the table itself: a text listed as Fast has to be valid JSON.
        if (c.path == Case::Fast) {
            EXPECT_EQ(theirError, "") << "a text for the fast parser that the library rejects";
        }
    }
}

// The reads the data files' readers make, on values of every kind.
TEST(JsonDocumentTest, ReadsAnswerAsTheJsonLibrarysDo) {
    // One member for every kind of value, with numbers of all three kinds: -3 is signed, 7
    // unsigned and 2.5 a float.
    const JsonDocument doc(R"({"n": null, "t": true, "i": -3, "u": 7, "f": 2.5, "s": "hi", "a": [1, "x"], "o": {"k": 1}})");
    // Makes sure that the reads below are made on values from the fast parser.
    ASSERT_TRUE(doc.readFast());
    const JsonValue& root = doc.root();
    // What the reads should answer for one member. `asDouble` is looked at only where `number` is
    // true; elsewhere its 0.0 is a filler.
    struct Expect {
        const char* key;
        std::size_t size;
        bool integer, number;
        double asDouble;
    };
    // Sizes follow the library's rule: null counts 0, any other single value 1, and a container
    // its entries. So "hi" has size 1, not 2, while the array "a" has 2.
    const Expect table[] = {{"n", 0, false, false, 0.0}, {"t", 1, false, false, 0.0}, {"i", 1, true, true, -3.0},
                            {"u", 1, true, true, 7.0},   {"f", 1, false, true, 2.5},  {"s", 1, false, false, 0.0},
                            {"a", 2, false, false, 0.0}, {"o", 1, false, false, 0.0}};
    for (const Expect& e : table) {
        SCOPED_TRACE(e.key);
        const JsonValue* v = root.find(e.key);
        // Stops here if the member is missing, since the lines below go through the pointer.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->size(), e.size);
        EXPECT_EQ(v->is_number_integer(), e.integer);
        EXPECT_EQ(v->is_number(), e.number);
        if (e.number) {
            EXPECT_EQ(v->get<double>(), e.asDouble);
        }
    }
    // Both count as integers in the table above; this tells the two integer kinds apart.
    EXPECT_TRUE(root.find("u")->is_number_unsigned());
    EXPECT_FALSE(root.find("i")->is_number_unsigned());
    EXPECT_EQ(root.find("s")->get<std::string>(), "hi");
    // A member whose value is null is still there, unlike a name that the object lacks.
    EXPECT_TRUE(root.contains("n"));
    EXPECT_FALSE(root.contains("missing"));
    // Reads that do not fit the kind of value give an empty answer instead of throwing: a null
    // pointer from `find`, a null value from an index.
    EXPECT_EQ(root.find("a")->find("k"), nullptr);  // no object
    EXPECT_TRUE(root.find("o")->operator[](0).is_null());  // no array
    EXPECT_TRUE(root.find("a")->operator[](2).is_null());  // past the end
    // The parentheses are needed, as `[1]` would otherwise apply to the pointer rather than to the
    // array it points to.
    EXPECT_EQ((*root.find("a"))[1].get<std::string>(), "x");
}

// A document baked at build time is read back as the very document it was: every value of every
// kind, member order, float bits, and which parser read it.
TEST(JsonDocumentTest, ABakedDocumentReadsBackAsTheDocumentItWas) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Library theirs;
        try {
            theirs = Library::parse(c.text);
        } catch (const Library::exception&) {
            continue;  // nothing to bake: the build fails on such a file
        }
        // Goes through the same table as the parser test, so texts read by the fast parser and by
        // the library are both baked.
        const JsonDocument doc(c.text);
        const std::string baked = doc.bake();
        const std::unique_ptr<JsonDocument> back = JsonDocument::fromBaked(baked);
        // A refused form comes back as a null pointer, so this has to hold before `back` is used.
        ASSERT_NE(back, nullptr);
        // Compared with the library's values rather than with `doc`, so a mistake shared by `doc`
        // and its baked form would still show.
        EXPECT_EQ(differenceFrom(back->root(), theirs), "");
        EXPECT_EQ(back->readFast(), doc.readFast());
        // Baking the document that was read back has to give the same bytes again, which also
        // covers what the comparison of values does not look at.
        EXPECT_EQ(back->bake(), baked);
    }
}

// Overwrites four bytes in place, so the length stays as it was. The copy works at any offset,
// aligned or not, but `at + 4` must lie within the string, as nothing here checks it.
void putBaked32(std::string& s, std::size_t at, std::uint32_t v) { std::memcpy(s.data() + at, &v, sizeof v); }
// The same for eight bytes: `at + 8` must lie within the string.
void putBaked64(std::string& s, std::size_t at, std::uint64_t v) { std::memcpy(s.data() + at, &v, sizeof v); }

// A baked form that is cut short, runs on, or names a place outside itself is refused whole, never
// read past its end (the sanitizer pass reads each of these too).
TEST(JsonDocumentTest, ABakedFormThatIsNotWholeIsRefused) {
    // Holds both containers, a nested object and several kinds of single value. Its three members
    // are "a", "b" and the inner "c".
    const std::string baked = JsonDocument(R"({"a": [1, -2, 3.5, "four", true, null], "b": {"c": "d"}})").bake();
    // The undamaged form has to be accepted first; otherwise the refusals below would prove
    // nothing about the damage.
    ASSERT_NE(JsonDocument::fromBaked(baked), nullptr);
    // Tries every shorter length, from the empty form to one that lacks just its last byte.
    for (std::size_t size = 0; size < baked.size(); ++size) {
        EXPECT_EQ(JsonDocument::fromBaked(std::string_view(baked).substr(0, size)), nullptr) << "cut to " << size;
    }
    // One byte too many is refused as well, so the size has to fit exactly.
    EXPECT_EQ(JsonDocument::fromBaked(baked + " "), nullptr);

    // The header is 20 bytes, the root's record 16; then the members' 24 bytes each (key offset,
    // key size, record), then the elements' 16, then the strings.
    constexpr std::size_t kRoot = 20, kMembers = kRoot + 16;
    struct Damage {
        const char* name;
        // A plain function pointer takes only lambdas without captures. They can still use `kRoot`
        // and `kMembers`, because these are compile-time constants read by value.
        void (*apply)(std::string&);
    };
    // Every edit keeps the length, so the refusal must come from the changed value and not from
    // the size. The root's record starts at byte 20, with its kind there, its count at 24 and its
    // place at 28. The first member starts at 36: key offset at 36, key size at 40, its record at
    // 44 and the boolean byte at 45.
    const Damage damages[] = {
        {"another magic word", [](std::string& s) { s[3] = '2'; }},
        {"read fast neither 0 nor 1", [](std::string& s) { putBaked32(s, 16, 2); }},
        {"a kind beyond the last", [](std::string& s) { s[kRoot] = 8; }},
        {"a boolean neither 0 nor 1", [](std::string& s) { s[kMembers + 8 + 1] = 2; }},
        {"the root's members beyond the members", [](std::string& s) { putBaked64(s, kRoot + 8, 2); }},
        {"the root counting more members than there are", [](std::string& s) { putBaked32(s, kRoot + 4, 3); }},
        {"a key beyond the strings", [](std::string& s) { putBaked32(s, kMembers, 1u << 20); }},
        {"a key running past the strings", [](std::string& s) { putBaked32(s, kMembers + 4, 1u << 20); }},
        {"more members than the form holds", [](std::string& s) { putBaked32(s, 4, 9); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Each damage gets a new copy, so every broken form has exactly one fault.
        std::string broken = baked;
        d.apply(broken);
        EXPECT_EQ(JsonDocument::fromBaked(broken), nullptr);
    }
}

// A reader takes the baked document of its file only when its text is byte for byte the one the
// document was baked from; a test's own text of the same name, or another name, is parsed. The
// document baked here is another controller's, so the name read shows which way was taken.
TEST(JsonDocumentTest, AReaderTakesABakedDocumentOnlyForTheTextItWasBakedFrom) {
    // Makes a small controller text in which only the name varies. The name goes in as it is, so
    // it must hold nothing that JSON would need escaped.
    auto controller = [](const char* name) {
        return std::string(R"({"name": ")") + name +
               R"(", "states": [{"name": "Idle", "clip": "idle"}], "clips": [{"name": "idle", "length": 1}]})";
    };
    // Static storage keeps the text and the baked bytes alive after the test ends, so the
    // registration below does not depend on whether they are copied.
    static const std::string text = controller("AsWritten");
    static const std::string baked = JsonDocument(controller("AsBaked")).bake();
    // Pairs the text of one controller with the baked form of another on purpose. A result named
    // "AsBaked" can then come only from the baked form.
    engine::addBakedJson("baked-test/One.json", text, baked);
    struct Read {
        const char* source;
        std::string text;
        const char* name;
    };
    // Only the first read matches in both name and text. The second differs in length, while
    // "AsWrittem" has the same length as "AsWritten" and differs in one letter, so comparing
    // lengths would not be enough. "One.jso" is the registered name without its last letter, so a
    // matching beginning must not count as a match.
    const Read reads[] = {
        {"baked-test/One.json", text, "AsBaked"},
        {"baked-test/One.json", text + "\n", "AsWritten"},
        {"baked-test/One.json", controller("AsWrittem"), "AsWrittem"},
        {"baked-test/Other.json", text, "AsWritten"},
        {"baked-test/One.jso", text, "AsWritten"},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(std::string(r.source) + " " + r.text);
        EXPECT_EQ(engine::AnimatorController::parse(r.text, r.source)->name(), r.name);
    }
    // A form that does not read back is no document at all: the text is parsed.
    static const std::string cut = baked.substr(0, baked.size() - 1);
    // The name and the text both match here, so the form that is one byte short is the one reason
    // left for parsing the text. It has a name of its own to keep it apart from the good entry.
    engine::addBakedJson("baked-test/Cut.json", text, cut);
    EXPECT_EQ(engine::AnimatorController::parse(text, "baked-test/Cut.json")->name(), "AsWritten");
}

}  // namespace
