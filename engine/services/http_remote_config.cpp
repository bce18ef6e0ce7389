#include "engine/services/http_remote_config.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include <fmt/format.h>
#include <httplib.h>

namespace engine {

namespace {

RemoteDownload failure(std::string detail) {
    RemoteDownload d;
    d.kind = RemoteDownload::Kind::Error;
    d.detail = std::move(detail);
    return d;
}

double parseRetryAfter(const std::string& value, double fallback) {
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
        return fallback;
    try {
        return std::clamp(std::stod(value), 1.0, 86400.0);
    } catch (const std::exception&) {
        return fallback;
    }
}

}  // namespace

RemoteDownload httpDownload(const RemoteConfigSettings& s) {
    const auto hostStart = s.server.find("://") + 3;
    const auto pathStart = s.server.find_first_of("/?#", hostStart);
    const std::string origin = s.server.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? "/" : s.server.substr(pathStart);
    if (path.front() != '/') path.insert(path.begin(), '/');
    if (const auto hash = path.find('#'); hash != std::string::npos) path.resize(hash);

    httplib::Client client(origin);
    if (!client.is_valid()) return failure(fmt::format("the address \"{}\" cannot be used", s.server));
    const auto timeout = std::chrono::duration<double>(std::max(0.001, s.timeoutSeconds));
    client.set_connection_timeout(timeout);
    client.set_read_timeout(timeout);
    client.set_write_timeout(timeout);

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    std::string retryAfter;
    std::string body;
    bool tooLarge = false, tooSlow = false;
    auto result = client.Get(
        path, httplib::Headers{{"Accept", "application/json"}},
        [&](const httplib::Response& response) {
            status = response.status;
            retryAfter = response.get_header_value("Retry-After");
            return true;
        },
        [&](const char* data, std::size_t length) {
            if (body.size() + length > s.maxDocumentBytes) {
                tooLarge = true;
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                tooSlow = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
    if (tooLarge) return failure(fmt::format("{} sent more than {} bytes", s.server, s.maxDocumentBytes));
    if (tooSlow) return failure(fmt::format("{} did not answer within {:.3g} s", s.server, s.timeoutSeconds));
    if (!result) return failure(fmt::format("{} could not be reached: {}", s.server, httplib::to_string(result.error())));
    if (status == 0) status = result->status;
    if (status == 429) {
        RemoteDownload d;
        d.kind = RemoteDownload::Kind::Throttled;
        d.retryAfterSeconds = parseRetryAfter(retryAfter, s.throttleSeconds);
        d.detail = fmt::format("{} asked to wait {:.0f} s", s.server, d.retryAfterSeconds);
        return d;
    }
    if (status < 200 || status >= 300) return failure(fmt::format("{} answered with status {}", s.server, status));
    return LocalRemoteConfig::parseDocument(body);
}


}  // namespace engine
