/*
 * Gives the Wine tests their shared helpers: loading a plug-in from beside the test program,
 * calling its functions with every reported problem made a test failure, a scratch folder for each
 * test, plain file reads and writes, and helpers that read and press dialogs from another thread.
 * WindowWatcher starts polling as soon as it is built, so it must exist before the call that shows
 * the window, as CallAnsweringTheBox does. PluginFixture loads its plug-in and makes the folder in
 * SetUp, and puts saved environment variables back in TearDown.
 */
#include "plugin_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace kqtest {

std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // With no separator at all, find_last_of gives npos, and substr then returns the whole path.
    return folder.substr(0, folder.find_last_of("\\/"));
}

std::unique_ptr<host::Plugin> LoadPlugin(const std::string& fileName, bool startup) {
    std::string error;
    std::unique_ptr<host::Plugin> plugin = host::Plugin::Load(ProgramFolder() + "\\" + fileName, &error);
    EXPECT_TRUE(plugin) << error;
    if (plugin && startup) {
        // The plug-in is returned even when start-up does not answer 4; only the test fails.
        EXPECT_EQ(4, plugin->Startup(50));
    }
    return plugin;
}

host::CallOutcome CallByName(host::Plugin& plugin, const std::string& name,
                             const std::string& argument, const host::CallOptions& options) {
    int index = -1;
    // "#N" calls function N directly. For example, "#3" gives index 3, and unreadable digits give
    // 0.
    if (!name.empty() && name[0] == '#')
        index = std::atoi(name.c_str() + 1);
    else
        index = plugin.FindFunction(name);
    EXPECT_GE(index, 0) << "no function " << name;
    // An unknown name has already failed the test. The call still goes ahead, with index 9999
    // rather than a negative value cast to unsigned.
    host::CallOutcome outcome = plugin.Call(static_cast<uint32_t>(index < 0 ? 9999 : index),
                                            argument, options);
    for (const std::string& p : outcome.problems) ADD_FAILURE() << name << ": " << p;
    return outcome;
}

namespace {

// Removes children before the folder itself. It returns only whether the last RemoveDirectoryA
// worked, so a skipped link inside leaves the folder in place and gives false.
bool RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A link is left to the test that made it: Wine resolves links on open,
            // so removing one here could remove its target.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    return RemoveDirectoryA(path.c_str()) != 0;
}

}  // namespace

std::string FreshFolder() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, current);
    std::string folder = current;
    // A drive root such as "C:\" ends in a backslash; dropping it avoids a doubled separator.
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized suites and tests carry '/' in their names, so it becomes '_' to keep the name
    // one folder.
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    folder += "\\" + name;
    // Whatever an earlier run left under this name is removed first.
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::string RelativeToCurrent(const std::string& path) {
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, current);
    std::string prefix = current;
    // The trailing backslash keeps "C:\work" from matching "C:\workshop\x". A path outside the
    // current folder comes back unchanged.
    if (prefix.back() != '\\') prefix += '\\';
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

std::string ReadFileBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // "<missing>" lets a test tell a missing file apart from an empty one.
    if (file == INVALID_HANDLE_VALUE) return std::string("<missing>");
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::set<std::string> ListFolder(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

std::string WindowTitle(HWND window) {
    wchar_t wide[512] = L"";
    // The conversion stops at the returned length. At most 1023 bytes are written, so the zeroed
    // buffer stays terminated.
    const int length = InternalGetWindowText(window, wide, 512);
    char text[1024] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, length, text, sizeof text - 1, nullptr, nullptr);
    return text;
}

std::string ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return std::string();
    char text[2048] = "";
    DWORD_PTR ignored = 0;
    // If the owner is hung or takes longer than 2000 ms, the zeroed buffer comes back empty.
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &ignored);
    return text;
}

