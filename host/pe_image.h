// What the host needs to know of a plug-in file before it loads it, read from the
// file's bytes: the machine, whether it is a DLL, and the names it exports.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct PeFacts {
    bool readable = false;     // a PE image whose headers could be read
    std::string error;         // why not, when !readable
    uint16_t machine = 0;      // 0x014C for 32-bit x86
    bool dll = false;          // IMAGE_FILE_DLL
    std::vector<std::string> exports;  // exported names, as stored
};

PeFacts ReadPeFacts(const std::string& image);

}  // namespace host
