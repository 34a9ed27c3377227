// The host's record of one call into a plug-in, laid out byte for byte as the
// host passes it to FMExternCallProc. 32-bit only: handles and callbacks are
// four bytes wide.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>

namespace fmx {

// A handle points to a pointer to the bytes; a text in a handle has no terminator.
typedef char** Handle;

typedef void(__stdcall* SetHandleSizeProc)(Handle handle, int32_t size);
typedef int32_t(__stdcall* GetHandleSizeProc)(Handle handle);
typedef void(__stdcall* HandleProc)(Handle handle);
typedef int16_t(__stdcall* MemErrorProc)();
typedef void* HostOnlyProc;  // slots the host uses; the plug-in never calls them

enum CallKind : uint8_t {
    kCallStartup = 0,
    kCallIdle = 1,
    kCallExternal = 3,
    kCallShutdown = 4,
    kCallPreferences = 5,
};

#pragma pack(push, 1)
struct HostCallRecord {
    int16_t extensionVersion;        // 0
    uint8_t hostReserved2[7];        // 2
    uint8_t callKind;                // 9
    uint8_t idleParameter;           // 10
    uint8_t hostReserved11;          // 11
    uint32_t functionIndex;          // 12
    Handle argument;                 // 16
    HINSTANCE instance;              // 20
    union {                          // 24
        int32_t reply;               //   call kind 0
        Handle result;               //   call kind 3
    };
    uint8_t hostReserved28[4];       // 28
    HostOnlyProc newHandle;          // 32
    SetHandleSizeProc setHandleSize; // 36
    GetHandleSizeProc getHandleSize; // 40
    HostOnlyProc disposeHandle;      // 44
    HandleProc beforeLock;           // 48
    HandleProc lockHandle;           // 52
    HandleProc unlockHandle;         // 56
    HostOnlyProc newPointer;         // 60
    HostOnlyProc disposePointer;     // 64
    MemErrorProc memError;           // 68
};
#pragma pack(pop)

static_assert(sizeof(void*) == 4, "the host's record is 32-bit");
static_assert(offsetof(HostCallRecord, callKind) == 9, "record layout");
static_assert(offsetof(HostCallRecord, idleParameter) == 10, "record layout");
static_assert(offsetof(HostCallRecord, functionIndex) == 12, "record layout");
static_assert(offsetof(HostCallRecord, argument) == 16, "record layout");
static_assert(offsetof(HostCallRecord, instance) == 20, "record layout");
static_assert(offsetof(HostCallRecord, reply) == 24, "record layout");
static_assert(offsetof(HostCallRecord, result) == 24, "record layout");
static_assert(offsetof(HostCallRecord, newHandle) == 32, "record layout");
static_assert(offsetof(HostCallRecord, setHandleSize) == 36, "record layout");
static_assert(offsetof(HostCallRecord, getHandleSize) == 40, "record layout");
static_assert(offsetof(HostCallRecord, beforeLock) == 48, "record layout");
static_assert(offsetof(HostCallRecord, lockHandle) == 52, "record layout");
static_assert(offsetof(HostCallRecord, unlockHandle) == 56, "record layout");
static_assert(offsetof(HostCallRecord, memError) == 68, "record layout");
static_assert(sizeof(HostCallRecord) == 72, "record layout");

// The record of the call in progress; set at the start of every call.
HostCallRecord* CurrentRecord();

}  // namespace fmx

extern "C" __declspec(dllexport) void FMExternCallProc(fmx::HostCallRecord* record);
