// The child process of fmxhost --check: the calls themselves.
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "check_rules.h"
#include "host_sim.h"
#include "script.h"

namespace host {
namespace {

// Writes one report line and flushes it at once: the parent reads the output file while this
// process runs, and a crash or termination would lose anything still buffered.
void Line(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + EscapeHostBytes(fields[i], true);
    out += "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void Row(const char* status, const std::string& subject, const std::string& detail) {
    Line({"row", status, subject, detail});
}

LONG WINAPI Crashed(EXCEPTION_POINTERS* exception) {
    char code[16];
    // Runs as the unhandled-exception filter. It reports the exception code as a crash line, then
    // ends the process with that same code, so the parent also sees it as the exit code.
    std::snprintf(code, sizeof code, "%08lX", exception->ExceptionRecord->ExceptionCode);
    Line({"crash", code});
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Start-up steps in order. By ExpectedStartupReply, 3 and 256 must be refused with -1, and 4, 255
// and 50 answered with 4. Their count is also the index of the first call step.
const int16_t kStartupVersions[] = {3, 256, 4, 255, 50};
const unsigned kStartupSteps = sizeof kStartupVersions / sizeof kStartupVersions[0];
const char* const kVariants[kCheckVariants] = {"empty argument", "four 255-byte parameters", "four 256-byte parameters",
                                 "memory error on resize"};

// Four equal fields joined by "|"; for size 255 the argument is 4 × 255 + 3 = 1023 bytes.
std::string Parameters(size_t size) {
    const std::string one(size, 'x');
    return one + "|" + one + "|" + one + "|" + one;
}

void ReportStrings(const Plugin& plugin, const std::vector<std::pair<uint32_t, std::string>>& names) {
    std::string text;
    if (plugin.ReadString(128, &text) && !text.empty())
        Row("holds", "string 128, the name", text);
    else
        Row("FAILS", "string 128, the name", "missing");
    // A missing options string gives the single problem "missing"; otherwise the detail is the
    // string itself, followed by each problem after ": ".
    const bool hasOptions = plugin.ReadString(131, &text);
    const std::vector<std::string> problems =
        hasOptions ? OptionsStringProblems(text, !names.empty()) : std::vector<std::string>{"missing"};
    std::string detail = hasOptions ? text : "";
    for (const std::string& p : problems) detail += (detail.empty() ? "" : ": ") + p;
    Row(problems.empty() ? "holds" : "FAILS", "string 131, the options", detail);

    // With 3 names, strings 144 to 146 are listed and string 147 ends the list.
    if (names.empty()) {
        Row("note", "function names from string 144", "none: the plug-in adds no functions");
    } else {
        Row("holds", "function names from string 144",
            std::to_string(names.size()) + " names, strings 144 to " + std::to_string(143 + names.size()) +
                "; the list ends at string " + std::to_string(144 + names.size()));
    }
    // Past the end, a string that carries the names' prefix (or, without one, any
    // string close behind) is a name the host never lists. Other strings (texts,
    // the Version text) live there too.
    const unsigned end = 144 + static_cast<unsigned>(names.size());
    const std::string prefix = names.empty() ? "" : NamePrefix(names[0].second);
    // Without a prefix, the compare against an empty prefix always matches, so any string in the
    // next 8 ids counts. With a prefix, 256 ids are searched for names that share it.
    const unsigned last = end + (prefix.empty() ? 8 : 256);
    const std::vector<unsigned> past = StringsPastTheList(end, last, [&](unsigned id) {
        std::string name;
        return plugin.ReadString(id, &name) && name.compare(0, prefix.size(), prefix) == 0;
    });
    std::string list;
    for (unsigned id : past) list += (list.empty() ? "" : ", ") + std::to_string(id);
    const std::string what = prefix.empty() ? "strings" : "names starting " + prefix;
    if (past.empty())
        Row("holds", "no names after a gap",
            "no " + what + " from string " + std::to_string(end + 1) + " to " + std::to_string(last));
    else
        Row("FAILS", "no names after a gap",
            "string " + std::to_string(end) + " is missing, so the host never lists strings " + list);
    // Duplicates are found by name text; each repeat after the first gets its own row.
    std::set<std::string> seen;
    for (const auto& name : names)
        if (!seen.insert(name.second).second) Row("FAILS", name.second, "listed twice");
}

}  // namespace

int CheckChild(const std::string& path, unsigned firstStep) {
    // Suppresses the system's error boxes so a failing plug-in cannot leave a dialog waiting, and
    // routes crashes to Crashed.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(Crashed);
    std::string error;
    std::unique_ptr<Plugin> plugin = Plugin::Load(path, &error);
    if (!plugin) {
        Row("FAILS", "loads", error);
        return 1;
    }
    const auto names = plugin->Functions();
    // Five start-up steps come first, then four calls per function; with 2 functions that makes 13
    // steps, numbered 0 to 12.
    const unsigned steps = kStartupSteps + 4 * static_cast<unsigned>(names.size());
    Line({"steps", std::to_string(steps)});
    // The string report comes only from the first child; children restarted after a failure skip
    // it.
    if (firstStep == 0) ReportStrings(*plugin, names);
    // A child resuming among the call steps starts the plug-in with version 50 first, because the
    // start-up steps that did so ran in an earlier child.
    if (firstStep >= kStartupSteps) plugin->Startup(50);  // a new child after a step that failed
    for (unsigned step = firstStep; step < steps; ++step) {
        if (step < kStartupSteps) {
            const int16_t version = kStartupVersions[step];
            const std::string subject = "start-up, host version " + std::to_string(version);
            Line({"begin", std::to_string(step), subject, ""});
            const int32_t reply = plugin->Startup(version);
            const int32_t expected = ExpectedStartupReply(version);
            if (step == 0) {
                const int shift = plugin->lastStackShift();
                Row(shift == 0 ? "holds" : "FAILS", "the entry returns with the stack as it found it (cdecl)",
                    shift == 0 ? "" : "it moved the stack pointer by " + std::to_string(shift) + " bytes");
            }
            Row(reply == expected ? "holds" : "FAILS", subject,
                "reply " + std::to_string(reply) +
                    (reply == expected ? "" : ", the interface asks for " + std::to_string(expected)));
        } else {
            // With five start-up steps, step 11 gives function 1 and variant 2, the 256-byte
            // parameters.
            const unsigned f = (step - kStartupSteps) / 4, variant = (step - kStartupSteps) % 4;
            const std::string subject = "#" + std::to_string(names[f].first) + " " + names[f].second;
            Line({"begin", std::to_string(step), subject, kVariants[variant]});
            CallOptions options;
            options.memoryError = variant == 3;
            const std::string argument = variant == 1 ? Parameters(255) : variant == 2 ? Parameters(256) : "";
            const CallOutcome outcome = plugin->Call(names[f].first, argument, options);
            if (outcome.problems.empty()) Row("holds", subject, "");
            // Each problem is a separate row carrying the variant, so the parent can group the
            // same problem across calls.
            for (const std::string& problem : outcome.problems)
                Line({"row", "FAILS", subject, problem, kVariants[variant]});
        }
        // The end line tells the parent this step returned, so a restarted child resumes after it.
        Line({"end", std::to_string(step)});
    }
    plugin->CallKind(4);
    return 0;
}

}  // namespace host
