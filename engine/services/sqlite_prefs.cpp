#include "engine/services/sqlite_prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// The SQLite store

namespace {

// Marks a database file as a preference store of this game ("WRPF").
constexpr std::int32_t kApplicationId = 0x57525046;
constexpr int kBusyTimeoutMs = 2000;  // opening and closing only: a write never waits for a lock
constexpr auto kRetryEvery = std::chrono::milliseconds(250);

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Why an open attempt did not give a usable store.
enum class OpenStatus {
    Ok,
    NotAStore,  // the file holds something else, or a damaged store: move it aside and start fresh
    Unusable,   // the file or its folder cannot be used at all: keep preferences in memory
};

struct OpenResult {
    OpenStatus status = OpenStatus::Ok;
    std::string reason;
};

// Damage and foreign content are the file's fault; everything else (locks, permissions, a full
// disk, no memory) is the environment's, and must never cost the player their file.
bool meansNotAStore(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

OpenResult failure(sqlite3* db, int rc, const char* doing) {
    OpenResult result;
    result.status = meansNotAStore(rc) ? OpenStatus::NotAStore : OpenStatus::Unusable;
    result.reason = fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return result;
}

OpenResult notAStore(std::string reason) { return {OpenStatus::NotAStore, std::move(reason)}; }

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string columnString(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Runs a statement that yields a single value in its first row and column.
int queryInt(sqlite3* db, const char* sql, std::int64_t& out) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    out = sqlite3_column_int64(s.stmt, 0);
    return SQLITE_OK;
}

int queryTexts(sqlite3* db, const char* sql, std::vector<std::string>& out) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) out.push_back(columnString(s.stmt, 0));
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads every row of the table into `values`. Rows no build of the game writes (another value
// type, an integer beyond 32 bits) are skipped with a warning rather than condemning the file.
OpenResult loadRows(sqlite3* db, const std::filesystem::path& file, std::map<std::string, PrefValue>& values) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value, typeof(value) FROM prefs", -1, &s.stmt, nullptr);
    // A table of ours that lacks these columns was not made by the game.
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_ERROR)
            return notAStore(fmt::format("its prefs table is unreadable: {}", sqlite3_errmsg(db)));
        return failure(db, rc, "reading the preferences");
    }
    std::map<std::string, PrefValue> loaded;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        std::string key = columnString(s.stmt, 0);
        switch (sqlite3_column_type(s.stmt, 1)) {
            case SQLITE_INTEGER: {
                const std::int64_t wide = sqlite3_column_int64(s.stmt, 1);
                if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
                    Debug::logWarning(fmt::format("Preference \"{}\" in \"{}\" holds {}, too large for an integer "
                                                  "preference; ignoring it",
                                                  key, file.string(), wide));
                    break;
                }
                loaded[std::move(key)] = static_cast<int>(wide);
                break;
            }
            case SQLITE_TEXT: loaded[std::move(key)] = columnString(s.stmt, 1); break;
            default:
                Debug::logWarning(fmt::format("Preference \"{}\" in \"{}\" holds a {} value; ignoring it", key,
                                              file.string(), columnString(s.stmt, 2)));
                break;
        }
    }
    if (rc != SQLITE_DONE) return failure(db, rc, "reading the preferences");
    values = std::move(loaded);
    return {};
}

// Why a non-empty regular file cannot be a store of ours, judged from its first 100 bytes before
// SQLite sees it (so neither it nor any journal beside it is touched); empty when it may be one.
// Besides foreign content this catches a header naming a file format this build cannot write
// (bytes 18 and 19: 1 for the rollback journal, 2 for WAL), which SQLite would open read-only.
std::string headerProblem(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0 || ec) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};  // unreadable: SQLite reports why
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: the first 16 bytes of every database
    char head[100] = {};
    in.read(head, sizeof head);
    const std::streamsize got = in.gcount();
    if (got < static_cast<std::streamsize>(sizeof kMagic) || !std::equal(kMagic, kMagic + sizeof kMagic, head))
        return "it is not an SQLite database";
    if (got < 20) return "its header is cut short";
    const auto writeVersion = static_cast<unsigned char>(head[18]);
    const auto readVersion = static_cast<unsigned char>(head[19]);
    const auto known = [](unsigned v) { return v == 1 || v == 2; };
    if (!known(writeVersion) || !known(readVersion))
        return fmt::format("its header names a file format this build cannot use (write version {}, read version {})",
                           writeVersion, readVersion);
    // The schema format (bytes 44-47: 1 to 4, or 0 in a file without tables) and the text encoding
    // (bytes 56-59: 1 to 3, or 0) are further format numbers SQLite refuses beyond these.
    const auto word = [&head, got](std::size_t at) -> std::uint32_t {
        if (got < static_cast<std::streamsize>(at + 4)) return 0;
        std::uint32_t v = 0;
        for (std::size_t i = at; i < at + 4; ++i) v = (v << 8) | static_cast<unsigned char>(head[i]);
        return v;
    };
    if (const std::uint32_t schema = word(44); schema > 4)
        return fmt::format("its header names a schema format this build cannot use ({})", schema);
    if (const std::uint32_t encoding = word(56); encoding > 3)
        return fmt::format("its header names an unknown text encoding ({})", encoding);
    return {};
}

