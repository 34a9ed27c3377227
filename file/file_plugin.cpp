// KQ_File: the dispatch table. The index is the name's string id minus 144.
#include "plugin.h"

namespace {

using fmx::FunctionEntry;

const FunctionEntry kFunctions[] = {
    {0, fmx::VersionFunction},  // KQFile-Version
    // 1: reserved (string 145), never routed to a function
};

}  // namespace

const fmx::PluginDescriptor fmx::kPlugin = {
    kFunctions,
    sizeof kFunctions / sizeof kFunctions[0],
    &charset::kFileHostToAnsi,
    "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Tarvex Plugin\\2.0v1",
    nullptr,
};
