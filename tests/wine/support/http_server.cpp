#include "http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace kqtest {

namespace {

// True when `request` holds a whole request: the header section (ended by an
// empty line, CR LF or bare LF) and as many body bytes as its Content-Length says.
bool Complete(const std::string& request) {
    size_t end = request.find("\r\n\r\n");
    size_t skip = 4;
    const size_t bare = request.find("\n\n");
    if (bare != std::string::npos && (end == std::string::npos || bare < end)) {
        end = bare;
        skip = 2;
    }
    if (end == std::string::npos) return false;
    std::string head = request.substr(0, end);
    std::transform(head.begin(), head.end(), head.begin(), ::tolower);
    size_t length = 0;
    const size_t field = head.find("\ncontent-length:");
    if (field != std::string::npos) length = std::strtoul(head.c_str() + field + 16, nullptr, 10);
    return request.size() >= end + skip + length;
}

// Waits up to `ms` for the socket to become readable; false on time-out.
bool Readable(SOCKET socket, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval wait = {ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &wait) == 1;
}

}  // namespace

std::string HttpResponse(const std::string& body, const std::string& status) {
    return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

HttpTestServer::HttpTestServer(uint16_t port) {
    WSAStartup(MAKEWORD(2, 2), &wsa_);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    int length = sizeof address;
    if (listener_ == INVALID_SOCKET ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error_ = WSAGetLastError();
        if (listener_ != INVALID_SOCKET) closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return;
    }
    port_ = ntohs(address.sin_port);
    script_.bytes = HttpResponse("");
    thread_ = std::thread([this] { Run(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    WSACleanup();
}

std::string HttpTestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::Reply(const std::string& bytes, bool hold) {
    ServerScript script;
    script.bytes = bytes;
    script.end = hold ? ServerScript::End::kHold : ServerScript::End::kClose;
    Reply(script);
}

void HttpTestServer::Reply(const ServerScript& script) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = script;
}

bool HttpTestServer::Stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

// Sends the script's bytes (one at a time when it trickles); false when the client
// is gone or the server stops.
bool HttpTestServer::SendScript(SOCKET client, const ServerScript& script) {
    const size_t piece = script.trickleMs > 0 ? 1 : 1 << 16;
    for (size_t sent = 0; sent < script.bytes.size();) {
        if (script.trickleMs > 0) {
            Sleep(script.trickleMs);
            if (Stopping()) return false;
        }
        const int n = send(client, script.bytes.data() + sent,
                           static_cast<int>(std::min(script.bytes.size() - sent, piece)), 0);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

std::vector<RecordedRequest> HttpTestServer::Requests() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait_for(lock, std::chrono::seconds(10), [this] { return !busy_; });
    EXPECT_FALSE(busy_) << "a connection to the test server did not end";
    return requests_;
}

std::string HttpTestServer::OnlyRequest() {
    const std::vector<RecordedRequest> requests = Requests();
    EXPECT_EQ(1u, requests.size());
    return requests.empty() ? std::string() : requests.back().bytes;
}

void HttpTestServer::Run() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
        }
        if (!Readable(listener_, 50)) continue;
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = true;
        }
        Serve(client);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

void HttpTestServer::Serve(SOCKET client) {
    RecordedRequest record;
    char buffer[65536];
    ServerScript script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        script = script_;
    }
    // Adds what the client sent within 50 ms to its record; false once it closed.
    auto receive = [&] {
        if (!Readable(client, 50)) return true;
        const int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            record.clientClosed = true;
            return false;
        }
        record.bytes.append(buffer, n);
        return true;
    };
    const DWORD start = GetTickCount();
    // The request: until it is complete, the client closes, or the wait is over.
    while (!Complete(record.bytes) && GetTickCount() - start < static_cast<DWORD>(script.requestWaitMs))
        if (!receive()) break;
    const bool hold = script.end == ServerScript::End::kHold;
    if (!record.clientClosed && SendScript(client, script)) {
        if (script.end == ServerScript::End::kReset) {
            Sleep(200);  // the client has read what was sent and waits for more
            linger abortive = {1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                       sizeof abortive);
        } else {
            if (!hold) shutdown(client, SD_SEND);
            // Whatever else the client sends is part of its record, until it closes.
            // A held connection waits for the client (or the server's stop); otherwise
            // the client has 10 s to close after the answer.
            const DWORD answered = GetTickCount();
            while (!Stopping() && (hold || GetTickCount() - answered <= 10000))
                if (!receive()) break;
        }
    }
    closesocket(client);
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(record);
}

uint16_t UnusedPort() {
    HttpTestServer probe;
    return probe.port();
}

}  // namespace kqtest
