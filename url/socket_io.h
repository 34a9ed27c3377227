// Blocking socket steps of the form post's exchange, each bounded by the
// exchange's one deadline.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <string>

namespace kqurl {

// The wait for one step: its own time-out, but never past the exchange's deadline.
class Deadline {
public:
    Deadline();
    // Milliseconds the next step may wait; 0 when the deadline has passed.
    DWORD NextWait() const;

private:
    DWORD start_;
    DWORD step_;
    DWORD whole_;
};

// Connects without blocking past the deadline; the socket is blocking again after.
bool Connect(SOCKET socket, const sockaddr_in& server, const Deadline& deadline);
// Sends all bytes within the deadline.
bool SendAll(SOCKET socket, const char* bytes, size_t size, const Deadline& deadline);
// One receive within the deadline: the byte count, 0 for the peer's clean close,
// -1 for a time-out, a reset or a deadline that has passed. (Blocking calls with a
// time-out: a reset then reads as a reset, not as a close.)
int ReceiveSome(SOCKET socket, char* buffer, int size, const Deadline& deadline);

}  // namespace kqurl
