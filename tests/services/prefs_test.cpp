/*
 * Tests the preference stores, first with one set of checks that the memory and SQLite stores must
 * both pass, then with the SQLite store against crashes, damaged or foreign files, unusable
 * places, locks and a full disk. Most disk tests follow one path: prepare a file, open a store on
 * it, then open a second store to see what really reached the disk. Each test works in a temporary
 * folder of its own and captures the log, since how often the store complains is part of what is
 * checked. The last part covers how the data folder is chosen from the environment.
 */
#include "engine/services/sqlite_prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>
#include <chrono>
#include <thread>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Helpers

// A folder of its own for one test, removed with everything in it afterwards.
class TempDir {
public:
    // The process id together with two random numbers keeps test programs that run at the same
    // time out of each other's folders.
    TempDir() {
        std::random_device entropy;
        const std::string unique = std::to_string(getpid()) + "-" + std::to_string(entropy()) + std::to_string(entropy());
        path_ = fs::temp_directory_path() / ("wrestle-prefs-" + unique);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The form with an error code is used because an exception leaving a destructor would end
        // the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, so callers that care must check that it
// exists.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT leaves only this function. The calling test is marked as failed but runs on.
    ASSERT_TRUE(out.good()) << "could not write " << file;
}

// The same seed gives the same bytes on every run, and different seeds let a test tell its files
// apart.
std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    return bytes;
}

fs::path withSuffix(fs::path p, const char* suffix) {
    // += appends to the file name itself, giving "prefs.sqlite3-wal", where /= would make a path
    // inside a folder.
    p += suffix;
    return p;
}