// SQLite's page cache takes its pages one by one as a store reads them, instead of making room for
// a batch of them up front and writing a header into each: a store of a few pages then touches a
// few pages of memory, not some twenty. Only possible before SQLite starts, so done once, before
// the first connection; where SQLite already runs (another part of the program opened a database
// first), it keeps the setting it has.
void keepPageCacheOnDemand() {
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        return true;
    }();
    (void)once;
}

// One attempt at opening `file` as a store. On success `out` owns the connection.
OpenResult tryOpen(const std::filesystem::path& file, sqlite3*& out, std::map<std::string, PrefValue>& values) {
    if (std::string problem = headerProblem(file); !problem.empty()) return notAStore(std::move(problem));
    // A relative name starting "file:" would be taken as a URI with options if SQLite has URIs on.
    const std::filesystem::path name = file.is_absolute() ? file : std::filesystem::path(".") / file;
    keepPageCacheOnDemand();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    struct Closer {
        sqlite3*& db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    if (rc != SQLITE_OK) {
        OpenResult result = failure(db, rc, "opening the file");
        result.status = OpenStatus::Unusable;  // nothing was read yet, so nothing speaks against the file
        return result;
    }
    // A file turned down must leave as it came: no checkpoint of its journal into it on close.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) return {OpenStatus::Unusable, "the file is read-only"};
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // First reads of the file: this is where garbage and foreign databases show.
    std::int64_t appId = 0;
    rc = queryInt(db, "PRAGMA application_id", appId);
    if (rc != SQLITE_OK) return failure(db, rc, "reading the file header");
    std::vector<std::string> tables;
    rc = queryTexts(db,
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                    tables);
    if (rc != SQLITE_OK) return failure(db, rc, "reading the schema");

    const bool ours = appId == kApplicationId;
    if (!ours && !tables.empty())
        return notAStore(fmt::format("it is another program's database (application id {}, tables such as \"{}\")",
                                     appId, tables.front()));
    if (ours) {
        std::vector<std::string> problems;
        rc = queryTexts(db, "PRAGMA quick_check", problems);
        if (rc != SQLITE_OK) return failure(db, rc, "checking the file");
        if (problems.size() != 1 || problems.front() != "ok") {
            std::string first = problems.empty() ? "no check result" : problems.front();
            std::replace(first.begin(), first.end(), '\n', ' ');
            return notAStore(fmt::format("it is damaged: {}", first));
        }
    }

    std::vector<std::string> mode;
    rc = queryTexts(db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return failure(db, rc, "switching to WAL mode");
    if (mode.empty() || mode.front() != "wal")
        Debug::logWarning(fmt::format("Preference store \"{}\" could not use WAL mode (it uses \"{}\"); a crash may "
                                      "lose the last change",
                                      file.string(), mode.empty() ? "unknown" : mode.front()));
    rc = exec(db, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return failure(db, rc, "setting the sync mode");

    // Set up under a write lock, so two copies of the game starting together agree on one table.
    if (!ours || std::find(tables.begin(), tables.end(), "prefs") == tables.end()) {
        rc = exec(db, fmt::format("BEGIN IMMEDIATE;"
                                  "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                                  "WITHOUT ROWID;"
                                  "PRAGMA application_id={};"
                                  "COMMIT;",
                                  kApplicationId)
                          .c_str());
        if (rc != SQLITE_OK) {
            OpenResult result = failure(db, rc, "setting up the store");
            exec(db, "ROLLBACK");
            return result;
        }
    }

    OpenResult loaded = loadRows(db, file, values);
    if (loaded.status != OpenStatus::Ok) return loaded;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out = std::exchange(db, nullptr);
    return {};
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string(text, n);
}

constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

bool taken(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
}

std::filesystem::path withSuffix(const std::filesystem::path& p, const char* suffix) {
    std::filesystem::path result = p;
    result += suffix;
    return result;
}

// Renames `file` and the journal files beside it to a free "<file>.broken-<time>[-N]" name.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string& error) {
    const std::string base = file.string() + ".broken-" + timestamp();
    std::filesystem::path target;
    for (int n = 1;; ++n) {
        target = n == 1 ? std::filesystem::path(base) : std::filesystem::path(fmt::format("{}-{}", base, n));
        bool free = !taken(target);
        for (const char* side : kSideFiles) free = free && !taken(withSuffix(target, side));
        if (free) break;
        if (n == 1000) {
            error = "no free name to move it to";
            return std::nullopt;
        }
    }
    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) {
        error = fmt::format("could not move it to \"{}\": {}", target.string(), ec.message());
        return std::nullopt;
    }
    // A journal left beside the fresh store would be replayed into it, so it goes too.
    for (const char* side : kSideFiles) {
        const std::filesystem::path from = withSuffix(file, side);
        if (!taken(from)) continue;
        std::filesystem::rename(from, withSuffix(target, side), ec);
        if (ec) std::filesystem::remove(from, ec);
        if (ec) {
            error = fmt::format("moved it to \"{}\" but could not move \"{}\" out of the way: {}", target.string(),
                                from.string(), ec.message());
            return std::nullopt;
        }
    }
    return target;
}

}  // namespace

