// The host's side of a plug-in call, as FileMaker plays it: loads the DLL, reads
// its string table, keeps char** handles with lock counts, and makes the calls.
// Shared by fmxhost.exe and the Wine tests.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

// Receives one line for every callback the plug-in makes into the host, in order.
typedef std::function<void(const std::string&)> TraceSink;

struct CallOptions {
    bool memoryError = false;  // report a memory error after every resize
    TraceSink trace;           // may be empty
    // As a busy host: every callback allocates and frees heap memory, and a handle's
    // bytes move on every resize, before every lock and after the last unlock, the
    // old bytes poisoned. A plug-in that keeps a pointer into a handle, or relies on
    // the heap staying still, fails at once.
    bool busyHeap = true;
    // The result's bytes go to CallOutcome::resultBytes as the handle held them,
    // not copied into CallOutcome::result (which stays empty).
    bool takeResult = false;
};

struct CallOutcome {
    bool written = false;          // the plug-in resized the result handle or changed it
    std::string result;            // the result handle's bytes (unless taken)
    std::shared_ptr<const char> resultBytes;  // with CallOptions::takeResult: the
    size_t resultSize = 0;                    // handle's own block and its size
    int resizeCount = 0;           // calls of the set-size callback on the result
    std::vector<std::string> problems;  // lock imbalance, bad handles, overruns
};

class Plugin {
public:
    // Loads a plug-in file; on failure returns null and says why in *error.
    static std::unique_ptr<Plugin> Load(const std::string& path, std::string* error);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Strings as the host reads them (language-neutral LoadStringA of the module).
    bool ReadString(UINT id, std::string* text) const;
    std::string Name() const;     // string 128
    std::string Options() const;  // string 131
    // Function names from string 144 on, until the first id without a string.
    std::vector<std::pair<uint32_t, std::string>> Functions() const;
    // Index of a named function, or -1.
    int FindFunction(const std::string& name) const;

    // Start-up with the host's extension version; returns the plug-in's reply.
    int32_t Startup(int16_t hostVersion = 50);
    // A call of another kind (idle 1, shutdown 4, preferences 5, ...).
    void CallKind(uint8_t kind);
    // External function `index` with the argument bytes (host character set).
    CallOutcome Call(uint32_t index, const std::string& argument,
                     const CallOptions& options = CallOptions());

    HMODULE module() const { return module_; }
    // Bytes by which the last call of the entry moved the stack pointer: 0 for a
    // cdecl entry, 4 for one that pops its argument itself (the host corrects it).
    int lastStackShift() const { return lastStackShift_; }

private:
    explicit Plugin(HMODULE module, FARPROC entry) : module_(module), entry_(entry) {}
    void Enter(void* record);
    HMODULE module_;
    FARPROC entry_;
    int lastStackShift_ = 0;
};

// Result handles start as this text, which no plug-in function produces.
extern const std::string kUnwrittenSentinel;

}  // namespace host
