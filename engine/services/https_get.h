#pragma once
// The https:// transport lives in a module of its own (libwrestle_https.so) that the program opens
// the first time an https address is fetched, so a run that never fetches one does not load the
// TLS and HTTP libraries at start-up. This is the module's whole interface: one entry point, called
// through a pointer found by name, on plain types only (no engine type crosses it).
#include <chrono>
#include <cstddef>
#include <string>

namespace engine {

struct HttpsRequest {
    std::string origin;  // scheme, host and port: "https://example.test:8443"
    std::string path;    // from the first "/", without the fragment
    double timeoutSeconds = 1.0;
    std::chrono::steady_clock::time_point deadline;
    std::size_t maxDocumentBytes = 0;
    std::size_t maxHeaderBytes = 0;
};

struct HttpsAnswer {
    enum class Outcome { Answered, BadAddress, TooLarge, HeadersTooLarge, TimedOut, Unreachable, Failed };
    Outcome outcome = Outcome::Failed;
    int status = 0;
    std::string retryAfter;
    std::string body;
    std::string detail;  // the library's words for Unreachable and Failed
};

// The name of the module's file and of its entry point.
inline constexpr const char* kHttpsModuleFile = "libwrestle_https.so";
inline constexpr const char* kHttpsEntryPoint = "wrestle_https_get";
using HttpsGetFunction = void (*)(const HttpsRequest* request, HttpsAnswer* answer);

}  // namespace engine
