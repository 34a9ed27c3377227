// The one export: start-up, dispatch by function index, nothing thrown to the host.
#include <exception>

#include "host_record.h"
#include "plugin.h"
#include "preferences.h"

namespace fmx {
namespace {

HostCallRecord* g_current = nullptr;

const FunctionEntry* FindFunction(uint32_t index) {
    for (size_t i = 0; i < kPlugin.functionCount; ++i)
        if (kPlugin.functions[i].index == index) return &kPlugin.functions[i];
    return nullptr;
}

void Dispatch(HostCallRecord* record) {
    const FunctionEntry* entry = FindFunction(record->functionIndex);
    if (!entry || !entry->handler) return;  // a gap or an index past the table
    if (kPlugin.beforeDispatch) kPlugin.beforeDispatch(record->functionIndex);
    entry->handler(record->argument, record->result);
}

void Startup(HostCallRecord* record) {
    const int16_t version = record->extensionVersion;
    if (version < 4 || version > 255) {
        record->reply = -1;
        return;
    }
    SynchronisePreferences();
    record->reply = 4;
}

}  // namespace

HostCallRecord* CurrentRecord() { return g_current; }

}  // namespace fmx

extern "C" __declspec(dllexport) void FMExternCallProc(fmx::HostCallRecord* record) {
    using namespace fmx;
    if (!record) return;
    // A modal dialog pumps messages, so the host may call in again before this call
    // returns; the outer call gets its own record back afterwards.
    HostCallRecord* const outer = g_current;
    g_current = record;
    // A handler's failure ends the call here: an exception must never unwind into
    // the host, whose frames know nothing of C++.
    try {
        switch (record->callKind) {
            case kCallStartup:
                Startup(record);
                break;
            case kCallExternal:
                Dispatch(record);
                break;
            default:  // idle, shutdown, preferences and unknown kinds: nothing
                break;
        }
    } catch (...) {
    }
    g_current = outer;
}