void PressButton(HWND dialog, int id) {
    // The click is posted, not sent, so the caller never waits for the dialog's thread to handle
    // it.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

WindowWatcher::WindowWatcher(std::string title, std::function<void(HWND)> action, DWORD timeoutMs,
                             std::string className, DWORD threadId)
    : title_(std::move(title)),
      className_(std::move(className)),
      action_(std::move(action)),
      timeoutMs_(timeoutMs),
      threadId_(threadId ? threadId : GetCurrentThreadId()) {
    // The thread starts only after every field is set. threadId_ was taken on the creating thread,
    // before Run moved to its own thread.
    thread_ = std::thread([this] { Run(); });
}

WindowWatcher::~WindowWatcher() {
    // Going out of scope blocks until the window was handled or timeoutMs ran out.
    if (thread_.joinable()) thread_.join();
}

bool WindowWatcher::Wait() {
    if (thread_.joinable()) thread_.join();
    return found_;
}

namespace {

// Passed to Visit through lParam: what to match, and the window found, which stays null until one
// matches.
struct Search {
    const std::string* title;
    const std::string* className;
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM lParam) {
    Search* search = reinterpret_cast<Search*>(lParam);
    if (!IsWindowVisible(window)) return TRUE;
    char className[256] = "";
    GetClassNameA(window, className, sizeof className);
    // The class must match exactly, while the title is matched as a substring, so an empty title
    // accepts any window of the class.
    if (*search->className != className) return TRUE;
    if (WindowTitle(window).find(*search->title) == std::string::npos) return TRUE;
    search->found = window;
    // FALSE stops EnumThreadWindows at the first match.
    return FALSE;
}

}  // namespace

void WindowWatcher::Run() {
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
    while (GetTickCount() - start < timeoutMs_) {
        Search search = {&title_, &className_, nullptr};
        EnumThreadWindows(threadId_, Visit, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            seenTitle_ = WindowTitle(search.found);
            found_ = true;
            // found_ is set before the action runs, and the action runs once, on the watcher
            // thread.
            action_(search.found);
            return;
        }
        Sleep(50);
    }
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs, int times) {
    const DWORD start = GetTickCount();
    int held = 0;
    for (;;) {
        // A failed poll starts the count over. For example, with times 3, the polls true, true,
        // false, true, true, true return on the sixth. The condition is always checked at least
        // once.
        held = condition() ? held + 1 : 0;
        if (held >= times) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(50);
    }
}

host::CallOutcome CallAnsweringTheBox(const std::function<host::CallOutcome()>& call, BoxSeen* box) {
    std::string text;
    // The watcher looks at windows of this thread, which then runs `call`, so it finds a box the
    // call shows while the call waits inside it.
    WindowWatcher watcher("", [&](HWND window) {
        text = ControlText(window, 0xFFFF);
        PressButton(window, IDOK);
    });
    host::CallOutcome outcome = call();
    // When no box came, this returns only after the watcher's 15-second limit.
    box->came = watcher.Wait();
    box->text = text;
    return outcome;
}

void PluginFixture::SetUp() {
    plugin_ = LoadPlugin(fileName_);
    // A failed load ends SetUp here, so no folder is made.
    ASSERT_TRUE(plugin_);
    folder_ = FreshFolder();
}

void PluginFixture::TearDown() {
    // Restoring in reverse order means a variable set twice ends with its first saved value, the
    // one from before the test.
    for (auto it = savedEnvironment_.rbegin(); it != savedEnvironment_.rend(); ++it)
        SetEnvironmentVariableA(it->first.c_str(), it->second.first ? it->second.second.c_str() : nullptr);
    savedEnvironment_.clear();
}

host::CallOutcome PluginFixture::Outcome(const std::string& function, const std::string& argument,
                                         const host::CallOptions& options) {
    // The prefix goes in front of every name. For example, "KQFile-" and "Copy" give
    // "KQFile-Copy", and "#3" becomes "KQFile-#3", which is then looked up by name.
    return CallByName(*plugin_, prefix_ + function, argument, options);
}

std::string PluginFixture::Call(const std::string& function, const std::string& argument) {
    host::CallOutcome outcome = Outcome(function, argument);
    EXPECT_TRUE(outcome.written) << function << "(" << argument << ") wrote no result";
    return outcome.result;
}

void PluginFixture::SetEnvironment(const char* name, const char* value) {
    char old[32768];
    SetLastError(0);
    const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
    // SetLastError(0) keeps an older error from being read. A variable that exists but is empty
    // returns length 0 and still counts as present.
    const bool had = length < sizeof old && GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    // The old value is saved before the change, so TearDown can restore or remove it however the
    // test ends.
    savedEnvironment_.push_back({name, {had, had ? std::string(old, length) : std::string()}});
    SetEnvironmentVariableA(name, value);
}

}  // namespace kqtest
