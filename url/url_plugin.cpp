// KQ_URL: the dispatch table. The index is the name's string id minus 144; the
// form post (5) has no name and is reached by its index alone.
#include "plugin.h"
#include "url_functions.h"

namespace {

using fmx::FunctionEntry;

const FunctionEntry kFunctions[] = {
    {0, fmx::VersionFunction},    // KQURL-Version
    {1, urlfn::GetFunction},      // KQURL-Get
    // 2: reserved (string 146), never routed to a function
    {3, urlfn::ReadFileFunction}, // KQURL-Read_File
    {4, urlfn::ReadUrlFunction},  // KQURL-ReadUrl
    {5, urlfn::FormPostFunction}, // the form post, no name
};

}  // namespace

const fmx::PluginDescriptor fmx::kPlugin = {
    kFunctions,
    sizeof kFunctions / sizeof kFunctions[0],
    &charset::kUrlHostToAnsi,
    "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Verovod Edizor\\2.0v1",
    nullptr,
};
