#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <new>

#include "address_check.h"
#include "http_address.h"
#include "http_exchange.h"
#include "http_request.h"
#include "http_response.h"
#include "network_limits.h"
#include "scoped_win.h"

namespace kqurl {

namespace {

// The wait for one step: its own time-out, but never past the exchange's deadline.
class Deadline {
public:
    Deadline() : start_(GetTickCount()), step_(NetworkTimeoutMs()),
                 whole_(ExchangeDeadlineMs()) {}
    // Milliseconds the next step may wait; 0 when the deadline has passed.
    DWORD NextWait() const {
        const DWORD spent = GetTickCount() - start_;
        if (spent >= whole_) return 0;
        return whole_ - spent < step_ ? whole_ - spent : step_;
    }

private:
    DWORD start_;
    DWORD step_;
    DWORD whole_;
};

// Connects without blocking past the deadline; the socket is blocking again after.
bool Connect(SOCKET socket, const sockaddr_in& server, const Deadline& deadline) {
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) return false;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket, &writable);
        FD_SET(socket, &failed);
        const DWORD ms = deadline.NextWait();
        timeval wait = {static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
        if (select(0, nullptr, &writable, &failed, &wait) != 1 || !FD_ISSET(socket, &writable)) return false;
        int error = 0;
        int length = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0)
            return false;
    }
    u_long blocking = 0;
    return ioctlsocket(socket, FIONBIO, &blocking) == 0;
}

// Gives the next send or receive the deadline's next wait; false when it has passed.
// (Blocking calls with a time-out: a reset then reads as a reset, not as a close.)
bool Bound(SOCKET socket, int option, const Deadline& deadline) {
    const DWORD ms = deadline.NextWait();
    return ms != 0 &&
           setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&ms), sizeof ms) == 0;
}

// Sends all bytes within the deadline.
bool SendAll(SOCKET socket, const std::string& bytes, const Deadline& deadline) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (!Bound(socket, SO_SNDTIMEO, deadline)) return false;
        const size_t left = bytes.size() - sent;
        const int piece = left > 0x10000 ? 0x10000 : static_cast<int>(left);
        const int n = send(socket, bytes.data() + sent, piece, 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads the response until the server's clean close. The header section is read in
// pieces of up to 64 KB like the body, not one byte at a time: the connection
// carries this one answer only (an HTTP/1.0 request, ended by the server's close),
// so no byte after the header section belongs to anyone else, and the reader finds
// the end of the header section even when it is split across two pieces. The
// reader refuses a header section over its limit however it arrives.
Exchange ReceiveAll(SOCKET socket, const Deadline& deadline, ResponseReader* reader) {
    const size_t limit = ContentLimit();
    static char buffer[1 << 16];  // the host calls on one thread only
    for (;;) {
        if (!Bound(socket, SO_RCVTIMEO, deadline)) return Exchange::kFailed;
        const int n = recv(socket, buffer, sizeof buffer, 0);
        if (n == 0) return Exchange::kDone;
        if (n < 0) return Exchange::kFailed;  // a time-out or a reset
        reader->Feed(buffer, static_cast<size_t>(n));
        if (reader->tooLong()) return Exchange::kFailed;
        if (reader->body().size() > limit) return Exchange::kNoMemory;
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

Exchange HttpExchange(const std::string& address, const std::string& extraHeader,
                      const std::string* body, std::string* responseBody) {
    // A control byte would reach the request as a line of its own.
    if (HasControlBytes(address)) return Exchange::kFailed;
    const Address parts = SplitHttpAddress(address);
    if (parts.scheme != "HTTP") return Exchange::kFailed;
    // An empty host would resolve to this machine; port 0 or one out of range
    // would be cut to another port: none of them names a server.
    if (parts.host.empty() || parts.port < 1 || parts.port > 65535) return Exchange::kFailed;

    fmx::ScopedSocket connection(socket(AF_INET, SOCK_STREAM, 0));
    if (connection.get() == INVALID_SOCKET) return Exchange::kFailed;

    sockaddr_in server;
    std::memset(&server, 0, sizeof server);
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<u_short>(parts.port));
    if (!ResolveIPv4(parts.host, &server.sin_addr)) return Exchange::kFailed;
    const Deadline deadline;
    if (!Connect(connection.get(), server, deadline)) return Exchange::kFailed;
    try {
        if (!SendAll(connection.get(), BuildHttpRequest(parts, extraHeader, body), deadline))
            return Exchange::kFailed;
        ResponseReader reader;
        const Exchange received = ReceiveAll(connection.get(), deadline, &reader);
        if (received == Exchange::kDone) *responseBody = reader.TakeBody();
        return received;
    } catch (const std::bad_alloc&) {
        return Exchange::kNoMemory;
    }
}

Exchange RetrieveByAddress(bool post, const std::string& address, std::string* text) {
    std::string response;
    Exchange exchanged = Exchange::kFailed;
    if (post) {
        const std::string body(*text);
        exchanged = HttpExchange(address, "Content-Type: application/x-www-form-urlencoded\r\n",
                                 &body, &response);
    } else {
        exchanged = HttpExchange(address, std::string(), nullptr, &response);
    }
    if (exchanged != Exchange::kDone) {
        MessageBoxA(nullptr, "Retrieve Failed", "", MB_OK);
        return exchanged;
    }
    response.resize(std::strlen(response.c_str()));  // a body that holds a zero byte ends there
    text->swap(response);
    return exchanged;
}

}  // namespace kqurl
