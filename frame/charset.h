// Byte tables between the host's character set (Mac Roman) and Windows ANSI (1252).
#pragma once
#include <array>
#include <cstdint>

namespace fmx {

typedef std::array<uint8_t, 256> CharTable;

extern const CharTable kIdentity;          // converts nothing
extern const CharTable kFileHostToAnsi;    // KQ_File parameters
extern const CharTable kCalendarTextHostToAnsi;  // KQ_Calendar, texts it holds itself
extern const CharTable kUrlHostToAnsi;     // KQ_URL parameters
extern const CharTable kAnsiToHost;        // results of KQ_File and KQ_URL

}  // namespace fmx
