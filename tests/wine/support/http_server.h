// A loopback HTTP server for the URL tests: a thread of the test program that
// listens on 127.0.0.1, stores the exact bytes of every request and answers with
// scripted bytes. Only 127.0.0.1 is ever used.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kqtest {

// "HTTP/1.0 <status>\r\nContent-Length: N\r\nConnection: close\r\n\r\n" + body.
std::string HttpResponse(const std::string& body, const std::string& status = "200 OK");

// How the server answers every following request; each hostile behaviour of the
// URL tests is one of these.
struct ServerScript {
    enum class End {
        kClose,  // a clean close after the bytes
        kHold,   // neither more bytes nor a close until the client gives up
        kReset,  // 200 ms after the bytes, the connection is reset (an abortive close)
    };
    std::string bytes;  // sent first
    int trickleMs = 0;  // > 0: one byte at a time with this pause before each
    End end = End::kClose;
    int requestWaitMs = 10000;  // the longest wait for a whole request
};

struct RecordedRequest {
    std::string bytes;          // everything the client sent on the connection
    bool clientClosed = false;  // the client closed its end (not cut off by the server)
};

class HttpTestServer {
public:
    // Port 0: any free port. Check listening() (a fixed port may be taken, or need
    // rights the test does not have): when false, error() is the Windows Sockets
    // error of the step that failed (WSAEADDRINUSE, WSAEACCES, ...).
    explicit HttpTestServer(uint16_t port = 0);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool listening() const { return listener_ != INVALID_SOCKET; }
    int error() const { return error_; }
    uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path = "/") const;

    // The answer to every following request: these bytes, then the server closes.
    // With `hold`, the server sends them and then neither answers more nor closes
    // until the client gives up or the server stops.
    void Reply(const std::string& bytes, bool hold = false);
    void Reply(const ServerScript& script);

    // Requests so far, in order; first waits (at most 10 s) for a connection in
    // progress to end.
    std::vector<RecordedRequest> Requests();
    // The bytes of the only request; fails the test when there was not exactly one.
    std::string OnlyRequest();

private:
    void Run();
    void Serve(SOCKET client);
    bool Stopping();
    bool SendScript(SOCKET client, const ServerScript& script);

    WSADATA wsa_;
    SOCKET listener_ = INVALID_SOCKET;
    int error_ = 0;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable idle_;
    bool busy_ = false;
    bool stop_ = false;
    ServerScript script_;
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};

// A loopback port with nothing listening on it (bound once, then released).
uint16_t UnusedPort();

}  // namespace kqtest
