/*
 * Makes one blocking trip to an http or https server and turns whatever happens into a
 * RemoteDownload: values, a throttle or an error text. httpDownload() fixes one deadline and picks
 * the path: plainHttpGet() speaks HTTP/1.1 on a non-blocking socket, while tlsGet() hands the
 * request to a module loaded at run time. Both paths pass a complete answer to judge(), so
 * statuses and documents are treated alike. The one thing shared between calls is the loaded
 * module, which is set up once and then only read.
 */
#include "engine/services/http_remote_config.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engine/platform/outside.h"
#include "engine/services/https_get.h"

namespace engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

RemoteDownload failure(std::string detail) {
    RemoteDownload d;
    d.kind = RemoteDownload::Kind::Error;
    d.detail = std::move(detail);
    return d;
}

// Accepts a plain count of seconds: "120" gives 120, "0" is raised to 1 and "999999" is cut to
// 86400. The date form of the header, an empty value or one over 9 characters gives the fallback,
// which is not clamped.
double parseRetryAfter(const std::string& value, double fallback) {
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
        return fallback;
    return std::clamp(std::stod(value), 1.0, 86400.0);
}

// What a finished answer means: values, throttling, or an error naming the status.
RemoteDownload judge(const RemoteConfigSettings& s, int status, const std::string& retryAfter, const std::string& body) {
    // Tested before the general status checks, which would turn 429 into a plain error and lose
    // the waiting time.
    if (status == 429) {
        RemoteDownload d;
        d.kind = RemoteDownload::Kind::Throttled;
        d.retryAfterSeconds = parseRetryAfter(retryAfter, s.throttleSeconds);
        d.detail = fmt::format("{} asked to wait {:.0f} s", s.server, d.retryAfterSeconds);
        return d;
    }
    if (status >= 300 && status < 400)
        return failure(fmt::format("{} answered with status {} (a redirect, which is not followed)", s.server, status));
    // Each 2xx status goes on to the parser, so a 204 with an empty body fails there as invalid
    // JSON.
    if (status < 200 || status >= 300) return failure(fmt::format("{} answered with status {}", s.server, status));
    return LocalRemoteConfig::parseDocument(body);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Also strips a carriage return at the end, but not at the front.
std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return std::string(text);
}

// ---------------------------------------------------------------- http://, on a socket of our own

struct Address {
    std::string host;  // without brackets
    std::string port = "80";
    // The host and port as typed, with any brackets but without user and password; this goes into
    // the Host line, while host and port go to the resolver.
    std::string hostHeader;
    std::string path = "/";
};

