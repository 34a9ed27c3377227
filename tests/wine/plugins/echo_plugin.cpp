// A well-behaved plug-in on the shared frame that answers with the argument's bytes
// exactly, so that a test can see what fmxhost hands in and prints out.
#include <string>

#include "host_io.h"
#include "plugin.h"

namespace {

using fmx::Handle;

void Echo(Handle argument, Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string bytes(*argument, fmx::HandleSize(argument));
    fmx::WriteResult(result, bytes);
}

const fmx::FunctionEntry kFunctions[] = {{0, "Version", fmx::VersionFunction}, {1, "Echo", Echo}};

}  // namespace

const fmx::PluginDescriptor fmx::kPlugin = {
    kFunctions, sizeof kFunctions / sizeof kFunctions[0], &fmx::kIdentity, "Software\\KQ tests\\echo plugin",
    nullptr,
};
