/*
 * Pure checks of the interface rules, each computed from its arguments alone: the start-up reply
 * expected for a host version, the prefix of a function name, and the problems in an options
 * string.
 */
#include "check_rules.h"

namespace host {

int32_t ExpectedStartupReply(int16_t hostVersion) {
    // Versions 3 and 256 expect -1; versions 4 and 255 expect 4.
    return hostVersion >= 4 && hostVersion <= 255 ? 4 : -1;
}

std::string NamePrefix(const std::string& name) {
    const size_t dash = name.find('-');
    // A dash at position 0 gives no prefix; "Ab-Open" gives "Ab-".
    return dash == std::string::npos || dash == 0 ? "" : name.substr(0, dash + 1);
}

std::vector<std::string> OptionsStringProblems(const std::string& options, bool namesFunctions) {
    std::vector<std::string> problems;
    if (options.size() != 11) {
        problems.push_back("has " + std::to_string(options.size()) + " characters, not 11");
        // Stops here because the checks below index up to position 10.
        return problems;
    }
    for (size_t i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(options[i]);
        if (c <= 0x20 || c >= 0x7F) {
            problems.push_back("character " + std::to_string(i + 1) + " of the id is not a printable letter");
            // Only the first bad id character is reported.
            break;
        }
    }
    if (options[4] != '1') problems.push_back("character 5 is not \"1\"");
    for (size_t i = 5; i < 11; ++i)
        if (options[i] != 'Y' && options[i] != 'n')
            problems.push_back("character " + std::to_string(i + 1) + " is neither \"Y\" nor \"n\"");
    if (options[7] != 'Y') problems.push_back("character 8 is not \"Y\"");
    if (options[9] != 'n') problems.push_back("character 10 is not \"n\"");
    if (options[6] == 'Y' && !namesFunctions)
        problems.push_back("character 7 says there are functions, but string 144 is missing");
    if (options[6] == 'n' && namesFunctions)
        problems.push_back("character 7 says there are no functions, but strings from 144 name some");
    return problems;
}

}  // namespace host
