// fmxhost --check: the file's facts, then the calls in a watched child process.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "pe_image.h"
#include "script.h"

namespace host {
namespace {

// What the table holds for one subject: failures keyed by problem text with the variants they came
// in, notes, and the detail of a holding row.
struct Subject {
    std::vector<std::pair<std::string, std::vector<std::string>>> fails;  // problem, the calls it came in
    std::vector<std::string> notes;
    std::string detail;  // of a row that holds
};

// Appends the text unless an equal entry is already there, keeping first-seen order.
void Add(std::vector<std::string>* list, const std::string& text) {
    for (const std::string& t : *list)
        if (t == text) return;
    list->push_back(text);
}

// The table, in the order subjects first appear. A problem that several calls of
// one function share is printed once, with the calls it came in.
class Table {
public:
    // A FAILS row with no detail counts as "does not hold", and a problem already recorded only
    // gains the new variant. Any other status except note keeps the first non-empty detail.
    void Row(const std::string& status, const std::string& subject, const std::string& detail,
             const std::string& variant = "") {
        Subject& s = At(subject);
        if (status == "FAILS") {
            const std::string problem = detail.empty() ? "does not hold" : detail;
            auto it = s.fails.begin();
            while (it != s.fails.end() && it->first != problem) ++it;
            if (it == s.fails.end()) it = s.fails.insert(it, {problem, {}});
            if (!variant.empty()) Add(&it->second, variant);
        } else if (status == "note") {
            Add(&s.notes, detail);
        } else if (s.detail.empty()) {
            s.detail = detail;
        }
    }
    void Note(const std::string& subject, const std::string& note) { Add(&At(subject).notes, note); }
    // A subject fails when it has any failure, and its holding detail is then dropped. The return
    // value is fmxhost's exit code, 0 or 3.
    int Print(size_t variantsPerFunction) const {
        int held = 0, failed = 0;
        for (const std::string& name : order_) {
            const Subject& s = subjects_.at(name);
            std::string detail = s.fails.empty() ? s.detail : "";
            for (const auto& fail : s.fails) {
                std::string calls;
                for (const std::string& v : fail.second) calls += (calls.empty() ? "" : ", ") + v;
                // A problem seen in all variantsPerFunction calls (e.g. all 4) is shown as "every
                // call" instead of the list.
                if (fail.second.size() == variantsPerFunction) calls = "every call";
                // The result reads, for example, "#2 Foo: problem [empty argument, memory error on
                // resize]".
                detail += (detail.empty() ? "" : "; ") + fail.first + (calls.empty() ? "" : " [" + calls + "]");
            }
            for (const std::string& t : s.notes) detail += (detail.empty() ? "" : "; ") + t;
            std::printf("%-6s %s%s%s\n", s.fails.empty() ? "holds" : "FAILS", name.c_str(),
                        detail.empty() ? "" : ": ", detail.c_str());
            (s.fails.empty() ? held : failed) += 1;
        }
        std::printf("%d hold, %d do not\n", held, failed);
        std::fflush(stdout);
        return failed == 0 ? 0 : 3;
    }

private:
    Subject& At(const std::string& subject) {
        // Records a subject's position on first sight, so Print follows the order in which rows
        // arrived.
        if (!subjects_.count(subject)) order_.push_back(subject);
        return subjects_[subject];
    }
    std::vector<std::string> order_;
    std::map<std::string, Subject> subjects_;
};

// Reads the whole file in 64 KiB pieces. It is used for the plug-in image and, on every poll, for
// the child's growing output file.
bool ReadWhole(const std::string& path, std::string* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[1 << 16];
    size_t n;
    bytes->clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
    std::fclose(file);
    return true;
}

// The file's own facts, before anything of it runs. False when it cannot be loaded.
bool CheckFile(const std::string& path, Table* table) {
    // Gathers facts from the file's bytes only, via ReadPeFacts. It returns true only for an x86
    // DLL that exports the plain name, and only then are calls attempted.
    std::string image;
    if (!ReadWhole(path, &image)) {
        table->Row("FAILS", "a 32-bit DLL", "cannot read " + path);
        return false;
    }
    const PeFacts facts = ReadPeFacts(image);
    if (!facts.readable) {
        table->Row("FAILS", "a 32-bit DLL", facts.error);
        return false;
    }
    char machine[8];
    std::snprintf(machine, sizeof machine, "%04X", facts.machine);
    const bool x86 = facts.machine == 0x014C;
    table->Row(x86 && facts.dll ? "holds" : "FAILS", "a 32-bit DLL",
               std::string(x86 ? "x86" : std::string("machine ") + machine + ", not x86 (014C)") +
                   (facts.dll ? ", DLL" : ", not marked as a DLL"));
    bool plain = false;
    std::string decorated;
    for (const std::string& name : facts.exports) {
        if (name == "FMExternCallProc") plain = true;
        else if (name.find("FMExternCallProc") != std::string::npos) decorated = name;
    }
    table->Row(plain ? "holds" : "FAILS", "exports FMExternCallProc undecorated",
               plain ? "" : decorated.empty() ? "no such export" : "exported only as " + decorated);
    return x86 && facts.dll && plain;
}

// Splits a report line into its unescaped fields.
std::vector<std::string> Fields(const std::string& line) {
    // Each field is prefixed with a dummy command and a tab and parsed as a script line, so its
    // argument comes back unescaped by the script rules the child escaped it with.
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        ScriptLine parsed;
        std::string error, field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        ParseScriptLine("x\t" + field, &parsed, &error);  // unescapes as a script's argument
        fields.push_back(parsed.argument);
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The state of one watched child: the step in progress, its subject with the variant after a tab,
// when the step began, and the windows Escape was sent to during it.
struct Watch {
    HANDLE process = nullptr;
    DWORD processId = 0;
    std::string current;  // subject of the step under way
    long currentStep = -1;
    DWORD stepStart = 0;
    std::map<HWND, int> escapes;  // windows seen, and how often Escape was sent
};

BOOL CALLBACK CloseChildWindow(HWND window, LPARAM lParam) {
    Watch* watch = reinterpret_cast<Watch*>(lParam);
    DWORD processId = 0;
    const DWORD threadId = GetWindowThreadProcessId(window, &processId);
    // Skips hidden windows and windows of other processes; the child's process id ties each window
    // to the check.
    if (processId != watch->processId || !IsWindowVisible(window)) return TRUE;
    int& tries = watch->escapes[window];
    // Escape, as a person presses it: to the window with the keyboard focus. Then,
    // for a window that does not listen, a close and a cancel.
    if (tries % 10 == 0) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        HWND target = GetGUIThreadInfo(threadId, &info) && info.hwndFocus ? info.hwndFocus : window;
        PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageA(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        // tries grows by one per poll while the window stays visible, so sends happen on every
        // tenth visit: keys at 0, 10, 20 and so on, WM_CLOSE from 20 on, and IDCANCEL from 40 on.
        if (tries >= 20) PostMessageA(window, WM_CLOSE, 0, 0);
        if (tries >= 40) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    }
    ++tries;
    return TRUE;
}

std::wstring Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    // size counts the terminator, so the string gets size - 1 characters; a failed conversion
    // gives an empty string.
    std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], size);
    return wide;
}

