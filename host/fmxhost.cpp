// fmxhost: plays FileMaker's side of a plug-in call from the command line.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "call_runner.h"
#include "check.h"
#include "host_sim.h"
#include "macroman.h"
#include "run_script.h"
#include "script.h"

namespace {

const char kUsage[] =
    "usage: fmxhost PLUGIN.fmx [options] FUNCTION [ARGUMENT]   one call\n"
    "       fmxhost PLUGIN.fmx [options] --script FILE          one call per line\n"
    "       fmxhost PLUGIN.fmx --list                           the plug-in's functions\n"
    "       fmxhost --check PLUGIN.fmx                          the plug-in against the interface\n"
    "\n"
    "Plays FileMaker's side of the plug-in interface: loads a plug-in, makes the\n"
    "start-up call, calls external functions, keeps the host's handles and their\n"
    "lock counts, and shuts the plug-in down.\n"
    "\n"
    "  FUNCTION           a function name (KQFile-File_Exist) or #N for index N\n"
    "  ARGUMENT           UTF-8 text; it reaches the plug-in as Mac Roman bytes, as\n"
    "                     the host holds its text. A character that Mac Roman cannot\n"
    "                     hold is a usage error. Missing: an empty argument.\n"
    "  --arg-hex HEX      pass these argument bytes exactly (in place of ARGUMENT)\n"
    "  --arg-file PATH    pass the bytes of this file exactly (in place of ARGUMENT)\n"
    "  --raw              print the result's bytes unconverted (default: Mac Roman\n"
    "                     converted to UTF-8, nothing added)\n"
    "  --memory-error     the host refuses every resize of the result (memory error)\n"
    "  --quiet-host       a host that neither churns its heap nor moves handles\n"
    "                     during callbacks (default: it does both, to catch stale\n"
    "                     pointers); for timing with --time\n"
    "  --host-version N   the host version of the start-up call (default 50)\n"
    "  --trace            every callback the plug-in makes into the host, in order,\n"
    "                     on stderr: 'trace: get size argument -> 6', 'trace: lock\n"
    "                     argument (locked 1)', 'trace: set size result 15 -> 6',\n"
    "                     'trace: memory error -> 0', ...\n"
    "  --repeat N         make the same call N times in the one loaded plug-in and\n"
    "                     show the last result (problems of any call are reported)\n"
    "  --time             the calls' own time, measured inside this process, on\n"
    "                     stderr before the last line: 'time: 0.000042 s' (with\n"
    "                     --repeat: 'time: T s for N calls, T/N s each')\n"
    "  --list             print the plug-in's name (string 128), its options\n"
    "                     (string 131), then one line per function: index, a tab,\n"
    "                     the name (strings 144 on)\n"
    "  --help             this text\n"
    "\n"
    "The result goes to stdout. The last line on stderr is 'result: N bytes' or\n"
    "'result: not written'. A handle left locked or unlocked too often is reported\n"
    "on stderr and makes the exit code 3.\n"
    "\n"
    "--script FILE (- for standard input): one start-up, then one call per line,\n"
    "then the shut-down, so the plug-in keeps its state between calls. A line is\n"
    "  FUNCTION<TAB>ARGUMENT   or   FUNCTION   (an empty argument)\n"
    "where the argument is UTF-8 text with the escapes \\t \\n \\r \\\\ and \\xHH (a\n"
    "host byte as it is, \\x00 included). 'load<TAB>OTHER.fmx' loads and starts\n"
    "another plug-in for the lines after it. Blank lines and comments ('#' not\n"
    "followed by a digit) are skipped. A line that cannot be read stops the run\n"
    "before any call, naming the line. Each call prints one line on stdout:\n"
    "  FUNCTION<TAB>result: N bytes<TAB>RESULT   or   FUNCTION<TAB>result: not written\n"
    "with the result escaped the same way (--raw: bytes from 80 as \\xHH).\n"
    "\n"
    "--check PLUGIN.fmx [--time-limit S]: any plug-in of this interface against its\n"
    "rules; prints one line per check, 'holds' or 'FAILS', and the count: a 32-bit\n"
    "DLL exporting FMExternCallProc undecorated; a cdecl entry; strings 128 and\n"
    "131, the options string well formed; the names from 144 on and where the list\n"
    "ends; the start-up reply to host versions 3, 256, 4, 255 and 50; every listed\n"
    "function with an empty argument, with four 255-byte and four 256-byte\n"
    "parameters and with a memory error, each checked for lock balance, bytes past\n"
    "the handles and a result written without room. The calls run in a child\n"
    "process in a fresh temporary folder; a call that has not returned after S\n"
    "seconds (default 10) or that crashes fails, and any window a call opens is\n"
    "closed with Escape and reported as 'opens a window'.\n"
    "\n"
    "Examples:\n"
    "  fmxhost KQ_File.fmx KQFile-File_Exist notes.txt\n"
    "  fmxhost KQ_File.fmx --trace KQFile-Version\n"
    "  fmxhost KQ_File.fmx --repeat 1000 --time KQFile-File_Read notes.txt\n"
    "  fmxhost KQ_Calendar.fmx --script calendar.txt\n"
    "  fmxhost --check KQ_URL.fmx\n"
    "\n"
    "Exit codes: 0 the calls returned (--check: everything holds); 1 the plug-in\n"
    "could not be loaded or the function is unknown; 2 usage error or a script line\n"
    "that cannot be read; 3 the plug-in mishandled the host's handles (--check:\n"
    "something does not hold).\n";

// Returns 2, the usage-error exit code, so that each caller in main can end with `return
// Usage(...)`; the full usage text follows the message on stderr.
int Usage(const std::string& message) {
    std::fprintf(stderr, "fmxhost: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

// The first call passes no buffer and gets the needed size including the terminator, because the
// length -1 makes the input run to its null; the string is sized one less, so for L"é" the size is
// 3 and the text holds 2 bytes. A failed call returns 0, and a size of 1 means empty input; both
// give an empty string without a second call.
std::string ToUtf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], size, nullptr, nullptr);
    return text;
}