// Runs SQL on a database file through a connection of the test's own.
void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK) << file;
    // A store may hold the file for a moment, so the connection waits up to 2 s instead of failing
    // at once.
    sqlite3_busy_timeout(db, 2000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The text is copied before SQLite's buffer is freed, and the assertion comes after the close
    // so that a failure does not leave the connection open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// "prefs.sqlite3.broken-YYYYmmdd-HHMMSS", perhaps with "-N" after it.
bool isMovedAsideName(std::string_view name) {
    constexpr std::string_view prefix = "prefs.sqlite3.broken-";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    // Takes the whole run of digits at the front and says whether its length is right. A count of
    // 0 means one or more, so nine digits fail where eight are wanted.
    const auto digits = [&name](std::size_t count) {
        std::size_t n = 0;
        while (n < name.size() && name[n] >= '0' && name[n] <= '9') ++n;
        const bool ok = count == 0 ? n > 0 : n == count;
        name.remove_prefix(n);
        return ok;
    };
    const auto dash = [&name] {
        if (!name.starts_with('-')) return false;
        name.remove_prefix(1);
        return true;
    };
    if (!digits(8) || !dash() || !digits(6)) return false;
    // "20240501-123005" ends here and is accepted. With "-2" after it the dash and the digit are
    // taken too, while "-wal" fails because no digit follows the dash.
    return name.empty() || (dash() && digits(0) && name.empty());
}

// The files a store was moved aside to (not their -wal/-shm companions), sorted.
std::vector<fs::path> movedAsideFiles(const fs::path& dir) {
    // Names are matched in full, so a store moved aside together with its journal files still
    // counts as one.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (isMovedAsideName(entry.path().filename().string())) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// True when one line of that level contains every piece of text.
bool loggedLine(const LogCapture& log, LogLevel level, std::initializer_list<std::string_view> texts) {
    // The texts must all be in the same record. Pieces spread over several lines do not count.
    for (const LogRecord& record : log.records()) {
        if (record.level != level) continue;
        if (std::all_of(texts.begin(), texts.end(),
                        [&](std::string_view t) { return record.message.find(t) != std::string::npos; }))
            return true;
    }
    return false;
}

struct StoredCase {
    std::string key;
    PrefValue value;
};

// Keys and values that stress the path from the store to the file and back: extremes, empty
// strings, case-only differences, SQL-looking text, bytes beyond ASCII and an embedded NUL.
const std::vector<StoredCase>& storedCases() {
    // The keys are all different, so the list also describes the final contents after every case
    // has been written. The value with the NUL is given its length, 6 + 1 + 5 = 12, because a
    // string built from the bare literal would stop at "before".
    static const std::vector<StoredCase> cases = {
        {"volume", 7},
        {"zero", 0},
        {"negative", -1},
        {"lowest", INT_MIN},
        {"highest", INT_MAX},
        {"Music", 1},
        {"music", std::string("off")},
        {"name", std::string("The Masked Suplex")},
        {"empty", std::string()},
        {"", std::string("value under the empty key")},
        {"it's'; DROP TABLE prefs; --", std::string("'); DELETE FROM prefs; --")},
        {"entrance.theme", std::string("h\xc3\xa9ros \xe2\x80\x94 \xf0\x9f\xa4\xbc")},
        {"with\nnewline", std::string("line one\nline two\ttabbed")},
        {"nul", std::string("before\0after", 12)},
        {"long", std::string(100000, 'x')},
    };
    return cases;
}

std::map<std::string, PrefValue> storedMap() {
    std::map<std::string, PrefValue> expected;
    for (const StoredCase& c : storedCases()) expected[c.key] = c.value;
    return expected;
}

void writeCase(PrefStore& store, const StoredCase& c) {
    // The type held in the value picks the setter, so an int is stored as an int and not as text.
    if (const int* i = std::get_if<int>(&c.value)) store.setInt(c.key, *i);
    else store.setString(c.key, std::get<std::string>(c.value));
}

// ---------------------------------------------------------------------------------------------
// What every store does, in memory or on disk

struct MemoryBackend {
    // The folder is ignored. The parameter is there so that the fixture can open both kinds in the
    // same way.
    static std::unique_ptr<PrefStore> open(const fs::path&) { return std::make_unique<MemoryPrefs>(); }
};

struct SqliteBackend {
    static std::unique_ptr<PrefStore> open(const fs::path& dir) {
        // The "data" folder does not exist yet, so every test on this back end also relies on the
        // store creating it.
        return std::make_unique<SqlitePrefs>(prefsFileIn(dir / "data"));
    }
};

struct BackendNames {
    template <class T>
    static std::string GetName(int) {
        // Gives the typed tests readable names in place of the numbers GoogleTest would use.
        return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
    }
};

template <class Backend>
class PrefStoreTest : public ::testing::Test {
protected:
    // The order of these members matters. The store is opened last and destroyed first, so its
    // folder still exists and its log lines are still captured while it closes.
    TempDir dir_;
    LogCapture log_;
    std::unique_ptr<PrefStore> store_ = Backend::open(dir_.path());
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(PrefStoreTest, Backends, BackendNames);

TYPED_TEST(PrefStoreTest, UnsetKeysReadAsDefaultsWithoutWarnings) {
    PrefStore& store = *this->store_;
    store.setInt("volume", 9);
    store.setString("name", "Rook");

    EXPECT_EQ(store.getInt("difficulty"), 0);
    EXPECT_EQ(store.getInt("difficulty", 3), 3);
    EXPECT_EQ(store.getInt("difficulty", -40), -40);
    EXPECT_EQ(store.getString("nickname"), "");
    // Reading a key that was never set must not create it, so the two written keys are still the
    // only ones.
    EXPECT_EQ(store.all().size(), 2u);
    EXPECT_EQ(this->log_.count(LogLevel::Warning), 0);
    EXPECT_EQ(this->log_.count(LogLevel::Error), 0);
}

TYPED_TEST(PrefStoreTest, KeysAreCaseSensitive) {
    PrefStore& store = *this->store_;
    store.setInt("Music", 4);
    EXPECT_EQ(store.getInt("music", -1), -1);
    EXPECT_EQ(store.getInt("MUSIC", -1), -1);

    // A stored zero differs from an unset key. With -1 as the default, the 0 read back below can
    // only be the stored value.
    store.setInt("music", 0);
    EXPECT_EQ(store.getInt("Music"), 4);
    EXPECT_EQ(store.getInt("music", -1), 0);
    EXPECT_EQ(store.all().size(), 2u);
}

TYPED_TEST(PrefStoreTest, EveryWriteIsReadBackAtOnce) {
    PrefStore& store = *this->store_;
    for (const StoredCase& c : storedCases()) {
        SCOPED_TRACE("key \"" + c.key + "\"");
        writeCase(store, c);
        // The default differs from the value, so handing back the default cannot pass.
        if (const int* i = std::get_if<int>(&c.value)) {
            EXPECT_EQ(store.getInt(c.key, *i == 5 ? 6 : 5), *i);
        } else {
            EXPECT_EQ(store.getString(c.key), std::get<std::string>(c.value));
        }
    }
    // Looks at everything together, so a later write that damaged an earlier key would show here
    // although each read on its own had passed.
    EXPECT_EQ(store.all(), storedMap());
    EXPECT_EQ(this->log_.count(LogLevel::Warning), 0);
}

TYPED_TEST(PrefStoreTest, WritingTheOtherTypeReplacesTheValue) {
    PrefStore& store = *this->store_;
    store.setInt("round.length", 3);
    store.setInt("round.length", 5);
    EXPECT_EQ(store.getInt("round.length"), 5);

    store.setString("round.length", "five minutes");
    EXPECT_EQ(store.getString("round.length"), "five minutes");
    // Compares type and value together, so an int left behind under the key would not match.
    EXPECT_EQ(store.all().at("round.length"), PrefValue(std::string("five minutes")));

    store.setInt("round.length", 2);
    EXPECT_EQ(store.getInt("round.length"), 2);
    // Four writes under one key leave one entry, so a change of type replaces the old entry and
    // does not sit beside it.
    EXPECT_EQ(store.all().size(), 1u);
}

// A stored value and the wrong way to read it. The default matters only for reads as int, since
// getString is called without one.
struct MismatchCase {
    const char* name;
    PrefValue stored;
    bool readAsInt;
    int defaultValue;
};

TYPED_TEST(PrefStoreTest, ReadingTheWrongTypeGivesTheDefaultAndWarns) {
    // The text "12" looks like a number but must still give the default 77, so text is not
    // converted. In the same way a stored 0 read as a string gives an empty string, not "0".
    const MismatchCase cases[] = {
        {"StringReadAsInt", std::string("loud"), true, 0},
        {"StringReadAsIntWithDefault", std::string("12"), true, 77},
        {"EmptyStringReadAsInt", std::string(), true, -3},
        {"IntReadAsString", 42, false, 0},
        {"ZeroReadAsString", 0, false, 0},
    };
    PrefStore& store = *this->store_;
    int index = 0;
    for (const MismatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither type's name appears in the key, so the warning itself must name them.
        const std::string key = "setting." + std::to_string(++index);
        writeCase(store, {key, c.stored});
        // Drops whatever came before, so the count of 1 below belongs to this one read.
        this->log_.clear();

        if (c.readAsInt) {
            EXPECT_EQ(store.getInt(key, c.defaultValue), c.defaultValue);
        } else {
            EXPECT_EQ(store.getString(key), "");
        }
        EXPECT_EQ(this->log_.count(LogLevel::Warning), 1);
        EXPECT_TRUE(loggedLine(this->log_, LogLevel::Warning, {key, "int", "string"}))
            << "the warning must name the key and both types";

        // The mismatched read leaves the stored value alone.
        EXPECT_EQ(store.all().at(key), c.stored);
        if (c.readAsInt) {
            EXPECT_EQ(store.getString(key), std::get<std::string>(c.stored));
        } else {
            EXPECT_EQ(store.getInt(key, -9), std::get<int>(c.stored));
        }
        // The reads with the right type just above must add no warning, so the count stays where
        // it was.
        EXPECT_EQ(this->log_.count(LogLevel::Warning), 1);
    }
}

// ---------------------------------------------------------------------------------------------
// The store on disk

class SqlitePrefsTest : public ::testing::Test {
protected:
    fs::path file() const { return prefsFileIn(dir_.path()); }

    TempDir dir_;
    LogCapture log_;
};

TEST_F(SqlitePrefsTest, CreatesMissingFoldersAndKeepsValuesAcrossReopening) {
    const fs::path nested = prefsFileIn(dir_.path() / "a" / "b");
    {
        // The inner block closes the store before the file is opened again, so this covers an
        // orderly shutdown. The crash tests below cover the other kind.
        SqlitePrefs store(nested);
        ASSERT_TRUE(store.durable());
        for (const StoredCase& c : storedCases()) writeCase(store, c);
        // These two writes swap the types of keys already in the file, so the reopened store must
        // find the new type as well as the new value.
        store.setString("volume", "replaced by a string");
        store.setInt("name", 12);
    }
    ASSERT_TRUE(fs::is_regular_file(nested));

    SqlitePrefs reopened(nested);
    ASSERT_TRUE(reopened.durable());
    auto expected = storedMap();
    expected["volume"] = std::string("replaced by a string");
    expected["name"] = 12;
    EXPECT_EQ(reopened.all(), expected);
    EXPECT_EQ(reopened.getInt("Music"), 1);
    EXPECT_EQ(reopened.getString("music"), "off");
    EXPECT_EQ(log_.count(LogLevel::Error), 0);
    EXPECT_EQ(log_.count(LogLevel::Warning), 0);
    // A healthy file must not be taken for a broken one when it is opened again.
    EXPECT_TRUE(movedAsideFiles(nested.parent_path()).empty());
}

// A second process sees what the first one wrote even though the first never shut the store
// down: its writes had returned, then it died without running a destructor.
class SqlitePrefsCrashTest : public SqlitePrefsTest {
protected:
    // This store is closed properly before the child starts. The old values 3 and "Rook" are thus
    // in the file, and a lost write would show as one of them coming back.
    void SetUp() override {
        SqlitePrefs before(file());
        ASSERT_TRUE(before.durable());
        before.setInt("volume", 3);
        before.setString("name", "Rook");
    }

    // In the child: open the store, overwrite one value and add two. With a pipe, say so through it
    // and wait to be killed; without one, exit at once. Either way no destructor runs.
    [[noreturn]] void writeInChild(int signalFd) {
        auto* store = new SqlitePrefs(file());  // never deleted: the process dies holding it open
        // The byte sent to the parent: 'w' once all three writes have returned, 'n' if the store
        // was not durable.
        char status = 'n';
        if (store->durable()) {
            store->setInt("volume", 8);
            store->setString("name", "Rook \"The Hammer\"");
            store->setInt("difficulty", -2);
            status = 'w';
        }
        if (signalFd >= 0) {
            (void)!::write(signalFd, &status, 1);
            // pause returns after any handled signal, so it is called in a loop. SIGKILL cannot be
            // handled and ends the process here.
            for (;;) pause();
        }
        // _exit runs neither destructors nor exit handlers, while exit would run the handlers and
        // let the copied test program clean up. Code 2 tells the parent that nothing was written.
        _exit(status == 'w' ? 0 : 2);
    }

    void expectChildWritesSurvived() {
        // The writes are still only in the write-ahead log nobody checkpointed; reading them back
        // below is recovery from the crash, not from a clean shutdown.
        const fs::path wal = withSuffix(file(), "-wal");
        // SQLite normally removes this log when the last connection closes, so finding it with
        // content shows that the child did not shut down cleanly.
        ASSERT_TRUE(fs::is_regular_file(wal));
        EXPECT_GT(fs::file_size(wal), 0u);

        SqlitePrefs after(file());
        ASSERT_TRUE(after.durable());
        EXPECT_EQ(after.getInt("volume"), 8);
        EXPECT_EQ(after.getString("name"), "Rook \"The Hammer\"");
        EXPECT_EQ(after.getInt("difficulty"), -2);
        // Volume, name and difficulty: two keys overwritten and one added, with no duplicates from
        // the replayed writes.
        EXPECT_EQ(after.all().size(), 3u);
        EXPECT_EQ(log_.count(LogLevel::Error), 0);
        EXPECT_TRUE(movedAsideFiles(dir_.path()).empty());
    }
};

TEST_F(SqlitePrefsCrashTest, WritesSurviveAnExitWithoutShutdown) {
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    // writeInChild does not return, so the child cannot go on to run the rest of the tests as a
    // second copy.
    if (child == 0) writeInChild(-1);

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have ended by its own exit. A crash by signal would mean something other than
    // what this test sets up.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not open the store or write to it";
    expectChildWritesSurvived();
}

TEST_F(SqlitePrefsCrashTest, WritesSurviveBeingKilled) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        ::close(fds[0]);
        writeInChild(fds[1]);
    }
    ::close(fds[1]);
    // The parent has closed its own writing end, so if the child dies early the read returns 0.
    // With that end still open it would wait for ever.
    char status = 0;
    ssize_t got = 0;
    // A signal may interrupt the read before a byte arrives. That is no answer from the child, so
    // the read is repeated.
    do got = ::read(fds[0], &status, 1);
    while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    // The child is killed and collected before its answer is checked, so a failing check does not
    // leave a paused process behind.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int waitStatus = 0;
    ASSERT_EQ(waitpid(child, &waitStatus, 0), child);

    ASSERT_EQ(got, 1) << "the child died before its writes returned";
    ASSERT_EQ(status, 'w') << "the child could not open the store";
    ASSERT_TRUE(WIFSIGNALED(waitStatus));
    // Makes sure the child died from this signal and not from an earlier crash of its own.
    ASSERT_EQ(WTERMSIG(waitStatus), SIGKILL);
    expectChildWritesSurvived();
}

// ---------------------------------------------------------------------------------------------
// Files that are not a store of ours

struct BrokenFileCase {
    const char* name;
    // Leaves a file at the given path that the store must refuse. A plain function pointer is
    // enough because the lambdas in the table capture nothing.
    void (*make)(const fs::path& file);
};

const BrokenFileCase kBrokenFiles[] = {
    {"RandomBytes", [](const fs::path& file) { writeBytes(file, randomBytes(8192, 1)); }},
    {"RandomBytesWithJournalFilesBeside",
     [](const fs::path& file) {
         // The three files get different seeds and sizes, so a mix-up between them while moving
         // would show in the byte comparison.
         writeBytes(file, randomBytes(4096, 2));
         writeBytes(withSuffix(file, "-wal"), randomBytes(5000, 3));
         writeBytes(withSuffix(file, "-shm"), randomBytes(32768, 4));
     }},
    {"TextFile", [](const fs::path& file) { writeBytes(file, "volume=7\nname=Rook\n"); }},
    {"TruncatedStore",
     [](const fs::path& file) {
         {
             // The store is closed before the file is cut, so its rows are in the main file and
             // not in the log. 300 values of 100 bytes make 30000 bytes, enough for several pages,
             // and halving the file loses whole pages.
             SqlitePrefs store(file);
             for (int i = 0; i < 300; ++i) store.setString("entry." + std::to_string(i), std::string(100, 'v'));
         }
         fs::resize_file(file, fs::file_size(file) / 2);
     }},
    // Cut inside its last page, so its rows read back as empty space rather than as an error.
    {"StoreCutShortInItsLastPage",
     [](const fs::path& file) {
         {
             SqlitePrefs store(file);
             store.setInt("volume", 6);
             store.setString("name", "Rook");
         }
         fs::resize_file(file, fs::file_size(file) - 2048);
     }},
    // A header naming a write format no build of SQLite here knows: it would open read-only.
    {"StoreOfAnUnknownFileFormat",
     [](const fs::path& file) {
         {
             SqlitePrefs store(file);
             store.setInt("volume", 6);
         }
         std::string bytes = readBytes(file);
         // Byte 18 of a SQLite header holds the write version, where 1 and 2 are the known values.
         bytes[18] = 3;
         writeBytes(file, bytes);
     }},
    // The same for the schema format number, which SQLite only checks when it reads the schema.
    {"StoreOfAnUnknownSchemaFormat",
     [](const fs::path& file) {
         {
             SqlitePrefs store(file);
             store.setInt("volume", 6);
         }
         std::string bytes = readBytes(file);
         // The schema format is a four-byte number at offset 44, highest byte first, so byte 47 is
         // its lowest. SQLite knows formats up to 4.
         bytes[47] = 14;
         writeBytes(file, bytes);
     }},
    {"AnotherProgramsDatabase",
     [](const fs::path& file) {
         // A sound database without a prefs table. It opens without an error, so the store has to
         // look at what is inside.
         runSql(file, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 3);");
     }},
    {"AnotherProgramsPrefsTable",
     [](const fs::path& file) {
         // Here the table has the expected name but other columns and another application id, so
         // the name alone must not be enough to accept it.
         runSql(file, "PRAGMA application_id=305419896; CREATE TABLE prefs(id INTEGER PRIMARY KEY, blob BLOB);"
                      "INSERT INTO prefs VALUES(1, x'00ff');");
     }},
};

class SqlitePrefsBrokenFileTest : public SqlitePrefsTest, public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(SqlitePrefsBrokenFileTest, IsMovedAsideAndAFreshStoreStarted) {
    GetParam().make(file());
    std::map<std::string, std::string> original;  // suffix after "prefs.sqlite3" -> bytes
    // Not every case has journal files, so only those present are remembered. They must be read
    // before the store opens, since opening moves them.
    for (const char* suffix : {"", "-wal", "-shm"})
        if (fs::exists(withSuffix(file(), suffix))) original[suffix] = readBytes(withSuffix(file(), suffix));
    // Some cases build their file with a store of their own, and its log lines must not count
    // here.
    log_.clear();

    {
        SqlitePrefs store(file());
        ASSERT_TRUE(store.durable());
        EXPECT_TRUE(store.all().empty());
        // The new store has to take writes as well as open, and the values are checked again after
        // it is closed.
        store.setInt("volume", 11);
        store.setString("name", "Fresh");
        EXPECT_EQ(store.getInt("volume"), 11);
    }

    const std::vector<fs::path> moved = movedAsideFiles(dir_.path());
    ASSERT_EQ(moved.size(), 1u);
    for (const auto& [suffix, bytes] : original) {
        SCOPED_TRACE("original file with suffix \"" + suffix + "\"");
        // A journal file keeps its suffix behind the new name, as in
        // "prefs.sqlite3.broken-20240501-123005-wal". SQLite finds the log by that name, so the
        // set stays together.
        const fs::path aside = withSuffix(moved.front(), suffix.c_str());
        ASSERT_TRUE(fs::is_regular_file(aside)) << aside;
        EXPECT_TRUE(readBytes(aside) == bytes) << "the moved-aside file does not hold the original bytes";
    }
    EXPECT_EQ(log_.count(LogLevel::Error), 1);
    // The quotes are part of the search. Without them the old path would be found inside the new
    // one, which begins with it, and a line naming only the new path would pass.
    const std::string oldPath = "\"" + file().string() + "\"";
    const std::string newPath = "\"" + moved.front().string() + "\"";
    EXPECT_TRUE(loggedLine(log_, LogLevel::Error, {oldPath, newPath}))
        << "the error must name the old and the new path";

    // The fresh store lives at the original path.
    SqlitePrefs reopened(file());
    EXPECT_TRUE(reopened.durable());
    EXPECT_EQ(reopened.getInt("volume"), 11);
    EXPECT_EQ(reopened.getString("name"), "Fresh");
    EXPECT_EQ(reopened.all().size(), 2u);
    // Opening the fresh store again must not move anything, so both the number of files and the
    // number of errors stay at one.
    EXPECT_EQ(movedAsideFiles(dir_.path()).size(), 1u);
    EXPECT_EQ(log_.count(LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, SqlitePrefsBrokenFileTest, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SqlitePrefsTest, EachBrokenFileKeepsItsOwnCopy) {
    // Equal sizes and different seeds mean that only the contents tell the two files apart.
    const std::string first = randomBytes(3000, 10);
    const std::string second = randomBytes(3000, 11);
    writeBytes(file(), first);
    { SqlitePrefs store(file()); }
    // The second file usually follows within the same second, so the time in the name is not
    // enough and the "-N" ending has to keep the copies apart.
    writeBytes(file(), second);
    { SqlitePrefs store(file()); }

    const std::vector<fs::path> moved = movedAsideFiles(dir_.path());
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents = {readBytes(moved[0]), readBytes(moved[1])};
    // Both lists are sorted by content, so the test does not depend on which of the two names
    // comes first.
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(contents == expected) << "a later move aside overwrote an earlier one";
    EXPECT_EQ(log_.count(LogLevel::Error), 2);
}

// The counterpart of BrokenFileCase: files the store must open where they are, with the contents
// it should then report.
struct KeptFileCase {
    const char* name;
    void (*make)(const fs::path& file);
    std::map<std::string, PrefValue> expected;
};

// The first two cases hold no tables, one being zero bytes long and the other a database with only
// its version set. Nothing in them could be lost, so they are used in place and read as empty.
const KeptFileCase kKeptFiles[] = {
    {"EmptyFile", [](const fs::path& file) { writeBytes(file, ""); }, {}},
    {"EmptyDatabase", [](const fs::path& file) { runSql(file, "PRAGMA user_version=1;"); }, {}},
    {"OurStore",
     [](const fs::path& file) {
         SqlitePrefs store(file);
         store.setInt("volume", 6);
         store.setString("name", "Rook");
     },
     {{"volume", 6}, {"name", std::string("Rook")}}},
};

class SqlitePrefsKeptFileTest : public SqlitePrefsTest, public ::testing::WithParamInterface<KeptFileCase> {};

TEST_P(SqlitePrefsKeptFileTest, IsOpenedInPlace) {
    GetParam().make(file());
    log_.clear();

    SqlitePrefs store(file());
    ASSERT_TRUE(store.durable());
    EXPECT_EQ(store.all(), GetParam().expected);
    // A store that could only be read would pass the checks above, so one write is tried as well,
    // and it must not log an error.
    store.setInt("added", 1);
    EXPECT_TRUE(movedAsideFiles(dir_.path()).empty());
    EXPECT_EQ(log_.count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, SqlitePrefsKeptFileTest, ::testing::ValuesIn(kKeptFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SqlitePrefsTest, RowsTheGameCannotHoldAreSkippedAndTheRestKept) {
    {
        SqlitePrefs store(file());
        store.setInt("volume", 5);
        store.setString("name", "Rook");
    }
    // A fraction, a number too large and raw bytes: 1099511627776 is 2 to the power of 40, while a
    // 32-bit int ends at 2147483647. All three are valid rows to SQLite, so the file itself is not
    // damaged.
    runSql(file(), "INSERT INTO prefs VALUES('speed', 1.5), ('huge', 1099511627776), ('raw', x'0102');");
    log_.clear();

    SqlitePrefs store(file());
    ASSERT_TRUE(store.durable());
    EXPECT_EQ(store.all(), (std::map<std::string, PrefValue>{{"volume", 5}, {"name", std::string("Rook")}}));
    // The skipped number reads as unset and gives the default. It must not be cut down to the bits
    // that fit, which would give 0.
    EXPECT_EQ(store.getInt("huge", -1), -1);
    EXPECT_TRUE(loggedLine(log_, LogLevel::Warning, {"speed"}));
    EXPECT_TRUE(loggedLine(log_, LogLevel::Warning, {"huge"}));
    EXPECT_TRUE(loggedLine(log_, LogLevel::Warning, {"raw"}));
    EXPECT_TRUE(movedAsideFiles(dir_.path()).empty());
    EXPECT_EQ(log_.count(LogLevel::Error), 0);

    // Writing a skipped key replaces the row the game could not read.
    store.setInt("huge", 9);
    // The first store is still open, so this also shows that the write reached the file without
    // waiting for a close.
    SqlitePrefs reopened(file());
    EXPECT_EQ(reopened.getInt("huge"), 9);
}

// ---------------------------------------------------------------------------------------------
// Places the store cannot live

struct UnusablePlaceCase {
    const char* name;
    fs::path (*make)(const fs::path& dir);  // returns the store file to open
};

const UnusablePlaceCase kUnusablePlaces[] = {
    {"FolderUnderARegularFile",
     [](const fs::path& dir) {
         // The missing folder would have to be created below a regular file, which the system
         // refuses.
         writeBytes(dir / "blocker", "not a folder");
         return prefsFileIn(dir / "blocker" / "wrestle");
     }},
    {"ParentIsARegularFile",
     [](const fs::path& dir) {
         // Here no folder is missing. The parent of the store file exists but is not a folder.
         writeBytes(dir / "blocker", "not a folder");
         return prefsFileIn(dir / "blocker");
     }},
    {"FileIsAFolder",
     [](const fs::path& dir) {
         // The path of the store is itself a folder, and "inside" keeps it from being empty, so it
         // could not be replaced by a simple removal.
         fs::create_directories(prefsFileIn(dir) / "inside");
         return prefsFileIn(dir);
     }},
};

class SqlitePrefsUnusablePlaceTest : public SqlitePrefsTest, public ::testing::WithParamInterface<UnusablePlaceCase> {};

TEST_P(SqlitePrefsUnusablePlaceTest, KeepsWorkingFromMemory) {
    const fs::path target = GetParam().make(dir_.path());
    log_.clear();

    SqlitePrefs store(target);
    EXPECT_FALSE(store.durable());
    store.setInt("volume", 4);
    store.setString("name", "Rook");
    // A second write to the same key checks that the store in memory replaces values like the one
    // on disk.
    store.setInt("volume", 5);
    EXPECT_EQ(store.getInt("volume"), 5);
    EXPECT_EQ(store.getString("name"), "Rook");

    // The failed opening is reported once, and the three writes after it add nothing.
    EXPECT_EQ(log_.count(LogLevel::Error), 1);
    EXPECT_TRUE(loggedLine(log_, LogLevel::Error, {target.string()}));
    EXPECT_TRUE(movedAsideFiles(dir_.path()).empty());
    // The first two cases leave a "blocker" file and the third does not, so its presence tells
    // which obstacle must still be there unharmed.
    if (fs::exists(dir_.path() / "blocker")) {
        EXPECT_EQ(readBytes(dir_.path() / "blocker"), "not a folder");
    } else {
        EXPECT_TRUE(fs::is_directory(target / "inside")) << "the folder in the way must be left alone";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SqlitePrefsUnusablePlaceTest, ::testing::ValuesIn(kUnusablePlaces),
                         [](const auto& test) { return std::string(test.param.name); });

// Trouble that is not the file's fault must never cost the player their store.
TEST_F(SqlitePrefsTest, AStoreThatCannotBeOpenedRightNowIsLeftInPlace) {
    {
        SqlitePrefs store(file());
        store.setInt("volume", 6);
    }
    // The bytes are taken after the store has closed, so they are the settled contents that must
    // be found unchanged later.
    const std::string bytes = readBytes(file());
    const fs::path blocker = withSuffix(file(), "-wal");
    fs::create_directory(blocker);  // SQLite cannot open its write-ahead log
    log_.clear();
    {
        SqlitePrefs store(file());
        EXPECT_FALSE(store.durable());
        // The value lives in memory for this run. It must not reach the file, which is checked
        // byte by byte once the store has closed.
        store.setInt("volume", 2);
        EXPECT_EQ(store.getInt("volume"), 2);
        EXPECT_EQ(log_.count(LogLevel::Error), 1);
    }
    EXPECT_TRUE(movedAsideFiles(dir_.path()).empty());
    EXPECT_TRUE(readBytes(file()) == bytes);

    fs::remove(blocker);
    SqlitePrefs later(file());
    EXPECT_TRUE(later.durable());
    // The 6 from before the trouble is back, while the 2 set in between is gone because it was
    // held only in memory.
    EXPECT_EQ(later.getInt("volume"), 6);
}

// Polls until the store has written everything it held, or a generous bound passes.
bool drained(const SqlitePrefs& store) {
    // 400 rounds of 10 ms give about 4 s. Only the count is read, so the store has to retry by
    // itself without a further write to prompt it.
    for (int i = 0; i < 400 && store.unsavedChanges() > 0; ++i) usleep(10000);
    return store.unsavedChanges() == 0;
}

TEST_F(SqlitePrefsTest, WritesRefusedByTheFileAreWrittenWhenItTakesThemAgain) {
    SqlitePrefs store(file());
    ASSERT_TRUE(store.durable());
    // These two values reach the file before the triggers exist, so they are what another reader
    // should see during the outage. One trigger covers new rows and the other covers changed rows.
    store.setInt("volume", 1);
    store.setInt("coins", 10);
    // Another connection makes every write to the table fail until further notice.
    runSql(file(),
           "CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk refuses'); END;"
           "CREATE TRIGGER refuse_update BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'disk refuses'); END;");
    log_.clear();

    store.setInt("volume", 2);
    store.setString("name", "Rook");
    store.setInt("coins", 5);
    store.setInt("coins", 7);
    EXPECT_EQ(store.getInt("volume"), 2);
    EXPECT_EQ(store.getInt("coins"), 7);
    // Changes are held by key. Volume, name and coins make three, and the coins value 5 was
    // replaced by 7 before either could be written.
    EXPECT_EQ(store.unsavedChanges(), 3u);
    EXPECT_EQ(log_.count(LogLevel::Error), 1) << "one line for the outage, not one per write";
    EXPECT_TRUE(loggedLine(log_, LogLevel::Error, {file().string(), "disk refuses"}));
    {
        // A second store reads the file itself and finds the old values, while the first already
        // answers with the new ones.
        SqlitePrefs meanwhile(file());
        EXPECT_EQ(meanwhile.all(), (std::map<std::string, PrefValue>{{"volume", 1}, {"coins", 10}}));
    }

    runSql(file(), "DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
    ASSERT_TRUE(drained(store)) << "the held changes were never written";
    EXPECT_TRUE(loggedLine(log_, LogLevel::Info, {file().string(), "takes writes again", "3 held changes"}));
    // A write after the recovery must go straight through. The error count stays at one, so the
    // outage is over for the store too.
    store.setInt("rounds", 3);
    EXPECT_EQ(log_.count(LogLevel::Error), 1);

    SqlitePrefs reopened(file());
    EXPECT_EQ(reopened.all(),
              (std::map<std::string, PrefValue>{{"volume", 2}, {"coins", 7}, {"name", std::string("Rook")}, {"rounds", 3}}));
}

// Another program holding the file's lock must neither stop the game for the busy timeout at
// every save nor cost it those saves.
TEST_F(SqlitePrefsTest, WritesWhileAnotherProgramHoldsTheLockNeitherWaitNorGetLost) {
    SqlitePrefs store(file());
    ASSERT_TRUE(store.durable());
    store.setInt("coins", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // This transaction keeps other connections from writing until its COMMIT, although it changes
    // nothing itself.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    log_.clear();

    const auto started = std::chrono::steady_clock::now();
    // The values run from 2 to 21, which is 20 writes, and the name below makes 21. If each waited
    // 2 s for the lock, the loop would take 42 s.
    for (int i = 2; i <= 21; ++i) store.setInt("coins", i);
    store.setString("name", "Rook");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Before, each of these 21 writes waited out a 2 s busy timeout.
    EXPECT_LT(took, 2.0) << "writes waited for the lock";
    // Twenty writes to coins count as one held change because the last replaces the others. The
    // name is the second.
    EXPECT_EQ(store.unsavedChanges(), 2u);
    EXPECT_EQ(log_.count(LogLevel::Error), 1);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(drained(store));
    SqlitePrefs reopened(file());
    EXPECT_EQ(reopened.all(), (std::map<std::string, PrefValue>{{"coins", 21}, {"name", std::string("Rook")}}));
}

// Closing a store whose lock is taken a moment longer still gets the held change in.
TEST_F(SqlitePrefsTest, ClosingWaitsBrieflyForAHeldChange) {
    { SqlitePrefs(file()).setInt("coins", 1); }
    // The lock is taken through a connection of the test's own, opened here but left idle until
    // the store below is open.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // Declared outside the block because the thread must outlive the store, whose destructor runs
    // while the thread still holds back the COMMIT.
    std::thread release;
    {
        SqlitePrefs store(file());
        // The lock comes after the store has opened, so it is the write that meets it and not the
        // opening.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        store.setInt("coins", 9);
        EXPECT_EQ(store.unsavedChanges(), 1u);
        release = std::thread([other] {
            // The block ends right after the thread starts, so the store begins to close with
            // about 300 ms of lock left and has to wait that out.
            usleep(300000);
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    // The thread still uses the connection, so it must have finished before the connection is
    // closed.
    release.join();
    sqlite3_close(other);
    SqlitePrefs reopened(file());
    EXPECT_EQ(reopened.getInt("coins"), 9);
}

// A real full disk: a small tmpfs of the test's own (skipped where it may not mount one). The
// outage is called a full disk, and once space is free again the held changes all go in.
TEST_F(SqlitePrefsTest, AFullDiskHoldsTheChangesUntilThereIsRoomAgain) {
    const fs::path disk = dir_.path() / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "cannot mount a small disk here: " << std::strerror(errno);
    // Declared before the stores, so it runs after they have closed, and also when an assertion
    // leaves the test early. The disk is gone before the temporary folder is removed, and
    // MNT_DETACH lets the unmount succeed even if something still uses it.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const fs::path file = prefsFileIn(disk);
    {
        SqlitePrefs store(file);
        ASSERT_TRUE(store.durable());
        store.setInt("Coin", 1);
        const fs::path filler = disk / "filler";
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string block(1 << 16, 'x');
            // Eight blocks of 65536 bytes are 512 KiB, the size of the whole disk, so they fill
            // whatever the store left free. The last writes fail, and the stream simply keeps that
            // state.
            for (int i = 0; i < 8; ++i) out << block;
        }
        log_.clear();
        for (int i = 0; i < 200; ++i) store.setString("entry." + std::to_string(i), std::string(200, 'v'));
        store.setInt("Coin", 42);
        // How many writes still find room depends on space the store already had, so the test asks
        // for more than none and not for an exact number.
        ASSERT_GT(store.unsavedChanges(), 0u) << "the disk was not full";
        EXPECT_EQ(log_.count(LogLevel::Error), 1);
        EXPECT_TRUE(loggedLine(log_, LogLevel::Error, {file.string(), "the disk is full"}));

        fs::remove(filler);
        // Removing the filler is the only change, so the held entries must go in through the
        // store's own retries.
        ASSERT_TRUE(drained(store));
        EXPECT_TRUE(loggedLine(log_, LogLevel::Info, {"takes writes again"}));
    }
    SqlitePrefs reopened(file);
    EXPECT_EQ(reopened.getInt("Coin"), 42);
    // 200 entries and Coin make 201, so neither a write that fitted nor one that was held has been
    // lost.
    EXPECT_EQ(reopened.all().size(), 201u);
}

TEST(StoreErrorTextTest, AFullDiskIsCalledSoWhateverCodeCarriesIt) {
    // The first and fourth cases share one SQLite code and message, and only the system error
    // differs, so the code alone cannot decide. A used-up quota counts as a full disk, as does
    // SQLITE_FULL without a system error. With no message at all, SQLite's general text for the
    // code is used.
    const struct {
        int rc;
        int systemErrno;
        std::string message;
        std::string expected;
    } cases[] = {
        {SQLITE_IOERR_WRITE, ENOSPC, "disk I/O error", "the disk is full"},
        {SQLITE_IOERR_FSYNC, EDQUOT, "disk I/O error", "the disk is full"},
        {SQLITE_FULL, 0, "database or disk is full", "the disk is full"},
        {SQLITE_IOERR_WRITE, EIO, "disk I/O error", "disk I/O error"},
        {SQLITE_BUSY, 0, "database is locked", "database is locked"},
        {SQLITE_CONSTRAINT, 0, "", sqlite3_errstr(SQLITE_CONSTRAINT)},
    };
    for (const auto& c : cases) EXPECT_EQ(describeStoreError(c.rc, c.systemErrno, c.message), c.expected) << c.message;
}

// ---------------------------------------------------------------------------------------------
// Where the game keeps its data

class PrefsDataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order here is the order TearDown relies on: index 0 is XDG_DATA_HOME and index 1 is
        // HOME.
        saved_ = {save("XDG_DATA_HOME"), save("HOME")};
    }
    void TearDown() override {
        set("XDG_DATA_HOME", saved_[0]);
        set("HOME", saved_[1]);
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        // No value removes the variable, while an empty string sets it to empty. The cases below
        // need both, since the two are different states for the program.
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

private:
    static std::optional<std::string> save(const char* name) {
        const char* value = std::getenv(name);
        // The text is copied because the pointer from getenv may no longer be valid once the
        // variable is changed.
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::vector<std::optional<std::string>> saved_;
};

// No value for xdg or home means the variable is not set at all. The warnings field says how many
// the choice of folder should log.
struct DataDirCase {
    const char* name;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path expected;
    int warnings;
};

TEST_F(PrefsDataDirTest, FollowsTheEnvironment) {
    // An empty or relative XDG_DATA_HOME is passed over without a word as long as HOME can be
    // used. The one warning comes when neither helps and the relative folder "wrestle-data" is
    // used, and an empty HOME counts as none.
    const DataDirCase cases[] = {
        {"XdgAbsolute", "/srv/player/data", "/srv/player", "/srv/player/data/wrestle", 0},
        {"XdgWithTrailingSlash", "/srv/player/data/", "/srv/player", "/srv/player/data/wrestle", 0},
        {"XdgWithoutHome", "/srv/player/data", std::nullopt, "/srv/player/data/wrestle", 0},
        {"XdgUnset", std::nullopt, "/srv/player", "/srv/player/.local/share/wrestle", 0},
        {"XdgEmpty", "", "/srv/player", "/srv/player/.local/share/wrestle", 0},
        {"XdgRelative", "relative/data", "/srv/player", "/srv/player/.local/share/wrestle", 0},
        {"NothingSet", std::nullopt, std::nullopt, "wrestle-data", 1},
        {"NothingUsable", "relative/data", "", "wrestle-data", 1},
    };
    for (const DataDirCase& c : cases) {
        SCOPED_TRACE(c.name);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        // A new capture for each case starts the count at zero, so warnings from one case cannot
        // be counted in the next.
        LogCapture log;
        const fs::path dir = defaultDataDir();
        // Both paths are brought to normal form first, so a doubled separator or similar
        // difference in spelling does not fail the case.
        EXPECT_EQ(dir.lexically_normal(), c.expected.lexically_normal()) << dir;
        EXPECT_EQ(log.count(LogLevel::Warning), c.warnings);
    }
}

}  // namespace
}  // namespace engine