std::string describeStoreError(int resultCode, int systemErrno, const std::string& message) {
    if ((resultCode & 0xff) == SQLITE_FULL || systemErrno == ENOSPC || systemErrno == EDQUOT)
        return "the disk is full";
    if (!message.empty() && message != "not an error") return message;
    return sqlite3_errstr(resultCode);
}

struct SqlitePrefs::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::mutex connection;  // one writer on the connection at a time

    mutable std::mutex heldLock;  // guards everything below
    std::map<std::string, PrefValue> held;  // changes the file has not taken yet, newest value per key
    bool outage = false;                    // the last write failed (logged once per outage)
    bool stopping = false;
    std::condition_variable wake;
    std::thread retrier;
};

SqlitePrefs::SqlitePrefs(std::filesystem::path file) : path_(std::move(file)) { openAndLoad(); }

SqlitePrefs::~SqlitePrefs() { close(); }

bool SqlitePrefs::openAndLoad() {
    const auto memoryOnly = [this](const std::string& why) {
        Debug::logError(fmt::format("Preference store \"{}\" cannot be used ({}); preferences are kept in memory "
                                    "for this session only",
                                    path_.string(), why));
        return false;
    };

    if (path_.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path_.parent_path(), ec);
        if (ec)
            return memoryOnly(
                fmt::format("cannot create folder \"{}\": {}", path_.parent_path().string(), ec.message()));
    }

    sqlite3* handle = nullptr;
    OpenResult result = tryOpen(path_, handle, values_);
    if (result.status == OpenStatus::NotAStore) {
        std::string error;
        const std::optional<std::filesystem::path> movedTo = moveAside(path_, error);
        if (!movedTo) return memoryOnly(fmt::format("{}, and {}", result.reason, error));
        Debug::logError(fmt::format("Preference store \"{}\" is not a valid store ({}); moved it to \"{}\" and started "
                                    "a fresh one",
                                    path_.string(), result.reason, movedTo->string()));
        values_.clear();
        result = tryOpen(path_, handle, values_);
    }
    valuesReplaced();
    if (result.status != OpenStatus::Ok) return memoryOnly(result.reason);

    sqlite3_stmt* upsert = nullptr;
    const int rc = sqlite3_prepare_v3(handle,
                                      "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                      -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = fmt::format("preparing writes: {}", sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return memoryOnly(why);
    }
    sqlite3_busy_timeout(handle, 0);  // a locked file holds the change instead of stopping the frame
    db_ = new Db;
    db_->handle = handle;
    db_->upsert = upsert;
    return true;
}

std::size_t SqlitePrefs::unsavedChanges() const {
    if (!db_) return 0;
    std::lock_guard lock(db_->heldLock);
    return db_->held.size();
}