std::optional<Address> parseAddress(const std::string& server) {
    const auto hostStart = server.find("://") + 3;
    const auto pathStart = server.find_first_of("/?#", hostStart);
    std::string authority = server.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    // The last '@' ends the user part, so an '@' inside a password does not become part of the
    // host. The user and password are dropped and not sent.
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    Address a;
    a.hostHeader = authority;
    // Brackets are handled first because an IPv6 address has colons of its own, which the port
    // search below would split at.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        a.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::nullopt;
            a.port = authority.substr(close + 2);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
        a.host = authority.substr(0, colon);
        a.port = authority.substr(colon + 1);
    } else {
        a.host = authority;
    }
    // "host:" with nothing after the colon is refused here, not given the default port.
    if (a.host.empty() || a.port.empty() || a.port.size() > 5 ||
        !std::all_of(a.port.begin(), a.port.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    if (pathStart != std::string::npos) a.path = server.substr(pathStart);
    // The fragment is cut before the slash is added: "#c" becomes empty and then "/", and "?x=1"
    // becomes "/?x=1".
    if (const auto hash = a.path.find('#'); hash != std::string::npos) a.path.resize(hash);
    if (a.path.empty() || a.path.front() != '/') a.path.insert(a.path.begin(), '/');
    return a;
}

// Owns the descriptor once fd_ is set, so each early return in plainHttpGet() closes the
// connection.
class Socket {
public:
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd_ = -1;
};

// Milliseconds left until `deadline`, at least 0.
int millisLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    // The lower bound matters because poll() takes a negative timeout as waiting without end; the
    // upper one keeps the number within an int.
    return static_cast<int>(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

// Waits for `events` on `fd` until the deadline; false when it passed.
bool await(int fd, short events, SteadyClock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int left = millisLeft(deadline);
        const int rc = ::poll(&p, 1, left);
        // Also true when poll() reports an error or a hang-up, so callers learn the real state
        // from the socket call that follows.
        if (rc > 0) return true;
        // A signal is no timeout: the loop starts again with the time left computed anew, so
        // interruptions do not extend the deadline.
        if (rc == 0 || (rc < 0 && errno != EINTR)) return false;
    }
}

// The body of a chunked answer once it is complete; nothing while more is to come; an error text
// in `error` when it cannot be one.
std::optional<std::string> dechunk(std::string_view raw, std::string& error) {
    // Decodes from the start of raw at each call. For "4\r\nabcd\r\n0\r\n" the data starts at 3,
    // the 4 bytes are copied, i moves to 9, and the size 0 there ends the body "abcd".
    std::string body;
    std::size_t i = 0;
    for (;;) {
        const auto lineEnd = raw.find("\r\n", i);
        // The size line has not fully arrived; error stays empty, which tells the caller to read
        // on.
        if (lineEnd == std::string_view::npos) return std::nullopt;
        std::string_view sizeText = raw.substr(i, lineEnd - i);
        // Whatever follows ';' is a chunk extension and is ignored.
        if (const auto semi = sizeText.find(';'); semi != std::string_view::npos) sizeText = sizeText.substr(0, semi);
        std::size_t size = 0;
        // At most 8 hex digits are taken, so the sum below fits a 32-bit size.
        if (sizeText.empty() || sizeText.size() > 8) {
            error = "a chunk size is not a number";
            return std::nullopt;
        }
        for (const char c : sizeText) {
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                          : -1;
            if (digit < 0) {
                error = "a chunk size is not a number";
                return std::nullopt;
            }
            // "1a" gives 1, then 1 * 16 + 10 = 26.
            size = size * 16 + static_cast<std::size_t>(digit);
        }
        i = lineEnd + 2;
        if (size == 0) return body;  // trailers, if any, are not needed
        // Waits for the chunk together with the line break that closes it, so the next pass starts
        // at a size line.
        if (raw.size() < i + size + 2) return std::nullopt;
        body.append(raw.substr(i, size));
        i += size + 2;
    }
}

RemoteDownload plainHttpGet(const RemoteConfigSettings& s, SteadyClock::time_point deadline) {
    const std::optional<Address> a = parseAddress(s.server);
    if (!a) return failure(fmt::format("the address \"{}\" cannot be used", s.server));
    const auto tooSlow = [&] { return failure(fmt::format("{} did not answer within {:.3g} s", s.server, s.timeoutSeconds)); };

    addrinfo hints{};
    // Lets the resolver return both IPv4 and IPv6 addresses, which are then tried in its order.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(a->host.c_str(), a->port.c_str(), &hints, &found); rc != 0)
        return failure(fmt::format("{} could not be reached: {}", s.server, gai_strerror(rc)));
    Socket sock;
    std::string why = "no address";
    // Tries the addresses one after another against the same deadline, so a slow first address
    // leaves less time for the next. why keeps the reason of the latest failed connection.
    for (addrinfo* ai = found; ai && sock.fd_ < 0; ai = ai->ai_next) {
        // Non-blocking mode makes connect, send and recv return at once, leaving the waiting to
        // await() and its deadline. SOCK_CLOEXEC keeps the descriptor out of programs started
        // meanwhile.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && await(fd, POLLOUT, deadline))) {
            // A writable socket only means that the connection attempt is over; SO_ERROR tells
            // whether it succeeded.
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == 0) {
                // From here sock owns the descriptor, and the break skips the close meant for
                // failed attempts.
                sock.fd_ = fd;
                break;
            }
            why = std::strerror(error);
        } else {
            why = errno == EINPROGRESS ? "the connection timed out" : std::strerror(errno);
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (sock.fd_ < 0) {
        // A passed deadline is reported as such, whatever reason the last address left in why.
        if (SteadyClock::now() >= deadline) return tooSlow();
        return failure(fmt::format("{} could not be reached: {}", s.server, why));
    }

    // "Connection: close" asks the server to close after its answer, which marks the end of a body
    // that has neither a length nor chunks.
    const std::string request = fmt::format("GET {} HTTP/1.1\r\nHost: {}\r\nAccept: application/json\r\n"
                                            "User-Agent: wrestle\r\nConnection: close\r\n\r\n",
                                            a->path, a->hostHeader);
    for (std::size_t sent = 0; sent < request.size();) {
        if (!await(sock.fd_, POLLOUT, deadline)) return tooSlow();
        // send() may take just part of the request, so the loop goes on from sent. MSG_NOSIGNAL
        // turns a connection closed by the peer into an error code; the default would be a
        // SIGPIPE, which can end the program.
        const ssize_t n = ::send(sock.fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) return failure(fmt::format("{} could not be reached: {}", s.server, std::strerror(errno)));
        sent += static_cast<std::size_t>(n);
    }

    // The answer: headers up to kMaxHeaderBytes, then a body up to the document limit.
    std::string raw;
    // Index in raw of the first body byte; npos as long as the blank line after the headers has
    // not come.
    std::size_t headerEnd = std::string::npos;
    int status = 0;
    std::string retryAfter;
    std::optional<std::size_t> contentLength;
    bool chunked = false;
    // A chunked body carries its sizes too; a document at the limit sent in tiny chunks stays below this.
    const std::size_t rawBodyLimit = s.maxDocumentBytes * 8 + 4096;
    char buffer[16384];
    bool closed = false;
    // Each pass first judges what has arrived and only then reads more, so a body that came in the
    // same read as the headers is answered without another wait.
    for (;;) {
        if (headerEnd != std::string::npos) {
            // Taken anew on each pass, because appending to raw may move its memory.
            const std::string_view body = std::string_view(raw).substr(headerEnd);
            // Chunking is looked at before Content-Length, so it decides where the body ends when
            // a server sends both.
            if (chunked) {
                std::string error;
                if (auto whole = dechunk(body, error)) {
                    if (whole->size() > s.maxDocumentBytes) break;
                    return judge(s, status, retryAfter, *whole);
                }
                if (!error.empty()) return failure(fmt::format("{} sent a broken answer: {}", s.server, error));
            } else if (contentLength && body.size() >= *contentLength) {
                // Bytes beyond the announced length are left out of the document.
                return judge(s, status, retryAfter, std::string(body.substr(0, *contentLength)));
            } else if (closed) {
                // An announced length that was not reached means a cut answer, which is refused;
                // without a length, the close itself is the end of the body.
                if (contentLength) return failure(fmt::format("{} closed the connection before the end of its answer", s.server));
                return judge(s, status, retryAfter, std::string(body));
            }
            // With a document limit of 1048576 the raw chunked limit is 8392704 bytes. A chunk of
            // one byte takes six on the wire, "1\r\nx\r\n", so even that form fits below eight
            // times the limit.
            if (body.size() > (chunked ? rawBodyLimit : s.maxDocumentBytes)) break;
        } else if (closed) {
            if (raw.empty()) return failure(fmt::format("{} closed the connection without an answer", s.server));
            return failure(fmt::format("{} did not answer in HTTP", s.server));
        }
        // Only a chunked body gets here: the connection closed before its last chunk.
        if (closed) return failure(fmt::format("{} sent a broken answer", s.server));

        if (!await(sock.fd_, POLLIN, deadline)) return tooSlow();
        const ssize_t n = ::recv(sock.fd_, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) return failure(fmt::format("{} could not be reached: {}", s.server, std::strerror(errno)));
        // The peer has closed; one more pass of the loop decides whether what is in raw is a full
        // answer.
        if (n == 0) {
            closed = true;
            continue;
        }
        raw.append(buffer, static_cast<std::size_t>(n));
        if (headerEnd != std::string::npos) continue;

        // Searches all of raw, because the four bytes may be split between two reads.
        const auto end = raw.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (raw.size() > kMaxHeaderBytes)
                return failure(fmt::format("{} sent more than {} bytes of headers", s.server, kMaxHeaderBytes));
            continue;
        }
        // One read adds up to 16384 bytes, so the end of the headers can turn up beyond the limit
        // without the check above having seen it.
        if (end > kMaxHeaderBytes)
            return failure(fmt::format("{} sent more than {} bytes of headers", s.server, kMaxHeaderBytes));
        headerEnd = end + 4;
        // "HTTP/1.1 200 OK", then "Name: value" lines.
        const std::string head = raw.substr(0, end);
        std::size_t lineStart = 0;
        bool first = true;
        // head has no line break after its last line, so that line ends at head.size() and the
        // next lineStart lies past it, which ends the loop.
        while (lineStart <= head.size()) {
            auto lineEnd = head.find("\r\n", lineStart);
            if (lineEnd == std::string::npos) lineEnd = head.size();
            const std::string line = head.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            if (first) {
                first = false;
                // In "HTTP/1.1 200 OK" the blank is at index 8 and the status at 9 to 11, hence at
                // least 12 characters. The check also guarantees that stoi below gets three
                // digits.
                if (line.size() < 12 || line.rfind("HTTP/1.", 0) != 0 || line[8] != ' ' ||
                    !std::all_of(line.begin() + 9, line.begin() + 12, [](unsigned char c) { return std::isdigit(c); }))
                    return failure(fmt::format("{} did not answer in HTTP", s.server));
                status = std::stoi(line.substr(9, 3));
                continue;
            }
            const auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            // Header names are compared in lower case because HTTP ignores their case. When a
            // header is repeated, the later value replaces the earlier one.
            const std::string name = lower(trimmed(std::string_view(line).substr(0, colon)));
            const std::string value = trimmed(std::string_view(line).substr(colon + 1));
            if (name == "retry-after") retryAfter = value;
            if (name == "transfer-encoding" && lower(value).find("chunked") != std::string::npos) chunked = true;
            if (name == "content-length") {
                // Up to 18 digits fit in 64 bits, so stoull cannot throw out of range.
                if (value.empty() || value.size() > 18 ||
                    !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
                    return failure(fmt::format("{} sent a broken answer: a Content-Length of \"{}\"", s.server, value));
                contentLength = static_cast<std::size_t>(std::stoull(value));
                // Leaves the header loop only; the same test after it leaves the reading loop, so
                // an announced oversized document is refused without reading on.
                if (*contentLength > s.maxDocumentBytes) break;
            }
        }
        if (contentLength && *contentLength > s.maxDocumentBytes) break;
    }
    // Each break out of the reading loop comes from a size limit: the announced length, the bytes
    // received or the decoded document.
    return failure(fmt::format("{} sent more than {} bytes", s.server, s.maxDocumentBytes));
}

// ---------------------------------------------------------------- https://, through the module

// The module's entry point, opened on the first https fetch and kept for the program's life: beside
// the program first (where it is installed), then where the build put it. Empty, with the reason in
// `why`, when it cannot be opened.
struct HttpsModule {
    HttpsGetFunction get = nullptr;
    std::string why;
};

const HttpsModule& httpsModule() {
    // A function-local static is initialised once even if several fetch threads arrive together. A
    // failure is kept too, so a module installed later is noticed only after a restart.
    static const HttpsModule module = [] {
        HttpsModule m;
        std::vector<std::string> places;
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec && !self.empty()) places.push_back((self.parent_path() / kHttpsModuleFile).string());
#ifdef WRESTLE_HTTPS_MODULE_BUILT
        places.emplace_back(WRESTLE_HTTPS_MODULE_BUILT);
#endif
        for (const std::string& place : places) {
            // A place without the file is passed over without setting why, so an empty why after
            // the loop means that no place had it.
            if (!std::filesystem::exists(place, ec)) continue;
            // RTLD_NOW resolves the module's symbols here, so a missing one shows as a failed open
            // and not in the middle of a fetch. RTLD_LOCAL keeps its symbols from serving
            // libraries loaded later.
            void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* error = ::dlerror();
                m.why = fmt::format("{} cannot be opened: {}", place, error ? error : "unknown error");
                continue;
            }
            if (void* entry = ::dlsym(handle, kHttpsEntryPoint)) {
                // dlsym gives an untyped pointer, so nothing checks the signature: the module must
                // be built against the same HttpsGetFunction, HttpsRequest and HttpsAnswer.
                m.get = reinterpret_cast<HttpsGetFunction>(entry);
                // Clears the reason an earlier place may have left, since this one worked.
                m.why.clear();
                return m;
            }
            m.why = fmt::format("{} has no entry point {}", place, kHttpsEntryPoint);
        }
        if (m.why.empty())
            m.why = fmt::format("the https transport {} is missing (it is built and installed beside the program)",
                                kHttpsModuleFile);
        return m;
    }();
    return module;
}

