/*
 * Runs a parsed fmxhost script: the whole text is parsed before any plug-in loads, then each line
 * either switches the current plug-in through Loaded or calls one of its functions and prints one
 * result line. Loaded owns every plug-in and starts each one the first time its path is asked for;
 * its destructor runs whichever way RunScript returns, so plug-ins loaded before an error still
 * get their final call.
 */
#include "run_script.h"

#include <cstdio>
#include <map>
#include <memory>

#include "macroman.h"
#include "script.h"

namespace host {
namespace {

// The plug-ins a script has loaded, each started once, shut down at the end in
// the reverse order of loading, as the host does when it quits.
class Loaded {
public:
    explicit Loaded(int16_t hostVersion) : hostVersion_(hostVersion) {}
    // Runs before owned_ is destroyed, so every pointer in order_ is still alive here.
    ~Loaded() {
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) (*it)->CallKind(4);
    }
    Plugin* Get(const std::string& path, std::string* error) {
        auto found = byPath_.find(path);
        // A path seen before returns the same plug-in without starting it again; the match is on
        // the path string as written.
        if (found != byPath_.end()) return found->second;
        std::unique_ptr<Plugin> plugin = Plugin::Load(path, error);
        if (!plugin) return nullptr;
        plugin->Startup(hostVersion_);
        Plugin* raw = plugin.get();
        byPath_[path] = raw;
        order_.push_back(raw);
        // byPath_ and order_ hold raw pointers that stay valid only as long as owned_ keeps the
        // plug-ins.
        owned_.push_back(std::move(plugin));
        return raw;
    }

private:
    int16_t hostVersion_;
    std::map<std::string, Plugin*> byPath_;
    std::vector<Plugin*> order_;
    std::vector<std::unique_ptr<Plugin>> owned_;
};

void Err(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

int RunScript(const std::string& firstPlugin, const std::string& scriptName, const std::string& text,
              const RunSettings& settings) {
    std::vector<ScriptLine> lines;
    std::string error;
    if (!ParseScript(text, &lines, &error)) {
        Err("fmxhost: " + scriptName + " " + error);
        return 2;
    }
    Loaded loaded(settings.hostVersion);
    Plugin* current = nullptr;
    if (!firstPlugin.empty() && !(current = loaded.Get(firstPlugin, &error))) {
        Err("fmxhost: " + error);
        return 1;
    }
    bool handleProblems = false;
    for (const ScriptLine& line : lines) {
        const std::string where = "fmxhost: " + scriptName + " line " + std::to_string(line.number) + ": ";
        if (line.kind == ScriptLine::kLoad) {
            if (!(current = loaded.Get(line.argument, &error))) {
                Err(where + error);
                return 1;
            }
            continue;
        }
        if (!current) {
            Err(where + "no plug-in loaded yet (give one before --script, or a load line)");
            return 2;
        }
        const long index = ResolveFunction(*current, line.function);
        if (index < 0) {
            Err(where + "the plug-in has no function named " + line.function);
            return 1;
        }
        const CallReport report = RunCall(*current, static_cast<uint32_t>(index), line.argument, settings);
        for (const std::string& problem : report.problems) Err(where + problem);
        // Handle problems do not stop the script; they only turn the exit code into 3 once every
        // line has run.
        handleProblems = handleProblems || !report.problems.empty();
        if (settings.time) Err(where + TimeLine(report, settings.repeat));
        std::string out = line.function + "\t";
        if (report.last.written)
            out += "result: " + std::to_string(report.last.result.size()) + " bytes\t" +
                   EscapeHostBytes(report.last.result, settings.raw);
        else
            out += "result: not written";
        out += "\n";
        // Flushed per line, so each result is out before the next call begins.
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    return handleProblems ? 3 : 0;
}

}  // namespace host
