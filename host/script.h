// fmxhost scripts: one call per line, read and written as text that can carry any
// byte. A line is FUNCTION, or FUNCTION<TAB>ARGUMENT; FUNCTION is a name or #N.
// In the argument \t \n \r \\ and \xHH stand for those bytes; other text is UTF-8
// and becomes the host's characters (Mac Roman), while \xHH is a host byte as it
// is. "load<TAB>PATH" (or "load PATH") loads a plug-in and makes it the one that
// later lines call. Blank lines and comments ("#" not followed by a digit) are
// skipped.
#pragma once
#include <string>
#include <vector>

namespace host {

struct ScriptLine {
    enum Kind { kSkip, kCall, kLoad };
    Kind kind = kSkip;
    int number = 0;        // line number in the script, from 1
    std::string function;  // kCall: as written, a name or #N
    std::string argument;  // kCall: host bytes; kLoad: the plug-in's path
};

// Reads one line (without its line end; a trailing CR is dropped). On failure
// returns false and *error says what is wrong and where in the line.
bool ParseScriptLine(const std::string& line, ScriptLine* out, std::string* error);

// Reads a whole script. On failure *error names the line: "line 3: ...".
bool ParseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error);

// Host bytes as one line of text: Mac Roman converted to UTF-8 (or, with raw, every
// byte from 80 as \xHH), with \t \n \r \\ and \xHH for the other control bytes, so
// that ParseScriptLine reads it back to the same bytes.
std::string EscapeHostBytes(const std::string& bytes, bool raw);

// Reads "#N" into *index; false when `function` is not of that form.
bool ParseFunctionIndex(const std::string& function, unsigned long* index);

}  // namespace host
