#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "http_address.h"
#include "http_exchange.h"
#include "http_request.h"
#include "http_response.h"

namespace http {

namespace {

// Each exchange starts Windows Sockets 1.1 and releases it again.
class WinsockStart {
public:
    WinsockStart() { started_ = WSAStartup(MAKEWORD(1, 1), &data_) == 0; }
    ~WinsockStart() {
        if (started_) WSACleanup();
    }
    WinsockStart(const WinsockStart&) = delete;
    WinsockStart& operator=(const WinsockStart&) = delete;
    bool started() const { return started_; }

private:
    WSADATA data_;
    bool started_ = false;
};

class Socket {
public:
    explicit Socket(SOCKET socket) : socket_(socket) {}
    ~Socket() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    SOCKET get() const { return socket_; }

private:
    SOCKET socket_;
};

const DWORD kSocketTimeoutMs = 60000;

// Send and receive time-out. The tests shorten it for a server that never answers
// through KQURL_TEST_SOCKET_TIMEOUT_MS, read only when it is set; it can only make
// the wait shorter, never longer or endless.
DWORD SocketTimeoutMs() {
    char value[16] = "";
    const DWORD length = GetEnvironmentVariableA("KQURL_TEST_SOCKET_TIMEOUT_MS", value, sizeof value);
    if (length == 0 || length >= sizeof value) return kSocketTimeoutMs;
    const long ms = std::atol(value);
    return ms > 0 && static_cast<DWORD>(ms) < kSocketTimeoutMs ? static_cast<DWORD>(ms)
                                                               : kSocketTimeoutMs;
}

// Sends all bytes; stops at the first error (the reading that follows reports it).
void SendAll(SOCKET socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const size_t left = bytes.size() - sent;
        const int piece = left > 0x10000 ? 0x10000 : static_cast<int>(left);
        const int n = send(socket, bytes.data() + sent, piece, 0);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

bool ResolveIPv4(const std::string& host, in_addr* address) {
    const hostent* entry = gethostbyname(host.c_str());
    if (!entry || entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list ||
        !entry->h_addr_list[0])
        return false;
    std::memcpy(address, entry->h_addr_list[0], 4);
    return true;
}

}  // namespace

bool HttpExchange(const std::string& address, const std::string& extraHeader,
                  const std::string* body, std::string* responseBody) {
    const Address parts = SplitHttpAddress(address);
    if (parts.scheme != "HTTP") return false;
    // An empty host would resolve to this machine; port 0 or one out of range
    // would be cut to another port: none of them names a server.
    if (parts.host.empty() || parts.port < 1 || parts.port > 65535) return false;

    WinsockStart winsock;
    if (!winsock.started()) return false;
    Socket connection(socket(AF_INET, SOCK_STREAM, 0));
    if (connection.get() == INVALID_SOCKET) return false;
    const DWORD timeout = SocketTimeoutMs();
    setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
    setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);

    sockaddr_in server;
    std::memset(&server, 0, sizeof server);
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<u_short>(parts.port));
    if (!ResolveIPv4(parts.host, &server.sin_addr)) return false;
    if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
        return false;

    SendAll(connection.get(), BuildHttpRequest(parts, extraHeader, body));

    // The header section one byte at a time, so that not one byte of the body is
    // read before its end is known; then the body in pieces.
    ResponseReader reader;
    char buffer[512];
    while (reader.inHeader()) {
        if (recv(connection.get(), buffer, 1, 0) != 1) break;
        reader.Feed(buffer, 1);
    }
    if (!reader.inHeader()) {
        for (;;) {
            const int n = recv(connection.get(), buffer, sizeof buffer - 1, 0);
            if (n <= 0) break;
            reader.Feed(buffer, static_cast<size_t>(n));
        }
    }
    *responseBody = reader.TakeBody();
    return true;
}

bool RetrieveByAddress(bool post, const std::string& address, std::string* text) {
    std::string response;
    bool exchanged = false;
    if (post) {
        const std::string body(*text);
        exchanged = HttpExchange(address, "Content-Type: application/x-www-form-urlencoded\r\n",
                                 &body, &response);
    } else {
        exchanged = HttpExchange(address, std::string(), nullptr, &response);
    }
    if (!exchanged) {
        MessageBoxA(nullptr, "Retrieve Failed", "", MB_OK);
        return false;
    }
    text->assign(response.c_str());  // a body that holds a zero byte ends there
    return true;
}

}  // namespace http
