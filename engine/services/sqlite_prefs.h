#pragma once
// The durable preference store: SQLite in WAL mode, and where the game keeps its data.
#include <filesystem>

#include "engine/core/prefs.h"

namespace engine {

// The durable store: one SQLite database in WAL mode. Every write is its own transaction, so a
// value is on disk (in the WAL) as soon as the write returns and survives a crash of the program.
// A file that is not a store of ours is moved aside (logged with both paths) and a fresh store is
// started; a store that cannot be opened or written at all keeps working from memory, logged.
class SqlitePrefs final : public PrefStore {
public:
    explicit SqlitePrefs(std::filesystem::path file);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // False when the store fell back to memory only.
    bool durable() const { return db_ != nullptr; }

protected:
    void persist(const std::string& key, const PrefValue& value) override;

private:
    struct Db;
    bool openAndLoad();
    void close();

    std::filesystem::path path_;
    Db* db_ = nullptr;
    bool writeFailureLogged_ = false;
};

// The folder the game keeps its data in: $XDG_DATA_HOME/wrestle, else ~/.local/share/wrestle, else
// ./wrestle-data (logged) when neither variable is set.
std::filesystem::path defaultDataDir();
// The store file inside a data folder.
std::filesystem::path prefsFileIn(const std::filesystem::path& dataDir);

}  // namespace engine