bool SqlitePrefs::writeHeld() {
    std::map<std::string, PrefValue> batch;
    {
        std::lock_guard lock(db_->heldLock);
        if (db_->held.empty()) return true;
        batch = db_->held;
    }
    sqlite3* db = db_->handle;
    sqlite3_stmt* s = db_->upsert;
    const auto bindText = [s](int index, const std::string& text) {
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return SQLITE_TOOBIG;
        return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    };
    const bool single = batch.size() == 1;
    int rc = single ? SQLITE_OK : exec(db, "BEGIN IMMEDIATE");
    std::string failedKey;
    for (const auto& [key, value] : batch) {
        if (rc != SQLITE_OK) break;
        rc = bindText(1, key);
        if (rc == SQLITE_OK)
            rc = std::holds_alternative<int>(value) ? sqlite3_bind_int(s, 2, std::get<int>(value))
                                                    : bindText(2, std::get<std::string>(value));
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        else failedKey = key;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    if (rc == SQLITE_OK && !single) rc = exec(db, "COMMIT");
    std::string why;
    if (rc != SQLITE_OK) {
        why = describeStoreError(rc, sqlite3_system_errno(db), sqlite3_errmsg(db));
        if (!single && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    }

    std::lock_guard lock(db_->heldLock);
    if (rc != SQLITE_OK) {
        if (!db_->outage) {
            db_->outage = true;
            Debug::logError(fmt::format("Could not save preference \"{}\" to \"{}\" ({}); the change is kept and "
                                        "saved as soon as the file takes writes again",
                                        failedKey.empty() ? batch.begin()->first : failedKey, path_.string(), why));
        }
        return false;
    }
    // What was written leaves the held changes, unless the game changed it again meanwhile.
    for (const auto& [key, value] : batch)
        if (auto it = db_->held.find(key); it != db_->held.end() && it->second == value) db_->held.erase(it);
    if (db_->outage) {
        db_->outage = false;
        Debug::log(fmt::format("Preference store \"{}\" takes writes again; saved {} held changes", path_.string(),
                               batch.size()));
    }
    return true;
}

void SqlitePrefs::retryLoop() {
    std::unique_lock lock(db_->heldLock);
    while (!db_->stopping) {
        if (db_->held.empty()) {
            db_->wake.wait(lock);
            continue;
        }
        db_->wake.wait_for(lock, kRetryEvery);
        if (db_->stopping || db_->held.empty()) continue;
        lock.unlock();
        {
            std::lock_guard connection(db_->connection);
            writeHeld();
        }
        lock.lock();
    }
}

void SqlitePrefs::close() {
    if (!db_) return;
    {
        std::lock_guard lock(db_->heldLock);
        db_->stopping = true;
    }
    db_->wake.notify_all();
    if (db_->retrier.joinable()) db_->retrier.join();
    // A last try for what is still held; here, and only here, a lock is worth waiting for.
    sqlite3_busy_timeout(db_->handle, kBusyTimeoutMs);
    if (!writeHeld())
        Debug::logError(fmt::format("{} preference changes could not be saved to \"{}\" before closing",
                                    db_->held.size(), path_.string()));
    sqlite3_finalize(db_->upsert);
    sqlite3_close(db_->handle);
    delete db_;
    db_ = nullptr;
}

void SqlitePrefs::persist(const std::string& key, const PrefValue& value) {
    if (!db_) return;
    {
        std::lock_guard lock(db_->heldLock);
        db_->held[key] = value;
    }
    // The retrier may be writing right now; then it takes this change along on its next round.
    std::unique_lock connection(db_->connection, std::try_to_lock);
    if (connection.owns_lock() && writeHeld()) return;
    std::lock_guard lock(db_->heldLock);
    if (!db_->retrier.joinable()) db_->retrier = std::thread([this] { retryLoop(); });
    db_->wake.notify_all();
}

// ---------------------------------------------------------------------------------------------
// Where the data lives

std::filesystem::path defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) {
        std::filesystem::path dir(xdg);
        // A relative XDG_DATA_HOME is invalid and is ignored.
        if (dir.is_absolute()) return dir / "wrestle";
    }
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "wrestle";
    Debug::logWarning("Neither XDG_DATA_HOME nor HOME is set; keeping game data in ./wrestle-data");
    return std::filesystem::path(".") / "wrestle-data";
}

std::filesystem::path prefsFileIn(const std::filesystem::path& dataDir) { return dataDir / "prefs.sqlite3"; }

}  // namespace engine
