// fmxhost's script reader on any bytes: no fault, and every argument it reads
// prints as one line that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pe_image.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<host::ScriptLine> lines;
    std::string error;
    if (host::ParseScript(text, &lines, &error)) {
        for (const host::ScriptLine& line : lines) {
            if (line.kind != host::ScriptLine::kCall) continue;
            for (bool raw : {false, true}) {
                const std::string printed = host::EscapeHostBytes(line.argument, raw);
                if (printed.find_first_of("\t\n\r") != std::string::npos) std::abort();
                host::ScriptLine again;
                if (!host::ParseScriptLine("f\t" + printed, &again, &error) || again.argument != line.argument)
                    std::abort();
            }
        }
    } else if (error.compare(0, 5, "line ") != 0) {
        std::abort();
    }
    host::ReadPeFacts(text);  // any bytes as a plug-in file: no fault
    return 0;
}
