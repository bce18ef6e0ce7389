/*
 * Keeps preferences as one JSON document in a single named storage entry. The constructor reads
 * that entry and has decode turn it into the map of values, or starts fresh, trying to set
 * unreadable text aside first. From then on persist writes the whole map back through encode, so
 * encode and decode must agree on the envelope of format, version and values. A failed write is
 * logged and the values stay in memory.
 */
#include "app/web/storage_prefs.h"

#include <limits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace app::web {
namespace {

constexpr const char* kFormat = "wrestle-prefs";
constexpr int kVersion = 1;

}  // namespace

std::string StoragePrefs::encode(const std::map<std::string, engine::PrefValue>& values) {
    // Starts as an object because a default JSON value is null: an empty map would then be written
    // as null, which decode refuses.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : values) std::visit([&, &k = key](const auto& v) { j[k] = v; }, value);
    return nlohmann::json{{"format", kFormat}, {"version", kVersion}, {"values", j}}.dump();
}

std::optional<std::map<std::string, engine::PrefValue>> StoragePrefs::decode(const std::string& text,
                                                                             std::string& problem) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        problem = "it is not JSON";
        return std::nullopt;
    }
    if (!j.is_object() || j.value("format", "") != kFormat || !j.contains("values") || !j["values"].is_object()) {
        problem = "it is not a saved game";
        return std::nullopt;
    }
    // A version written as 1.0 is refused too, since the parser holds it as a float.
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<long long>() != kVersion) {
        problem = "it is of an unknown version";
        return std::nullopt;
    }
    std::map<std::string, engine::PrefValue> values;
    // One bad value refuses the whole document, so no half-read map gets out. The range is checked
    // before narrowing to int: 2147483648 is refused, not wrapped.
    for (const auto& [key, value] : j["values"].items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (value.is_number_integer() && value.get<long long>() >= std::numeric_limits<int>::min() &&
                   value.get<long long>() <= std::numeric_limits<int>::max()) {
            values[key] = static_cast<int>(value.get<long long>());
        } else {
            problem = fmt::format("the key \"{}\" holds neither an integer nor a string", key);
            return std::nullopt;
        }
    }
    return values;
}

StoragePrefs::StoragePrefs(std::shared_ptr<TextStorage> storage, std::function<long long()> stamp, std::string entry)
    : storage_(std::move(storage)), entry_(std::move(entry)) {
    const std::optional<std::string> text = storage_->read(entry_);
    if (!text) {
        engine::Debug::log(fmt::format("No saved game in the browser's storage (\"{}\"): starting a fresh one", entry_));
        return;
    }
    std::string problem;
    if (auto values = decode(*text, problem)) {
        values_ = std::move(*values);
        valuesReplaced();
        return;
    }
    // What was there is kept for a person to look at; the game starts afresh.
    const std::string aside = fmt::format("{}.broken-{}", entry_, stamp());
    // The copy is written before the entry is touched, and the entry is replaced here only if the
    // copy succeeded.
    const bool kept = storage_->write(aside, *text);
    engine::Debug::logWarning(fmt::format("The saved game in \"{}\" cannot be read ({}): {}; starting a fresh one",
                                          entry_, problem,
                                          kept ? fmt::format("it is kept as \"{}\"", aside) : std::string("it could not be kept")));
    if (kept) storage_->write(entry_, encode(values_));
}

void StoragePrefs::persist(const std::string&, const engine::PrefValue&) {
    if (storage_->write(entry_, encode(values_))) {
        writeFailed_ = false;
        return;
    }
    // exchange returns the previous flag, so only the first failure of a run is logged, and a
    // success clears it: fail, fail, save, fail logs twice.
    if (!std::exchange(writeFailed_, true))
        engine::Debug::logError(fmt::format(
            "The browser refused to save the game in \"{}\"; play goes on, but changes are lost when the page closes",
            entry_));
}

}  // namespace app::web