// Runs one child from `first`; returns the step after the last one it finished,
// and sets *steps once the child has said how many there are.
unsigned RunChild(const std::string& path, unsigned first, const std::string& folder, unsigned limitSeconds,
                  unsigned* steps, Table* table) {
    // The child's stdout goes to a file in the scratch folder's parent, named by this process's
    // id. The handle is made inheritable, and this process closes its copy after CreateProcess.
    const std::string outPath = folder + "\\..\\" + "fmxhost-check-" + std::to_string(GetCurrentProcessId()) + ".out";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The child is this same executable run with --check-child, the plug-in path and the first
    // step; its working folder is the scratch folder.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --check-child \"" + Wide(path) + L"\" " +
                           std::to_wstring(first);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = out;
    startup.hStdError = nul;
    PROCESS_INFORMATION child = {};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        Wide(folder).c_str(), &startup, &child);
    CloseHandle(out);
    CloseHandle(nul);
    if (!started) {
        table->Row("FAILS", "the check could run", "cannot start a child process");
        DeleteFileA(outPath.c_str());
        // Returning *steps ends CheckPlugin's loop: the value is either no larger than the step
        // asked for, or it is the step count itself.
        return *steps;
    }
    CloseHandle(child.hThread);
    Watch watch;
    watch.process = child.hProcess;
    watch.processId = child.dwProcessId;
    watch.stepStart = GetTickCount();
    unsigned next = first;
    size_t consumed = 0;
    std::string crash;
    bool ended = false;
    for (;;) {
        // Waits at most 50 ms. Lines written before an exit are still parsed below before the loop
        // breaks.
        ended = WaitForSingleObject(child.hProcess, 50) == WAIT_OBJECT_0;
        std::string text;
        ReadWhole(outPath, &text);
        size_t newline;
        // consumed marks the end of the last complete line; a line whose newline has not arrived
        // yet is left for the next poll.
        while ((newline = text.find('\n', consumed)) != std::string::npos) {
            const std::vector<std::string> f = Fields(text.substr(consumed, newline - consumed));
            consumed = newline + 1;
            if (f[0] == "steps" && f.size() > 1) *steps = static_cast<unsigned>(std::stoul("0" + f[1]));
            else if (f[0] == "row" && f.size() > 3) table->Row(f[1], f[2], f[3], f.size() > 4 ? f[4] : "");
            else if (f[0] == "crash" && f.size() > 1) crash = f[1];
            else if (f[0] == "begin" && f.size() > 3) {
                watch.current = f[2];
                watch.currentStep = std::atol(f[1].c_str());
                watch.stepStart = GetTickCount();
                watch.escapes.clear();
                // The variant is kept after a tab, so the subject and variant can be split apart
                // again for a failure row.
                if (!f[3].empty()) watch.current += "\t" + f[3];
            } else if (f[0] == "end" && f.size() > 1) {
                // After "end N", step N + 1 is the next one to run if the child stops now.
                next = static_cast<unsigned>(std::atol(f[1].c_str())) + 1;
                watch.currentStep = -1;
            }
        }
        if (ended) break;
        EnumWindows(CloseChildWindow, reinterpret_cast<LPARAM>(&watch));
        // escapes is cleared at each begin, so a window counts against the step in progress; Note
        // adds the text only once per subject.
        if (!watch.escapes.empty()) {
            const std::string subject = watch.current.substr(0, watch.current.find('\t'));
            table->Note(subject.empty() ? "loads" : subject, "opens a window");
        }
        // The limit runs from the current step's begin, or from the child's start. Unsigned
        // subtraction keeps the difference correct across a tick-count wrap.
        if (GetTickCount() - watch.stepStart > limitSeconds * 1000u) {
            TerminateProcess(child.hProcess, 1);
            WaitForSingleObject(child.hProcess, 5000);
            crash = "timeout";
            break;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    DeleteFileA(outPath.c_str());
    const size_t tab = watch.current.find('\t');
    // A child that ended between steps is blamed on "loads"; one that ended inside a step blames
    // that step's subject and variant.
    const std::string subject = watch.currentStep < 0 ? "loads" : watch.current.substr(0, tab);
    const std::string variant = tab == std::string::npos ? "" : watch.current.substr(tab + 1);
    if (crash == "timeout") {
        table->Row("FAILS", subject, "did not return within " + std::to_string(limitSeconds) + " s", variant);
    } else if (watch.currentStep >= 0 || !crash.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "the process ended (code %08lX)", code);
        table->Row("FAILS", subject, crash.empty() ? text : "crashed (exception " + crash + ")", variant);
    } else if (*steps == 0 || next < *steps) {
        table->Row("FAILS", "loads", "the check's process ended early (code " + std::to_string(code) + ")");
    }
    // A step under way when the child ended is skipped, so the next child starts after it; for
    // example, a crash in step 7 resumes at 8.
    return watch.currentStep >= 0 ? static_cast<unsigned>(watch.currentStep) + 1 : next;
}

