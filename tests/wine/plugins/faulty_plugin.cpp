// A plug-in built on the shared frame whose functions misbehave on purpose, so that
// the tests can show what the frame and the host simulator do about it.
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "host_io.h"
#include "plugin.h"

namespace {

using fmx::Handle;

void Throws(Handle argument, Handle result) {
    fmx::ArgumentLock lock(argument);
    fmx::WriteResult(result, "before");
    throw std::runtime_error("a handler failed");
}

void ExhaustsMemory(Handle argument, Handle) {
    fmx::ArgumentLock lock(argument);
    // Reserved, never touched: the address space runs out, not the machine's memory.
    std::vector<std::unique_ptr<char[]>> hoard;
    for (;;) hoard.emplace_back(new char[static_cast<size_t>(256) << 20]);  // until bad_alloc
}

void LeavesLocked(Handle argument, Handle) { fmx::CurrentRecord()->lockHandle(argument); }

void UnlocksTwice(Handle argument, Handle) {
    fmx::ArgumentLock lock(argument);
    fmx::CurrentRecord()->unlockHandle(argument);
}

void EchoesParameterTwo(Handle argument, Handle result) {
    fmx::ArgumentLock lock(argument);
    fmx::WriteResult(result, fmx::ToHost(fmx::Parameter(argument, 2)));
}

// Keeps a pointer into the result across a resize and writes through it.
void WritesAfterTheResultMoved(Handle, Handle result) {
    fmx::HostCallRecord* record = fmx::CurrentRecord();
    record->setHandleSize(result, 4);
    char* bytes = *result;
    record->setHandleSize(result, 8);
    std::memcpy(bytes, "late", 4);
}

// Takes the argument's address before locking it and reads through it afterwards.
void ReadsTheArgumentBeforeItsLock(Handle argument, Handle result) {
    fmx::HostCallRecord* record = fmx::CurrentRecord();
    const char* bytes = *argument;
    const int32_t size = record->getHandleSize(argument);
    record->beforeLock(argument);
    record->lockHandle(argument);
    fmx::WriteResultText(result, bytes, static_cast<uint32_t>(size));
    record->unlockHandle(argument);
}

// Reads the argument under a lock, unlocks it, then reads again through the old pointer.
void ReadsTheArgumentAfterItsUnlock(Handle argument, Handle result) {
    fmx::HostCallRecord* record = fmx::CurrentRecord();
    const int32_t size = record->getHandleSize(argument);
    record->lockHandle(argument);
    const char* bytes = *argument;
    record->unlockHandle(argument);
    fmx::WriteResultText(result, bytes, static_cast<uint32_t>(size));
}

// Shrinks the result and writes past its new end (within what it held before).
void OverrunsAfterAShrink(Handle, Handle result) {
    fmx::HostCallRecord* record = fmx::CurrentRecord();
    record->setHandleSize(result, 16);
    record->setHandleSize(result, 4);
    std::memcpy(*result, "shrunk", 6);
}
// Empties the result, grows it and writes only its first bytes, as if the rest
// were zeros.
void WritesPartOfTheResult(Handle, Handle result) {
    fmx::HostCallRecord* record = fmx::CurrentRecord();
    record->setHandleSize(result, 0);
    record->setHandleSize(result, 8);
    std::memcpy(*result, "abc", 3);
}

const fmx::FunctionEntry kFunctions[] = {
    {0, "Version", fmx::VersionFunction}, {1, "Throws", Throws},
    {2, "ExhaustsMemory", ExhaustsMemory}, {3, "LeavesLocked", LeavesLocked},
    {4, "UnlocksTwice", UnlocksTwice},     {5, "EchoesParameterTwo", EchoesParameterTwo},
    {6, "WritesAfterTheResultMoved", WritesAfterTheResultMoved},
    {7, "ReadsTheArgumentBeforeItsLock", ReadsTheArgumentBeforeItsLock},
    {8, "ReadsTheArgumentAfterItsUnlock", ReadsTheArgumentAfterItsUnlock},
    {9, "OverrunsAfterAShrink", OverrunsAfterAShrink},
    {10, "WritesPartOfTheResult", WritesPartOfTheResult},
};

}  // namespace

const fmx::PluginDescriptor fmx::kPlugin = {
    kFunctions, sizeof kFunctions / sizeof kFunctions[0], &fmx::kFileHostToAnsi,
    "Software\\KQ tests\\faulty plugin", nullptr,
};
