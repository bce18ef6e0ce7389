// The https:// transport, built as a module the program opens on first use (see https_get.h).
// It links the HTTP library and, through it, OpenSSL; nothing of the engine.
#include "engine/services/https_get.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <httplib.h>

namespace {

using SteadyClock = std::chrono::steady_clock;
using engine::HttpsAnswer;

// The library's own timeouts are per read; a watchdog stops the request at the deadline, so a
// server that answers a byte at a time still cannot keep the fetch beyond it.
void get(const engine::HttpsRequest& request, HttpsAnswer& answer) {
    httplib::Client client(request.origin);
    if (!client.is_valid()) {
        answer.outcome = HttpsAnswer::Outcome::BadAddress;
        return;
    }
    const auto timeout = std::chrono::duration<double>(std::max(0.001, request.timeoutSeconds));
    client.set_connection_timeout(timeout);
    client.set_read_timeout(timeout);
    client.set_write_timeout(timeout);

    std::mutex m;
    std::condition_variable cv;
    bool finished = false, stopped = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_until(lock, request.deadline, [&] { return finished; })) {
            stopped = true;
            client.stop();
        }
    });
    bool tooLarge = false;
    std::size_t headerBytes = 0;
    auto result = client.Get(
        request.path, httplib::Headers{{"Accept", "application/json"}},
        [&](const httplib::Response& response) {
            answer.status = response.status;
            answer.retryAfter = response.get_header_value("Retry-After");
            for (const auto& [k, v] : response.headers) headerBytes += k.size() + v.size() + 4;
            return headerBytes <= request.maxHeaderBytes;
        },
        [&](const char* data, std::size_t length) {
            if (answer.body.size() + length > request.maxDocumentBytes) {
                tooLarge = true;
                return false;
            }
            answer.body.append(data, length);
            return SteadyClock::now() < request.deadline;
        });
    {
        std::lock_guard lock(m);
        finished = true;
    }
    cv.notify_all();
    watchdog.join();
    if (tooLarge) {
        answer.outcome = HttpsAnswer::Outcome::TooLarge;
    } else if (headerBytes > request.maxHeaderBytes) {
        answer.outcome = HttpsAnswer::Outcome::HeadersTooLarge;
    } else if (stopped || SteadyClock::now() >= request.deadline) {
        answer.outcome = HttpsAnswer::Outcome::TimedOut;
    } else if (!result) {
        answer.outcome = HttpsAnswer::Outcome::Unreachable;
        answer.detail = httplib::to_string(result.error());
    } else {
        if (answer.status == 0) answer.status = result->status;
        answer.outcome = HttpsAnswer::Outcome::Answered;
    }
}

}  // namespace

// Never throws: whatever escapes the library comes back as Failed with its message.
extern "C" __attribute__((visibility("default"))) void wrestle_https_get(const engine::HttpsRequest* request,
                                                                         engine::HttpsAnswer* answer) {
    try {
        get(*request, *answer);
    } catch (const std::exception& e) {
        answer->outcome = HttpsAnswer::Outcome::Failed;
        answer->detail = e.what();
    } catch (...) {
        answer->outcome = HttpsAnswer::Outcome::Failed;
        answer->detail = "unknown exception";
    }
}
