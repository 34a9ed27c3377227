// What each plug-in supplies to the shared frame: its dispatch table, the table
// its parameter reader converts with, and its preferences key.
#pragma once
#include <cstddef>
#include <cstdint>

#include "charset.h"
#include "host_record.h"

namespace fmx {

// Every external function: the argument-text handle and the result handle.
typedef void (*Handler)(Handle argument, Handle result);

// One external function: its index (the name's string id minus 144), the name the
// host lists it under (string 144 + index of the plug-in's resources), its handler.
struct FunctionEntry {
    uint32_t index;
    const char* name;
    Handler handler;
};

struct PluginDescriptor {
    const FunctionEntry* functions;
    size_t functionCount;
    const fmx::CharTable* parameterTable;  // applied by ReadParameter
    // Under HKEY_CURRENT_USER. KQ_File and KQ_Calendar name the same key, the one of
    // the product line they were sold in, so whichever starts first creates it and
    // the other reads the same format value; KQ_URL came from another line and keeps
    // a key of its own. Stored preferences in users' registries depend on both.
    const char* preferencesKey;
    void (*beforeDispatch)(uint32_t index);  // may be null
};

// Defined once in each plug-in.
extern const PluginDescriptor kPlugin;

// The Version function (index 0 of every table).
void VersionFunction(Handle argument, Handle result);

}  // namespace fmx
