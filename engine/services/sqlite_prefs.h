#pragma once
// The durable preference store: SQLite in WAL mode, and where the game keeps its data.
#include <filesystem>

#include "engine/core/prefs.h"

namespace engine {

// The durable store: one SQLite database in WAL mode. Every write is its own transaction, so a
// value is on disk (in the WAL) as soon as the write returns and survives a crash of the program.
// A file that is not a store of ours is moved aside (logged with both paths) and a fresh store is
// started; a store that cannot be opened at all keeps working from memory, logged.
//
// A write never waits: when the file cannot take it right now (another program holds its lock,
// the disk is full) the change is held, the outage is logged once, and the held changes are
// written together, as one transaction, as soon as the file takes writes again (tried again every
// quarter second and at every later write; the recovery is logged). The file therefore only ever
// holds states the game was in. Closing waits up to two seconds for a held change to go in.
class SqlitePrefs final : public PrefStore {
public:
    explicit SqlitePrefs(std::filesystem::path file);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // False when the store fell back to memory only.
    bool durable() const { return db_ != nullptr; }
    // Changes the file has not taken yet (0 when every write is on disk).
    std::size_t unsavedChanges() const;

protected:
    void persist(const std::string& key, const PrefValue& value) override;

private:
    struct Db;
    bool openAndLoad();
    void close();
    // Writes the held changes in one transaction; the caller holds the connection's lock.
    bool writeHeld();
    void retryLoop();

    std::filesystem::path path_;
    Db* db_ = nullptr;
};

// What a failed store operation says in the log: SQLite's message, or "the disk is full" when the
// system said so underneath an I/O error.
std::string describeStoreError(int resultCode, int systemErrno, const std::string& message);

// The folder the game keeps its data in: $XDG_DATA_HOME/wrestle, else ~/.local/share/wrestle, else
// ./wrestle-data (logged) when neither variable is set.
std::filesystem::path defaultDataDir();
// The store file inside a data folder.
std::filesystem::path prefsFileIn(const std::filesystem::path& dataDir);

}  // namespace engine