// An odd digit count is refused outright. Each pair goes through strtol in base 16, and `*end !=
// 0` rejects a pair whose second character is not consumed. The isxdigit test on the first
// character rejects a leading sign or space that strtol would skip or accept, as in "+f" or " f".
// For example, "4a00" becomes the two bytes 0x4A and 0x00, and an empty string gives no bytes and
// succeeds.
bool FromHex(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2) return false;
    bytes->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (*end != 0 || !isxdigit(static_cast<unsigned char>(pair[0]))) return false;
        *bytes += static_cast<char>(value);
    }
    return true;
}

// Opens the file in binary mode so that no line-end or end-of-file translation touches the bytes.
// It reads in 64 KiB chunks until fread returns 0, then uses ferror to tell a read error from the
// end of the file. An empty file gives empty bytes and true.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[1 << 16];
    size_t n = 0;
    bytes->clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Flushes at once so that, when both streams go to one place, the result's bytes come before the
// stderr lines that main prints after them.
void WriteOut(const char* bytes, size_t size) {
    std::fwrite(bytes, 1, size, stdout);
    std::fflush(stdout);
}

void WriteOut(const std::string& bytes) { WriteOut(bytes.data(), bytes.size()); }


// strtoull accepts a leading '-' and wraps it to a large value, so a '-' in the first character is
// refused explicitly. An empty string leaves end at its start, where `*end` is 0, so emptiness is
// checked on its own. The value is held as unsigned long long and compared with high before
// narrowing, so with the range 1 to 100000000 the text "100000001" fails.
bool ParseCount(const std::string& value, unsigned long low, unsigned long high, unsigned long* out) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(value.c_str(), &end, 10);
    if (value.empty() || value[0] == '-' || *end != 0 || v < low || v > high) return false;
    *out = static_cast<unsigned long>(v);
    return true;
}

// "-" means standard input. It is switched to binary mode so that CR LF pairs reach the script
// reader unchanged and a Ctrl-Z byte does not end the read early, as it would in text mode.
bool ReadScript(const std::string& name, std::string* text) {
    if (name != "-") return ReadWholeFile(name, text);
    _setmode(_fileno(stdin), _O_BINARY);
    char buffer[1 << 16];
    size_t n = 0;
    text->clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text->append(buffer, n);
    return !std::ferror(stdin);
}

}  // namespace

