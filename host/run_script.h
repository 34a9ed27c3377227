// fmxhost --script: one start-up per plug-in, one call per line, then shut-down.
#pragma once
#include <string>

#include "call_runner.h"

namespace host {

// Runs a script's text (named `scriptName` in messages) against `firstPlugin`
// (may be empty when the script loads its own). Each call prints one line on
// stdout: FUNCTION<TAB>result: N bytes<TAB>RESULT, or FUNCTION<TAB>result: not
// written. Returns fmxhost's exit code: 0, 1 a plug-in or function not found,
// 2 a line that cannot be read, 3 a call mishandled the host's handles.
int RunScript(const std::string& firstPlugin, const std::string& scriptName, const std::string& text,
              const RunSettings& settings);

}  // namespace host
