// Byte tables between the host's character set (Mac Roman) and Windows ANSI (1252).
#pragma once
#include <array>
#include <cstdint>

namespace charset {

typedef std::array<uint8_t, 256> Table;

extern const Table kIdentity;          // converts nothing
extern const Table kFileHostToAnsi;    // KQ_File parameters
extern const Table kCalendarTextHostToAnsi;  // KQ_Calendar, texts it holds itself
extern const Table kUrlHostToAnsi;     // KQ_URL parameters
extern const Table kAnsiToHost;        // results of KQ_File and KQ_URL

}  // namespace charset
