/*
 * Bridges the host's memory handles and the byte routines of parameters.h. Readers lock the
 * argument handle through the current call record, pull one '|'-separated parameter out with the
 * plug-in's table, then unlock. Writers resize the result handle through the record and copy or
 * convert text into it. Every routine goes through CurrentRecord(), so it can only run while a
 * call's record is set. The std::string wrappers size their buffers and trim them to the length
 * the C-style routines report.
 */
#include "host_io.h"

#include <cstring>
#include <vector>

#include "parameters.h"
#include "plugin.h"

namespace fmx {
namespace {

void ReadFromHandle(Handle argument, int16_t number, uint32_t max, char* buffer,
                    uint32_t* length, bool rest) {
    HostCallRecord* record = CurrentRecord();
    // The size is taken before locking, and a handle of size 0 is passed as null text, so Extract
    // scans nothing and returns 0.
    const uint32_t size = HandleSize(argument);
    record->beforeLock(argument);
    record->lockHandle(argument);
    *length = fmx::Extract(size ? *argument : nullptr, size, number, max,
                              *kPlugin.parameterTable, rest, buffer);
    record->unlockHandle(argument);
}

}  // namespace

uint32_t HandleSize(Handle handle) {
    const int32_t size = CurrentRecord()->getHandleSize(handle);
    // A negative size from the host becomes 0, so callers can use it as an unsigned byte count.
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

void ReadParameter(Handle argument, int16_t number, uint32_t max, char* buffer, uint32_t* length) {
    ReadFromHandle(argument, number, max, buffer, length, false);
}

void ReadParameterRest(Handle argument, int16_t number, uint32_t max, char* buffer,
                       uint32_t* length) {
    ReadFromHandle(argument, number, max, buffer, length, true);
}

void ReadParameterFromText(const char* text, int16_t number, uint32_t max, char* buffer,
                           uint32_t* length) {
    // Any text that measures 0 bytes gives a length of 0 without calling Extract; other text is
    // read through kCalendarTextHostToAnsi rather than the plug-in's own table.
    const int size = lstrlenA(text);
    *length = size > 0 ? fmx::Extract(text, size, number, max,
                                         fmx::kCalendarTextHostToAnsi, false, buffer)
                       : 0;
}

void WriteResultText(Handle result, const char* text, uint32_t length) {
    HostCallRecord* record = CurrentRecord();
    record->setHandleSize(result, static_cast<int32_t>(length));
    // If the resize reports a memory error, nothing is copied.
    if (record->memError() != 0) return;
    if (length > 0) std::memcpy(*result, text, length);
}

int32_t ToHostText(char* text, int32_t length) { return fmx::ToHostInPlace(text, length); }

uint32_t WriteResultAsHostText(Handle result, const char* text, uint32_t size) {
    // The converted length drops every LF and stops at the first zero byte, so "a\nb" gives 2. It
    // sizes the handle before ToHostCopy writes into it.
    const int32_t length = fmx::ToHostLength(text, static_cast<int32_t>(size));
    if (length <= 0) return 0;
    HostCallRecord* record = CurrentRecord();
    record->setHandleSize(result, length);
    if (record->memError() != 0) return static_cast<uint32_t>(length);
    fmx::ToHostCopy(text, static_cast<int32_t>(size), *result);
    return static_cast<uint32_t>(length);
}

char* SizeResult(Handle result, uint32_t size) {
    HostCallRecord* record = CurrentRecord();
    record->setHandleSize(result, static_cast<int32_t>(size));
    // Returns null when the host reports a memory error for the resize.
    return record->memError() == 0 ? *result : nullptr;
}

std::string Parameter(Handle argument, int16_t number, uint32_t max) {
    std::vector<char> buffer(static_cast<size_t>(max) + 1);
    uint32_t length = 0;
    ReadParameter(argument, number, max, buffer.data(), &length);
    return std::string(buffer.data(), length);
}

std::string ParameterRest(Handle argument, int16_t number) {
    const uint32_t size = HandleSize(argument);
    // Sized to the whole argument, so the rest can never exceed max and is never read as 0 for
    // being too long.
    std::string content(static_cast<size_t>(size) + 1, '\0');
    uint32_t length = 0;
    ReadParameterRest(argument, number, size, &content[0], &length);
    content.resize(length);
    return content;
}

void WriteResult(Handle result, const std::string& text) {
    WriteResultText(result, text.data(), static_cast<uint32_t>(text.size()));
}

std::string ToHost(std::string text) {
    // ToHostInPlace writes a zero after the converted text, at most at index size, which
    // std::string keeps; the resize then drops the bytes that were cut.
    text.resize(static_cast<size_t>(ToHostText(&text[0], static_cast<int32_t>(text.size()))));
    return text;
}

// Locks for the object's lifetime, and the destructor unlocks through whatever record is current
// then, so both ends belong within one call.
ArgumentLock::ArgumentLock(Handle argument) : argument_(argument) {
    CurrentRecord()->lockHandle(argument_);
}

ArgumentLock::~ArgumentLock() { CurrentRecord()->unlockHandle(argument_); }

}  // namespace fmx