// Removes the check's scratch folder and what the calls left in it; links are
// removed, never followed.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string full = folder + "\\" + name;
            const bool folderEntry = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            // Attributes are reset first, because a read-only file or folder cannot be deleted.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A folder that is a reparse point is removed as an entry and never entered, so the
            // contents of its target stay untouched.
            if (folderEntry && !link) RemoveTree(full);
            else if (folderEntry) RemoveDirectoryA(full.c_str());
            else DeleteFileA(full.c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

int CheckPlugin(const std::string& path, unsigned timeLimitSeconds) {
    Table table;
    char full[MAX_PATH * 2];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // The child gets a full path because it runs in the scratch folder, where a relative path
    // would not resolve.
    const std::string fullPath = length > 0 && length < sizeof full ? full : path;
    if (GetFileAttributesA(fullPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "fmxhost: no such file: %s\n", path.c_str());
        return 1;
    }
    if (CheckFile(fullPath, &table)) {
        // The calls run in a folder of their own: a function that creates or
        // deletes files by the names it is given works there.
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        const std::string folder = std::string(temp) + "fmxhost-check-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        unsigned steps = 0, next = 0;
        // Each child runs from next until it finishes or fails. The loop goes on in a new child
        // until it reaches the step count the first child reported.
        do {
            const unsigned after = RunChild(fullPath, next, folder, timeLimitSeconds, &steps, &table);
            if (after <= next) break;  // the child made no progress: stop rather than loop
            next = after;
        } while (next < steps);
        RemoveTree(folder);
    }
    // The table is printed even when the file checks stopped the run, so those failures appear and
    // the exit code is 3.
    return table.Print(kCheckVariants);
}

}  // namespace host
