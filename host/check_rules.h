// The rules of the host interface that a plug-in check holds a plug-in to, apart
// from the Windows calls that gather the facts.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

// The start-up reply the interface asks for: 4 for host versions 4 to 255, else -1.
int32_t ExpectedStartupReply(int16_t hostVersion);

// What is wrong with an options string (string 131); empty when it is well formed:
// 11 characters, 1-4 the plug-in's id (printable, no space), 5 "1", 6-11 each "Y"
// or "n", 8 "Y" and 10 "n", and 7 "Y" exactly when the plug-in names functions.
std::vector<std::string> OptionsStringProblems(const std::string& options, bool namesFunctions);

// The part of a function name up to and including its first "-" (the plug-in's
// prefix, "KQFile-"), or "" when it has none.
std::string NamePrefix(const std::string& name);

// Ids of strings found past the end of the name list (the first id from 144 on
// without a string): the host never lists them. `present(id)` says whether the
// string table has string `id`; ids up to `lastId` are looked at.
template <class Present>
std::vector<unsigned> StringsPastTheList(unsigned listEnd, unsigned lastId, Present present) {
    std::vector<unsigned> found;
    for (unsigned id = listEnd + 1; id <= lastId; ++id)
        if (present(id)) found.push_back(id);
    return found;
}

}  // namespace host
