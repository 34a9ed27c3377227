// Reading parameters out of the argument text and preparing result texts.
// Pure byte work: no host handles, no Windows calls.
#pragma once
#include <cstddef>
#include <cstdint>

#include "charset.h"

namespace fmx {

// Copies parameter `number` (1-based, fields split at '|') of text[0..size) into
// buffer through `table`, storing at most `max` bytes and no terminator. Returns the
// parameter's length; a missing, empty or too long parameter gives 0. A parameter
// that reaches `max` bytes before its end reads as 0, except when it ends the text.
// With `rest`, a '|' inside the parameter is kept and the copy runs to the end.
uint32_t Extract(const char* text, size_t size, int16_t number, uint32_t max,
                 const fmx::CharTable& table, bool rest, char* buffer);

// Turns a result text into the host's form in place: drops every LF, converts each
// byte with kAnsiToHost, and ends the text at its first zero byte. Returns the new
// length; text[new length] is set to zero (the buffer holds length + 1 bytes).
int32_t ToHostInPlace(char* text, int32_t length);

// The same conversion from text[0..length) into `to` (room for the converted
// length, which ToHostLength gives beforehand; no terminator stored). Returns the
// converted length; 0 for a length of 0 or less.
int32_t ToHostCopy(const char* text, int32_t length, char* to);
int32_t ToHostLength(const char* text, int32_t length);
// ToHostCopy for a text converted piece by piece: *zero tells whether a zero byte
// ended the text within this piece (the pieces after it then count for nothing).
// `to` may be text itself or lie before it.
int32_t ToHostCopy(const char* text, int32_t length, char* to, bool* zero);

// The bulk copies above go 16 bytes at a time where the processor has SSE2, else a
// word at a time. false keeps them to words (so that tests cover both); true goes
// back to the processor's best. Returns whether SSE2 is now used.
bool UseSse2(bool wanted);

}  // namespace fmx