int main() {
    // Byte-exact output; lines end in LF on both streams.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int argc = 0;
    // Arguments are taken from the wide command line, not from main's parameters, so each one
    // arrives as UTF-16 and becomes UTF-8 whatever the console code page is; index 0, the program
    // itself, is skipped.
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(ToUtf8(wargv[i]));
    // Frees the array that CommandLineToArgvW allocated; every string has already been copied into
    // args.
    LocalFree(wargv);

    // The child of --check (not for people): fmxhost --check-child PLUGIN FIRST
    if (args.size() == 3 && args[0] == "--check-child") {
        unsigned long first = 0;
        // The first index may run from 0 to 1048576. A bad value exits with 2 and prints no usage
        // text, since no person reads this mode.
        if (!ParseCount(args[2], 0, 1u << 20, &first)) return 2;
        return host::CheckChild(args[1], static_cast<unsigned>(first));
    }

    bool list = false, check = false, haveHex = false, haveFile = false, haveScript = false;
    host::RunSettings settings;
    // The default of 10 seconds is used only by --check.
    unsigned long timeLimit = 10;
    std::string hex, argumentFile, script;
    std::vector<std::string> positional;
    // Options and positionals may come in any order. Positionals keep the order in which they
    // appear: the plug-in, then the function, then the argument.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--list") {
            list = true;
        } else if (a == "--check") {
            check = true;
        } else if (a == "--raw") {
            settings.raw = true;
        } else if (a == "--memory-error") {
            settings.memoryError = true;
        } else if (a == "--quiet-host") {
            settings.quietHost = true;
        } else if (a == "--trace") {
            settings.trace = true;
        } else if (a == "--time") {
            settings.time = true;
        } else if (a == "--arg-hex" || a == "--arg-file" || a == "--host-version" || a == "--script" ||
                   a == "--repeat" || a == "--time-limit") {
            // Each of these options takes the next argument as its value, even when that value
            // starts with "--"; an option in the last place is a usage error.
            if (i + 1 >= args.size()) return Usage(a + " needs a value");
            const std::string value = args[++i];
            if (a == "--arg-hex") {
                haveHex = true;
                hex = value;
            } else if (a == "--arg-file") {
                haveFile = true;
                argumentFile = value;
            } else if (a == "--script") {
                haveScript = true;
                script = value;
            } else if (a == "--repeat") {
                if (!ParseCount(value, 1, 100000000, &settings.repeat))
                    return Usage("--repeat needs a number from 1 to 100000000");
            } else if (a == "--time-limit") {
                if (!ParseCount(value, 1, 3600, &timeLimit)) return Usage("--time-limit needs seconds from 1 to 3600");
            } else {
                // The version is parsed as a signed long and checked against the int16_t range, so
                // "-1" is accepted and "40000" is refused before the narrowing cast.
                char* end = nullptr;
                const long v = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != 0 || v < -32768 || v > 32767)
                    return Usage("--host-version needs a number from -32768 to 32767");
                settings.hostVersion = static_cast<int16_t>(v);
            }
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return Usage("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (check) {
        // --check wins over every other mode. Only the time limit is passed on, so flags such as
        // --raw or --trace given with it have no effect.
        if (positional.size() != 1 || list || haveScript) return Usage("--check takes only the plug-in");
        return host::CheckPlugin(positional[0], static_cast<unsigned>(timeLimit));
    }
    if (haveScript) {
        // A script may name its plug-in here or load one in its own lines, so zero positionals are
        // allowed and an empty path is passed on; "-" is named "standard input" in messages.
        if (positional.size() > 1 || list || haveHex || haveFile)
            return Usage("--script takes the plug-in (or load lines) and no function or argument");
        std::string text;
        if (!ReadScript(script, &text)) return Usage("cannot read --script " + script);
        return host::RunScript(positional.empty() ? "" : positional[0], script == "-" ? "standard input" : script,
                               text, settings);
    }
    if (positional.empty()) return Usage("no plug-in given");
    // --list needs exactly the plug-in. A call needs the plug-in and the function, plus an
    // optional argument, so two or three positionals.
    if (list ? positional.size() != 1 : (positional.size() < 2 || positional.size() > 3))
        return Usage(list ? "--list takes only the plug-in" : "give a plug-in, a function and at most one argument");
    // At most one argument source is allowed. For example, a positional argument together with
    // --arg-hex counts 2 and is refused; with none, the argument stays empty.
    if ((haveHex ? 1 : 0) + (haveFile ? 1 : 0) + (positional.size() == 3 ? 1 : 0) > 1)
        return Usage("give only one of ARGUMENT, --arg-hex and --arg-file");

    std::string argument;
    if (haveHex) {
        if (!FromHex(hex, &argument)) return Usage("--arg-hex needs pairs of hex digits");
    } else if (haveFile) {
        if (!ReadWholeFile(argumentFile, &argument)) return Usage("cannot read --arg-file " + argumentFile);
    } else if (positional.size() == 3) {
        std::string bad;
        // Converts UTF-8 to the host's Mac Roman bytes. On failure, the text placed in bad is
        // shown after "ARGUMENT: ".
        if (!host::FromUtf8(positional[2], &argument, &bad)) return Usage("ARGUMENT: " + bad);
    }

    std::string error;
    // The DLL is loaded only after every usage check has passed, so a usage error never runs
    // plug-in code.
    std::unique_ptr<host::Plugin> plugin = host::Plugin::Load(positional[0], &error);
    if (!plugin) {
        std::fprintf(stderr, "fmxhost: %s\n", error.c_str());
        return 1;
    }
    // Listing reads only the string table. The plug-in is never started, and the text is converted
    // to UTF-8 unless --raw is given.
    if (list) {
        std::string out = plugin->Name() + "\n" + plugin->Options() + "\n";
        for (const auto& f : plugin->Functions())
            out += std::to_string(f.first) + "\t" + f.second + "\n";
        WriteOut(settings.raw ? out : host::ToUtf8(out));
        return 0;
    }

    const std::string& function = positional[1];
    unsigned long byIndex = 0;
    // A name such as "#5" must parse as an index, or the run ends with a usage error. A lone "#"
    // skips this test and reaches ResolveFunction as an ordinary name.
    if (function.size() > 1 && function[0] == '#' && !host::ParseFunctionIndex(function, &byIndex))
        return Usage("#N needs a function index, as #5");
    const long index = host::ResolveFunction(*plugin, function);
    if (index < 0) {
        std::fprintf(stderr, "fmxhost: %s has no function named %s\n", positional[0].c_str(), function.c_str());
        return 1;
    }

    // The start-up reply is not inspected here; the call follows in the same loaded plug-in.
    plugin->Startup(settings.hostVersion);
    // With takeResult set, the result's bytes leave the handle without a copy, which matters for
    // large results and for --repeat.
    settings.takeResult = true;
    const host::CallReport report = host::RunCall(*plugin, static_cast<uint32_t>(index), argument, settings);
    // Kind 4 is the shut-down. It runs before any output is written, which is possible because the
    // outcome already holds the result's bytes.
    plugin->CallKind(4);
    const host::CallOutcome& outcome = report.last;
    const char* bytes = outcome.resultBytes.get();
    // Nothing is written to stdout when the plug-in left the result unwritten. Otherwise the bytes
    // go out either as they are or converted from Mac Roman to UTF-8.
    if (outcome.written && settings.raw)
        WriteOut(bytes, outcome.resultSize);
    else if (outcome.written)
        WriteOut(host::ToUtf8(bytes, outcome.resultSize));
    // Problems come first, then the time, then the result line, so that the result line is the
    // last line on stderr as the usage text states.
    for (const std::string& problem : report.problems) std::fprintf(stderr, "fmxhost: %s\n", problem.c_str());
    if (settings.time) std::fprintf(stderr, "%s\n", host::TimeLine(report, settings.repeat).c_str());
    if (outcome.written)
        std::fprintf(stderr, "result: %u bytes\n", static_cast<unsigned>(outcome.resultSize));
    else
        std::fprintf(stderr, "result: not written\n");
    std::fflush(stderr);
    return report.problems.empty() ? 0 : 3;
}
