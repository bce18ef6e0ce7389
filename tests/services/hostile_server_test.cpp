// The HTTP fetch against servers that misbehave on purpose, on 127.0.0.1: each fetch ends within
// its one deadline, holds no more than its header and document limits, and says what went wrong.
#include "engine/services/http_remote_config.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace engine {
namespace {

// A TCP server on loopback that treats each connection as the test says, until it stops. A
// behaviour returns false when the client went away.
class HostileServer {
public:
    using Behaviour = std::function<void(int fd, const std::atomic<bool>& stopping)>;

    // The socket is bound and listening before the thread starts, so a client may connect as soon
    // as the constructor returns and waits in the queue until accepted. The port is left at zero,
    // which lets the system pick a free one, and getsockname reads back which it was.
    explicit HostileServer(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t length = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HostileServer() {
        // The flag must be set before the join, since it is what ends the loop in serve. The
        // listener is closed after the join because the thread uses it until then.
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int connections() const { return connections_; }

    // Sends all of `text`; false once the client is gone or the server stops.
    static bool send(int fd, std::string_view text, const std::atomic<bool>& stopping) {
        while (!text.empty() && !stopping) {
            pollfd p{fd, POLLOUT, 0};
            // Waiting in slices of 50 ms lets the loop look at the stop flag even while the socket
            // takes no more data.
            if (::poll(&p, 1, 50) <= 0) continue;
            // Without MSG_NOSIGNAL, writing to a client that has hung up would raise SIGPIPE and
            // end the whole test program. With it the call fails and false is returned.
            const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            // The socket may take only part of the text, so the rest goes out on the next round.
            text.remove_prefix(static_cast<std::size_t>(n));
        }
        return !stopping;
    }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    // Connections are handled one after another on this thread, so a long behaviour keeps later
    // clients waiting in the queue. Each accepted one is counted, which is how a test notices a
    // retry or a followed redirect.
    void serve() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            ++connections_;
            // The request is read but not looked at. Closing a socket with unread data would reset
            // the connection, and the client would see that instead of an ordinary close.
            char request[4096];
            (void)!::recv(fd, request, sizeof request, 0);
            behaviour_(fd, stopping_);
            ::close(fd);
        }
    }

    Behaviour behaviour_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// A behaviour paired with a piece of the message the fetch must report. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct HostileCase {
    const char* name;
    HostileServer::Behaviour behaviour;
    const char* said;  // what the failure says
};

const HostileCase kHostileServers[] = {
    {"HeadersAByteAtATime",
     [](int fd, const std::atomic<bool>& stop) {
         const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
         // After the two real header lines it sends 'x' for ever and never the blank line that
         // ends the headers. At 20 ms a byte about 50 bytes arrive in one second, far from the
         // header limit, so the deadline has to end the fetch.
         for (std::size_t i = 0; !stop; ++i) {
             if (!HostileServer::send(fd, std::string(1, i < head.size() ? head[i] : 'x'), stop)) return;
             HostileServer::pause(20);
         }
     },
     "did not answer within 1 s"},
    {"HeaderFlood",
     [](int fd, const std::atomic<bool>& stop) {
         HostileServer::send(fd, "HTTP/1.1 200 OK\r\n", stop);
         // Each line is 10 + 40 + 2 = 52 bytes, so one round of 1000 lines is 52000 bytes and
         // passes the limit of 16384 on its own.
         const std::string lines = [] {
             std::string s;
             for (int i = 0; i < 1000; ++i) s += "X-Filler: " + std::string(40, 'f') + "\r\n";
             return s;
         }();
         while (HostileServer::send(fd, lines, stop)) {
         }
     },
     "sent more than 16384 bytes of headers"},
    {"OneEndlessHeaderLine",
     [](int fd, const std::atomic<bool>& stop) {
         HostileServer::send(fd, "HTTP/1.1 200 OK\r\nX-Long: ", stop);
         // No line end ever comes, so a reader that checked its limit only after a complete line
         // would go on collecting.
         while (HostileServer::send(fd, std::string(65536, 'a'), stop)) {
         }
     },
     "sent more than 16384 bytes of headers"},
    {"EndlessBody",
     [](int fd, const std::atomic<bool>& stop) {
         // No length is declared, so the limit has to be applied to the bytes as they arrive.
         HostileServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"a\": \"", stop);
         while (HostileServer::send(fd, std::string(65536, 'b'), stop)) {
         }
     },
     "sent more than 65536 bytes"},
    {"EndlessChunkedBody",
     [](int fd, const std::atomic<bool>& stop) {
         HostileServer::send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", stop);
         // The size 1000 is hexadecimal for 4096. Sixteen chunks make exactly 65536 bytes and the
         // seventeenth goes over, while each chunk alone is well within the limit.
         while (HostileServer::send(fd, "1000\r\n" + std::string(4096, 'c') + "\r\n", stop)) {
         }
     },
     "sent more than 65536 bytes"},
    {"ABodyAByteAtATime",
     [](int fd, const std::atomic<bool>& stop) {
         // At 10 ms a byte only about 100 bytes come within the deadline, so counting received
         // bytes would end in a timeout instead of this message.
         HostileServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", stop);
         while (HostileServer::send(fd, "{", stop)) HostileServer::pause(10);
     },
     "sent more than 65536 bytes"},  // the declared length alone is over the limit
    {"ASlowBodyWithinTheLimit",
     [](int fd, const std::atomic<bool>& stop) {
         // The declared 500 bytes are allowed, but at 10 ms each they need 5 s. Bytes keep coming,
         // so a timeout restarted by every read would not fire.
         HostileServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n", stop);
         while (HostileServer::send(fd, " ", stop)) HostileServer::pause(10);
     },
     "did not answer within 1 s"},
    {"RedirectLoop",
     [](int fd, const std::atomic<bool>& stop) {
         // The redirect points back to the path that was asked for, so following it would show up
         // as a second connection.
         HostileServer::send(fd, "HTTP/1.1 301 Moved Permanently\r\nLocation: /rc.json\r\nContent-Length: 0\r\n\r\n", stop);
     },
     "answered with status 301 (a redirect, which is not followed)"},
    {"Garbage",
     [](int fd, const std::atomic<bool>& stop) {
         // The fixed seed gives the same garbage in every run, so a failure can be repeated.
         std::mt19937 random(7);
         std::string bytes(4096, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         HostileServer::send(fd, bytes, stop);
     },
     "did not answer in HTTP"},
    {"SilentThenClosed", [](int, const std::atomic<bool>&) {}, "closed the connection without an answer"},
    {"CutShort",
     [](int fd, const std::atomic<bool>& stop) {
         // Fifty bytes are promised and five are sent before the close, so the short body must not
         // pass for a whole document.
         HostileServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"a\":", stop);
     },
     "closed the connection before the end of its answer"},
    {"BrokenChunkSize",
     [](int fd, const std::atomic<bool>& stop) {
         HostileServer::send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n", stop);
     },
     "a chunk size is not a number"},
};

class HostileServerTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileServerTest, TheFetchEndsWithinItsDeadlineAndItsLimits) {
    HostileServer server(GetParam().behaviour);
    RemoteConfigSettings s;
    s.server = server.url("/rc.json");
    s.timeoutSeconds = 1.0;
    // 64 x 1024 = 65536, the number the body cases expect to find in the message.
    s.maxDocumentBytes = 64 * 1024;

    // The steady clock is used because a change of the system time would distort the measured
    // span.
    const auto started = std::chrono::steady_clock::now();
    const RemoteDownload d = httpDownload(s);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_EQ(d.kind, RemoteDownload::Kind::Error);
    EXPECT_THAT(d.detail, testing::HasSubstr(GetParam().said));
    // The bound is twice the deadline, which leaves room for a slow machine but not for a second
    // full timeout.
    EXPECT_LT(took, 2.0) << "one deadline of 1 s bounds the whole request";
    EXPECT_EQ(server.connections(), 1) << "no redirect or retry is followed";
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileServerTest, testing::ValuesIn(kHostileServers),
                         [](const auto& test) { return std::string(test.param.name); });

// The same reader still takes what well-behaved servers send: a length, chunks, or a close.
TEST(PlainHttpTest, ADocumentComesWithALengthInChunksOrUntilTheClose) {
    // All three carry the same ten bytes. The second splits them into chunks of 4 and 6, adds a
    // chunk extension and varies the case of the header, all of which HTTP allows. The third gives
    // no length, so the close marks its end.
    const char* answers[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"a\": \"1\"}",
        "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n4\r\n{\"a\"\r\n6;x=y\r\n: \"1\"}\r\n0\r\n\r\n",
        "HTTP/1.0 200 OK\r\n\r\n{\"a\": \"1\"}",
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        HostileServer server([answer](int fd, const std::atomic<bool>& stop) { HostileServer::send(fd, answer, stop); });
        RemoteConfigSettings s;
        s.server = server.url("/rc.json");
        s.timeoutSeconds = 2.0;
        const RemoteDownload d = httpDownload(s);
        ASSERT_EQ(d.kind, RemoteDownload::Kind::Values) << d.detail;
        EXPECT_EQ(d.values, (std::map<std::string, std::string>{{"a", "1"}}));
    }
}

}  // namespace
}  // namespace engine
