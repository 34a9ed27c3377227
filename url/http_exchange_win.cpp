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
#include "socket_io.h"
#include "tls_channel.h"

namespace kqurl {

namespace {

// Reads the response until the server's clean close (over TLS: its close_notify).
// The header section is read in pieces of up to 64 KB like the body, not one byte
// at a time: the connection carries this one answer only (an HTTP/1.0 request,
// ended by the server's close), so no byte after the header section belongs to
// anyone else, and the reader finds the end of the header section even when it is
// split across two pieces. The reader refuses a header section over its limit
// however it arrives.
template <typename ReceiveFn>
Exchange ReceiveAll(const ReceiveFn& receive, ResponseReader* reader) {
    const size_t limit = ContentLimit();
    static char buffer[1 << 16];  // the host calls on one thread only
    for (;;) {
        const int n = receive(buffer, static_cast<int>(sizeof buffer));
        if (n == 0) return Exchange::kDone;
        if (n < 0) return Exchange::kFailed;  // a time-out, a reset, a cut-off TLS stream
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
    const bool secure = parts.scheme == "HTTPS";
    if (parts.scheme != "HTTP" && !secure) return Exchange::kFailed;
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
        const std::string request = BuildHttpRequest(parts, extraHeader, body);
        ResponseReader reader;
        Exchange received = Exchange::kFailed;
        if (secure) {
            // The same request inside TLS, verified for the host the address names.
            TlsChannel tls(connection.get(), deadline);
            if (!tls.Open(parts.host) || !tls.Send(request)) return Exchange::kFailed;
            received = ReceiveAll([&](char* buffer, int size) { return tls.Receive(buffer, size); }, &reader);
        } else {
            const SOCKET plain = connection.get();
            if (!SendAll(plain, request.data(), request.size(), deadline)) return Exchange::kFailed;
            received = ReceiveAll(
                [&](char* buffer, int size) { return ReceiveSome(plain, buffer, size, deadline); }, &reader);
        }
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
