// Parameter reading and result writing through the host's handles and callbacks.
#pragma once
#include <cstdint>
#include <string>

#include "host_record.h"

namespace fmx {

// Size of a handle's bytes as the host reports it.
uint32_t HandleSize(Handle handle);

// The byte-level readers and writer below are what the conveniences further down
// are built on; handlers call the conveniences. They stay public because their
// exact behaviour (limits, the lock around each read, the character table) is the
// frame's contract, and the calendar reads the text it holds with
// ReadParameterFromText.

// Copies parameter `number` into buffer (room for max + 1 bytes, no terminator
// stored) through the plug-in's table; *length gets its length (0 when missing,
// empty or too long). Locks and unlocks the handle once itself.
void ReadParameter(Handle argument, int16_t number, uint32_t max, char* buffer, uint32_t* length);
// As ReadParameter, but a '|' inside the parameter is kept and the copy runs to the
// end of the argument text.
void ReadParameterRest(Handle argument, int16_t number, uint32_t max, char* buffer,
                       uint32_t* length);
// ReadParameter over a zero-terminated text the plug-in holds itself, with the
// calendar's text table; no host callbacks.
void ReadParameterFromText(const char* text, int16_t number, uint32_t max, char* buffer,
                           uint32_t* length);

// Resizes the result handle to length and copies the bytes in, unless the host
// reports a memory error after the resize.
void WriteResultText(Handle result, const char* text, uint32_t length);

// Converts a result text to the host's characters in place (LF dropped, cut at the
// first zero byte); the buffer holds length + 1 bytes. Returns the new length.
int32_t ToHostText(char* text, int32_t length);

// Writes text[0..size) converted as ToHostText converts (LF dropped, cut at the
// first zero byte) as the result: the handle is sized once to the converted length
// and the conversion writes straight into it, with no copy in between. An empty
// conversion writes nothing. Returns the converted length.
uint32_t WriteResultAsHostText(Handle result, const char* text, uint32_t size);

// Resizes the result handle to size and returns its bytes, or null when the host
// reports a memory error after the resize. The pointer holds until the next host
// callback: the host may move the bytes in any of them.
char* SizeResult(Handle result, uint32_t size);

// Conveniences over the above for handlers.
std::string Parameter(Handle argument, int16_t number, uint32_t max = 255);
// From parameter `number` to the end of the argument; the limit is the argument's
// size, so the content can never reach it.
std::string ParameterRest(Handle argument, int16_t number);
void WriteResult(Handle result, const std::string& text);
std::string ToHost(std::string text);

// Keeps the argument handle locked for the length of a handler.
class ArgumentLock {
public:
    explicit ArgumentLock(Handle argument);
    ~ArgumentLock();
    ArgumentLock(const ArgumentLock&) = delete;
    ArgumentLock& operator=(const ArgumentLock&) = delete;

private:
    Handle argument_;
};

}  // namespace fmx
