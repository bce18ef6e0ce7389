#pragma once
// The preference store: integer and string values by case-sensitive key.
// Reads come from an in-memory copy, so a write is seen by the very next read anywhere.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

using PrefValue = std::variant<int, std::string>;

class PrefStore {
public:
    virtual ~PrefStore() = default;

    // A key never written, or holding a string, reads as `defaultValue` (the latter is logged).
    int getInt(const std::string& key, int defaultValue = 0) const;
    // A key never written, or holding an integer, reads as "" (the latter is logged).
    std::string getString(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // Every stored key and value, sorted by key.
    const std::map<std::string, PrefValue>& all() const { return values_; }

protected:
    // Called after the in-memory copy took the value; the store makes it durable.
    virtual void persist(const std::string& key, const PrefValue& value) = 0;
    std::map<std::string, PrefValue> values_;
};

// A store that forgets everything when it goes away: tests and throw-away runs.
class MemoryPrefs final : public PrefStore {
protected:
    void persist(const std::string&, const PrefValue&) override {}
};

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
