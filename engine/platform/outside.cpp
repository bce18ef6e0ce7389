/*
 * Handles text that comes from outside the program: reads a file under a size limit, makes text
 * fit for a log line, and normalises the case of an address's scheme. The functions share no
 * state.
 */
#include "engine/platform/outside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <algorithm>

#include <fmt/format.h>

namespace engine {

// On failure returns nullopt with the reason in `error`, worded to follow a file name; on success
// `error` is left alone. An empty file gives an empty string, and one of exactly maxBytes is
// accepted.
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& error) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = fmt::format("cannot be opened: {}", std::strerror(errno));
        return std::nullopt;
    }
    // Closes the descriptor on each return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the checks apply to the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        error = fmt::format("cannot be read: {}", std::strerror(errno));
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a folder, not a file";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "is not a regular file";
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = fmt::format("is larger than {} bytes", maxBytes);
        return std::nullopt;
    }
    // Non-blocking mode was needed just for the open, so it is taken off before reading.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data arrived; try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = fmt::format("cannot be read: {}", std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = fmt::format("is larger than {} bytes", maxBytes);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

std::string loggable(std::string_view text) {
    std::string shown(text);
    // The authority of an address runs from "://" to the first '/', '?' or '#'; a '@' in it ends
    // the user and password.
    if (const auto scheme = shown.find("://"); scheme != std::string::npos) {
        const auto start = scheme + 3;
        const auto end = std::min(shown.find_first_of("/?#\" \t\r\n", start), shown.size());
        const auto at = shown.rfind('@', end == 0 ? 0 : end - 1);
        if (at != std::string::npos && at >= start && at < end) shown.replace(start, at - start, "***");
    }
    std::string out;
    out.reserve(shown.size());
    for (const char c : shown) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters become visible escapes, a newline "\x0a", so the text cannot break a
        // log line.
        if (u < 0x20 || u == 0x7f)
            out += fmt::format("\\x{:02x}", u);
        else
            out += c;
    }
    return out;
}

std::string withLowerCaseScheme(std::string_view address) {
    std::string out(address);
    const auto scheme = out.find("://");
    if (scheme == std::string::npos) return out;
    for (std::size_t i = 0; i < scheme; ++i) {
        const auto u = static_cast<unsigned char>(out[i]);
        if (!std::isalpha(u)) return out;  // not a scheme: a file name with "://" in it
        out[i] = static_cast<char>(std::tolower(u));
    }
    return out;
}

}  // namespace engine
