// The bounds of every network call of KQ_URL: the time-out of each connect, send
// and receive, the form post's deadline for its whole exchange, and the most
// content a call holds in memory. The tests make them smaller, never larger,
// through variables read only when they are set.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kqurl {

const uint32_t kNetworkTimeoutMs = 60000;
const uint32_t kExchangeDeadlineMs = 2 * kNetworkTimeoutMs;
// The host's result holds at most this many bytes.
const size_t kMaxContent = 0x7FFFFFFE;

// kNetworkTimeoutMs, or the shorter time in KQURL_TEST_SOCKET_TIMEOUT_MS.
uint32_t NetworkTimeoutMs();
// Twice NetworkTimeoutMs().
uint32_t ExchangeDeadlineMs();
// kMaxContent, or the smaller byte count in KQURL_TEST_CONTENT_LIMIT.
size_t ContentLimit();

}  // namespace kqurl
