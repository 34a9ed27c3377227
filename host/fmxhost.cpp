// fmxhost: plays FileMaker's side of a plug-in call from the command line.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_sim.h"
#include "macroman.h"

namespace {

const char kUsage[] =
    "usage: fmxhost PLUGIN.fmx --list\n"
    "       fmxhost PLUGIN.fmx [options] FUNCTION [ARGUMENT]\n"
    "\n"
    "Loads a plug-in as FileMaker does, makes the start-up call and calls one\n"
    "external function.\n"
    "\n"
    "  --list             print the plug-in's name (string 128), its options\n"
    "                     (string 131), then one line per function: index, a tab,\n"
    "                     the name (strings 144 on)\n"
    "  FUNCTION           a function name (KQFile-File_Exist) or #N for index N\n"
    "  ARGUMENT           UTF-8 text; it reaches the plug-in as Mac Roman bytes, as\n"
    "                     the host holds its text. A character that Mac Roman cannot\n"
    "                     hold is a usage error. Missing: an empty argument.\n"
    "  --arg-hex HEX      pass these argument bytes exactly (in place of ARGUMENT)\n"
    "  --arg-file PATH    pass the bytes of this file exactly (in place of ARGUMENT)\n"
    "  --raw              print the result's bytes unconverted (default: Mac Roman\n"
    "                     converted to UTF-8, nothing added)\n"
    "  --memory-error     report a memory error after the plug-in resizes the result\n"
    "  --host-version N   the host version of the start-up call (default 50)\n"
    "  --help             this text\n"
    "\n"
    "The result goes to stdout. The last line on stderr is 'result: N bytes' or\n"
    "'result: not written'. A handle left locked or unlocked too often is reported\n"
    "on stderr and makes the exit code 3.\n"
    "Exit codes: 0 the call returned; 1 the plug-in could not be loaded or the\n"
    "function is unknown; 2 usage error; 3 the plug-in mishandled the host's handles.\n";

int Usage(const std::string& message) {
    std::fprintf(stderr, "fmxhost: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

std::string ToUtf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], size, nullptr, nullptr);
    return text;
}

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

void WriteOut(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    int argc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(ToUtf8(wargv[i]));
    LocalFree(wargv);

    bool list = false, raw = false, memoryError = false, haveHex = false, haveFile = false;
    int hostVersion = 50;
    std::string hex, argumentFile;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--list") {
            list = true;
        } else if (a == "--raw") {
            raw = true;
        } else if (a == "--memory-error") {
            memoryError = true;
        } else if (a == "--arg-hex" || a == "--arg-file" || a == "--host-version") {
            if (i + 1 >= args.size()) return Usage(a + " needs a value");
            const std::string value = args[++i];
            if (a == "--arg-hex") {
                haveHex = true;
                hex = value;
            } else if (a == "--arg-file") {
                haveFile = true;
                argumentFile = value;
            } else {
                char* end = nullptr;
                const long v = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != 0 || v < -32768 || v > 32767)
                    return Usage("--host-version needs a number from -32768 to 32767");
                hostVersion = static_cast<int>(v);
            }
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return Usage("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty()) return Usage("no plug-in given");
    if (list ? positional.size() != 1 : (positional.size() < 2 || positional.size() > 3))
        return Usage(list ? "--list takes only the plug-in" : "give a plug-in, a function and at most one argument");
    if ((haveHex ? 1 : 0) + (haveFile ? 1 : 0) + (positional.size() == 3 ? 1 : 0) > 1)
        return Usage("give only one of ARGUMENT, --arg-hex and --arg-file");

    std::string argument;
    if (haveHex) {
        if (!FromHex(hex, &argument)) return Usage("--arg-hex needs pairs of hex digits");
    } else if (haveFile) {
        if (!ReadWholeFile(argumentFile, &argument)) return Usage("cannot read --arg-file " + argumentFile);
    } else if (positional.size() == 3) {
        std::string bad;
        if (!host::FromUtf8(positional[2], &argument, &bad)) return Usage("ARGUMENT: " + bad);
    }

    std::string error;
    std::unique_ptr<host::Plugin> plugin = host::Plugin::Load(positional[0], &error);
    if (!plugin) {
        std::fprintf(stderr, "fmxhost: %s\n", error.c_str());
        return 1;
    }
    if (list) {
        std::string out = plugin->Name() + "\n" + plugin->Options() + "\n";
        for (const auto& f : plugin->Functions())
            out += std::to_string(f.first) + "\t" + f.second + "\n";
        WriteOut(raw ? out : host::ToUtf8(out));
        return 0;
    }

    long index = -1;
    const std::string& function = positional[1];
    if (function.size() > 1 && function[0] == '#') {
        char* end = nullptr;
        index = std::strtol(function.c_str() + 1, &end, 10);
        if (*end != 0 || index < 0) return Usage("#N needs a function index, as #5");
    } else {
        index = plugin->FindFunction(function);
        if (index < 0) {
            std::fprintf(stderr, "fmxhost: %s has no function named %s\n", positional[0].c_str(),
                         function.c_str());
            return 1;
        }
    }

    plugin->Startup(static_cast<int16_t>(hostVersion));
    host::CallOptions options;
    options.memoryError = memoryError;
    host::CallOutcome outcome = plugin->Call(static_cast<uint32_t>(index), argument, options);
    if (outcome.written) WriteOut(raw ? outcome.result : host::ToUtf8(outcome.result));
    for (const std::string& problem : outcome.problems)
        std::fprintf(stderr, "fmxhost: %s\n", problem.c_str());
    if (outcome.written)
        std::fprintf(stderr, "result: %u bytes\n", static_cast<unsigned>(outcome.result.size()));
    else
        std::fprintf(stderr, "result: not written\n");
    std::fflush(stderr);
    return outcome.problems.empty() ? 0 : 3;
}
