/*
 * Runs blocking socket steps against a Deadline shared by one exchange. Deadline notes the tick
 * count when it is made. Before each step, NextWait gives that step's wait: Connect hands it to
 * select, while SendAll and ReceiveSome set it as the socket's time-out through Bound.
 */
#include "socket_io.h"

#include "network_limits.h"

namespace kqurl {

namespace {

// Gives the next send or receive the deadline's next wait; false when it has passed.
bool Bound(SOCKET socket, int option, const Deadline& deadline) {
    const DWORD ms = deadline.NextWait();
    // A wait of 0 fails instead of being set, since a time-out of 0 would let the call wait
    // without limit.
    return ms != 0 &&
           setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&ms), sizeof ms) == 0;
}

}  // namespace

Deadline::Deadline() : start_(GetTickCount()), step_(NetworkTimeoutMs()), whole_(ExchangeDeadlineMs()) {}

DWORD Deadline::NextWait() const {
    // Unsigned subtraction keeps spent right across the tick count's wrap, which comes about every
    // 49.7 days.
    const DWORD spent = GetTickCount() - start_;
    if (spent >= whole_) return 0;
    // With step 60000 and whole 120000, spent 90000 gives 30000 and spent 10000 gives 60000.
    return whole_ - spent < step_ ? whole_ - spent : step_;
}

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
        // Anything but the socket becoming writable fails, including a time-out and a failed
        // connect.
        if (select(0, nullptr, &writable, &failed, &wait) != 1 || !FD_ISSET(socket, &writable)) return false;
        int error = 0;
        int length = sizeof error;
        // A socket can be reported without having connected; SO_ERROR holds the connect's own
        // result.
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0)
            return false;
    }
    u_long blocking = 0;
    return ioctlsocket(socket, FIONBIO, &blocking) == 0;
}

bool SendAll(SOCKET socket, const char* bytes, size_t size, const Deadline& deadline) {
    size_t sent = 0;
    while (sent < size) {
        if (!Bound(socket, SO_SNDTIMEO, deadline)) return false;
        const size_t left = size - sent;
        // Pieces of at most 64 KiB fit send's int length.
        const int piece = left > 0x10000 ? 0x10000 : static_cast<int>(left);
        const int n = send(socket, bytes + sent, piece, 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

int ReceiveSome(SOCKET socket, char* buffer, int size, const Deadline& deadline) {
    if (!Bound(socket, SO_RCVTIMEO, deadline)) return -1;
    const int n = recv(socket, buffer, size, 0);
    // A time-out and a reset both come back as -1.
    return n < 0 ? -1 : n;
}

}  // namespace kqurl
