// A plug-in written without the shared frame, with faults planted on purpose so
// that a plug-in check can be shown to find each one:
//   the entry pops its own argument (stdcall, exported undecorated);
//   start-up replies 4 to every host version;
//   the options string is malformed and a gap hides the last name (.rc);
//   functions that leave a handle locked, unlock one twice, write past the end of
//   the result, write into the result after the host refused to resize it, never
//   return, open a window, and crash.
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

typedef char** Handle;

// The host's call record, by the offsets the interface lays down.
#pragma pack(push, 1)
struct Record {
    int16_t extensionVersion;  // 0
    uint8_t unused2[7];
    uint8_t callKind;          // 9
    uint8_t idle;              // 10
    uint8_t unused11;
    uint32_t functionIndex;    // 12
    Handle argument;           // 16
    HINSTANCE instance;        // 20
    int32_t reply;             // 24
    uint8_t unused28[8];
    void(__stdcall* setHandleSize)(Handle, int32_t);  // 36
    int32_t(__stdcall* getHandleSize)(Handle);        // 40
    void* unused44;
    void(__stdcall* beforeLock)(Handle);              // 48
    void(__stdcall* lock)(Handle);                    // 52
    void(__stdcall* unlock)(Handle);                  // 56
    void* unused60[2];
    int16_t(__stdcall* memError)();                   // 68
};
#pragma pack(pop)
static_assert(sizeof(Record) == 72, "record layout");

void Write(Record* r, Handle result, const char* text) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    r->setHandleSize(result, length);
    if (r->memError() == 0) std::memcpy(*result, text, length);
}

void Function(Record* r) {
    Handle result = reinterpret_cast<Handle>(static_cast<intptr_t>(r->reply));
    switch (r->functionIndex) {
        case 0: Write(r, result, "Faults 1.0"); break;
        case 1: r->lock(r->argument); break;
        case 2: r->lock(r->argument); r->unlock(r->argument); r->unlock(r->argument); break;
        case 3:
            r->setHandleSize(result, 2);
            if (r->memError() == 0) std::memcpy(*result, "three", 5);
            break;
        case 4:
            r->setHandleSize(result, 2);
            std::memcpy(*result, "ok", 2);
            break;
        case 5: Sleep(INFINITE); break;
        case 6: MessageBoxA(nullptr, "a call that asks the user", "Faults", MB_OK); break;
        case 7: *static_cast<volatile int*>(nullptr) = 1; break;
        case 9: Write(r, result, "after the gap"); break;
        default: break;
    }
}

}  // namespace

extern "C" __declspec(dllexport) void __stdcall FMExternCallProc(Record* r) {
    if (r->callKind == 0) r->reply = 4;
    else if (r->callKind == 3) Function(r);
}
