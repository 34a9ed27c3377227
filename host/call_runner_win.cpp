/*
 * Runs one plug-in function the requested number of times through Plugin::Call. It sums only the
 * ticks spent inside each call and merges every call's problems into one list without duplicates.
 * The other two functions turn a function name or #N into an index and format the measured time.
 */
#include "call_runner.h"

#include <algorithm>
#include <cstdio>

#include "script.h"

namespace host {

CallReport RunCall(Plugin& plugin, uint32_t index, const std::string& argument,
                   const RunSettings& settings) {
    CallReport report;
    CallOptions options;
    options.memoryError = settings.memoryError;
    // A quiet host turns off the heap churn, so the timing measures the plug-in rather than the
    // simulation.
    options.busyHeap = !settings.quietHost;
    options.takeResult = settings.takeResult;
    if (settings.trace)
        options.trace = [](const std::string& line) {
            std::fprintf(stderr, "trace: %s\n", line.c_str());
            std::fflush(stderr);
        };
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    LONGLONG ticks = 0;
    for (unsigned long i = 0; i < settings.repeat; ++i) {
        QueryPerformanceCounter(&start);
        // Only the last outcome is kept; earlier calls contribute just their problems, merged
        // below.
        report.last = plugin.Call(index, argument, options);
        QueryPerformanceCounter(&end);
        ticks += end.QuadPart - start.QuadPart;
        for (const std::string& problem : report.last.problems)
            if (std::find(report.problems.begin(), report.problems.end(), problem) == report.problems.end())
                report.problems.push_back(problem);
    }
    // Ticks over the counter frequency give seconds, e.g. 2,500 ticks at 10,000,000 per second is
    // 0.00025 s.
    report.seconds = static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
    return report;
}

long ResolveFunction(const Plugin& plugin, const std::string& function) {
    unsigned long index = 0;
    if (ParseFunctionIndex(function, &index)) return static_cast<long>(index);
    return plugin.FindFunction(function);
}

std::string TimeLine(const CallReport& report, unsigned long repeat) {
    char text[128];
    if (repeat > 1)
        std::snprintf(text, sizeof text, "time: %.6f s for %lu calls, %.6f s each", report.seconds, repeat,
                      report.seconds / static_cast<double>(repeat));
    else
        std::snprintf(text, sizeof text, "time: %.6f s", report.seconds);
    return text;
}

}  // namespace host
