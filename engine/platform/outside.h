#pragma once
// Things that come from outside the game, made safe to use: a file read whole (only a regular file
// of bounded size, never a FIFO, device or folder that could block or grow without end) and an
// address fit for the log (no control characters that could forge a line, no user or password).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The whole content of `file`, or nothing with `error` saying why, as words that follow "it" ("is
// not a regular file", "is larger than N bytes", "cannot be opened: <the system's reason>").
// Opening never blocks.
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& error);

// `text` with every control character written as \xNN, and the "user:password@" of an address
// written as "***@".
std::string loggable(std::string_view text);

// "HTTP://Host/x" as "http://Host/x": the scheme of an address is case-insensitive.
std::string withLowerCaseScheme(std::string_view address);

}  // namespace engine
