#include <windows.h>

#include "host_io.h"
#include "plugin.h"

namespace fmx {

// Index 0 of every plug-in: the product text of string 200. Touches only the
// result handle.
void VersionFunction(Handle, Handle result) {
    char text[256] = "";
    const int length = LoadStringA(CurrentRecord()->instance, 200, text, sizeof text);
    WriteResultText(result, text, length > 0 ? static_cast<uint32_t>(length) : 0);
}

}  // namespace fmx
