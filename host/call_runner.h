// One function call as fmxhost makes it: repeated, timed and traced as asked.
// Shared by the single call and the script.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host_sim.h"

namespace host {

struct RunSettings {
    bool raw = false;          // results as bytes (single call) or \xHH (script)
    bool memoryError = false;  // the host refuses every resize
    bool quietHost = false;    // no heap churn, no moving handles: for timing
    bool trace = false;        // every callback on stderr
    bool time = false;         // the calls' own time on stderr
    unsigned long repeat = 1;  // calls of the same function; the last one is shown
    bool takeResult = false;   // the result's bytes taken from the handle, not copied
    int16_t hostVersion = 50;
};

struct CallReport {
    CallOutcome last;                   // the last call's outcome
    std::vector<std::string> problems;  // of every call, each text once
    double seconds = 0;                 // all calls together
};

CallReport RunCall(Plugin& plugin, uint32_t index, const std::string& argument,
                   const RunSettings& settings);

// The function index that `function` (a name or #N) names in the plug-in, or -1.
long ResolveFunction(const Plugin& plugin, const std::string& function);

// "time: 0.001234 s" (and the calls and time per call when repeated), for stderr.
std::string TimeLine(const CallReport& report, unsigned long repeat);

}  // namespace host
