#pragma once
// A real HTTP server on 127.0.0.1 for the tests of the network services. Every route is set by the
// test; a route can also hold its request until the server stops (a server that never answers).
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace testing_support {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:<port><path>"
    std::string url(std::string_view path) const;
    void answer(const std::string& path, int status, std::string body, std::map<std::string, std::string> headers = {});
    // Requests to `path` get no answer until the server stops.
    void answerNever(const std::string& path);
    int hits(const std::string& path) const;
    int port() const { return port_; }

private:
    struct Route {
        int status = 200;
        std::string body;
        std::map<std::string, std::string> headers;
        bool never = false;
    };
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
};

// A loopback port with nothing listening on it.
int closedLoopbackPort();

}  // namespace testing_support