RemoteDownload tlsGet(const RemoteConfigSettings& s, SteadyClock::time_point deadline) {
    const HttpsModule& module = httpsModule();
    if (!module.get) return failure(fmt::format("{} cannot be fetched: {}", s.server, module.why));

    const auto hostStart = s.server.find("://") + 3;
    const auto pathStart = s.server.find_first_of("/?#", hostStart);
    HttpsRequest request;
    request.origin = s.server.substr(0, pathStart);
    request.path = pathStart == std::string::npos ? "/" : s.server.substr(pathStart);
    // The slash goes in before the fragment is cut, so "#c" turns into "/#c" and then "/", and the
    // path cannot end up empty.
    if (request.path.front() != '/') request.path.insert(request.path.begin(), '/');
    if (const auto hash = request.path.find('#'); hash != std::string::npos) request.path.resize(hash);
    request.timeoutSeconds = s.timeoutSeconds;
    request.deadline = deadline;
    request.maxDocumentBytes = s.maxDocumentBytes;
    request.maxHeaderBytes = kMaxHeaderBytes;

    HttpsAnswer answer;
    module.get(&request, &answer);
    switch (answer.outcome) {
        case HttpsAnswer::Outcome::Answered:
            // Redirects, throttling and bad statuses are left to judge(), as on the plain path.
            return judge(s, answer.status, answer.retryAfter, answer.body);
        case HttpsAnswer::Outcome::BadAddress:
            return failure(fmt::format("the address \"{}\" cannot be used", s.server));
        case HttpsAnswer::Outcome::TooLarge:
            return failure(fmt::format("{} sent more than {} bytes", s.server, s.maxDocumentBytes));
        case HttpsAnswer::Outcome::HeadersTooLarge:
            return failure(fmt::format("{} sent more than {} bytes of headers", s.server, kMaxHeaderBytes));
        case HttpsAnswer::Outcome::TimedOut:
            return failure(fmt::format("{} did not answer within {:.3g} s", s.server, s.timeoutSeconds));
        case HttpsAnswer::Outcome::Unreachable:
            return failure(fmt::format("{} could not be reached: {}", s.server, answer.detail));
        // Shares the message after the switch, which also catches an outcome outside the
        // enumerators.
        case HttpsAnswer::Outcome::Failed:
            break;
    }
    return failure(fmt::format("{} could not be fetched: {}", s.server, answer.detail));
}

}  // namespace

RemoteDownload httpDownload(const RemoteConfigSettings& given) {
    RemoteConfigSettings s = given;
    s.server = withLowerCaseScheme(s.server);
    // Set once, so connecting, sending and reading draw on the same time. The steady clock is not
    // affected by changes to the date, and a timeout of zero or less becomes one millisecond.
    const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(std::max(0.001, s.timeoutSeconds)));
    try {
        if (s.server.rfind("https://", 0) == 0) return tlsGet(s, deadline);
        return plainHttpGet(s, deadline);
    } catch (const std::exception& e) {
        return failure(fmt::format("{} could not be fetched: {}", s.server, e.what()));
    }
}

}  // namespace engine
