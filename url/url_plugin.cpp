// KQ_URL: the dispatch table. The index is the name's string id minus 144.
#include "plugin.h"
#include "url_functions.h"

namespace {

using fmx::FunctionEntry;

const FunctionEntry kFunctions[] = {
    {0, "KQURL-Version", fmx::VersionFunction},
    {1, "KQURL-Get", kqurl::GetFunction},
    // 2: reserved (string 146), never routed to a function
    {3, "KQURL-Read_File", kqurl::ReadFileFunction},
    {4, "KQURL-ReadUrl", kqurl::ReadUrlFunction},
    {5, "KQURL-Post", kqurl::FormPostFunction},
};

}  // namespace

const fmx::PluginDescriptor fmx::kPlugin = {
    kFunctions,
    sizeof kFunctions / sizeof kFunctions[0],
    &fmx::kUrlHostToAnsi,
    "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Verovod Edizor\\2.0v1",
    nullptr,
};
