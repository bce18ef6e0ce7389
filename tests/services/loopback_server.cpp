/*
 * Runs an HTTP server on its own thread and answers GET requests from a table of routes that the
 * test may change while it runs. The handler and the test's calls share the routes, hit counts and
 * stop flag under one mutex. Construction returns only once the server is running, so a URL can be
 * used at once. Destruction first releases held requests, then stops the server and joins the
 * thread.
 */
#include "tests/services/loopback_server.h"

#include <chrono>
#include <stdexcept>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        // Counted before the route is looked up, so a request that ends in 404 is a hit too.
        ++hits_[req.path];
        auto it = routes_.find(req.path);
        if (it == routes_.end()) {
            res.status = 404;
            return;
        }
        // A copy is taken because the wait below gives up the mutex, and the test could replace
        // the route meanwhile.
        const Route route = it->second;
        if (route.never) {
            // Bounded, so a test that forgets to stop cannot hang the run.
            released_.wait_for(lock, std::chrono::seconds(20), [this] { return stopping_; });
            res.status = 503;
            return;
        }
        res.status = route.status;
        for (const auto& [k, v] : route.headers) res.set_header(k, v);
        res.set_content(route.body, "application/json");
    });
    // Binding happens before the thread starts, so the port is already known when the constructor
    // returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop that comes before the server runs would be lost, and the thread would never end.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server_->is_running()) throw std::runtime_error("the loopback server did not start");
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        // The flag is set under the mutex so that a handler about to wait cannot miss it. Without
        // this wake-up, joining could take the full 20 s of a held request.
        stopping_ = true;
    }
    released_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackServer::answer(const std::string& path, int status, std::string body,
                            std::map<std::string, std::string> headers) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{status, std::move(body), std::move(headers), false};
}

void LoopbackServer::answerNever(const std::string& path) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{503, "", {}, true};
}

int LoopbackServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int closedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port zero asks the system for a free port, which getsockname then reports.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    close(fd);  // nothing listens there now
    return port;
}

}  // namespace testing_support
