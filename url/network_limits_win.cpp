#include <windows.h>

#include <cstdlib>

#include "network_limits.h"

namespace kqurl {

namespace {

// A test-only variable's number when it is set and smaller than `normal`.
unsigned long Shorter(const char* name, unsigned long normal) {
    char value[16] = "";
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value) return normal;
    const unsigned long number = std::strtoul(value, nullptr, 10);
    return number > 0 && number < normal ? number : normal;
}

}  // namespace

uint32_t NetworkTimeoutMs() { return Shorter("KQURL_TEST_SOCKET_TIMEOUT_MS", kNetworkTimeoutMs); }

uint32_t ExchangeDeadlineMs() { return 2 * NetworkTimeoutMs(); }

size_t ContentLimit() { return Shorter("KQURL_TEST_CONTENT_LIMIT", kMaxContent); }

}  // namespace kqurl
