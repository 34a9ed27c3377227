// What the Wine tests share: the plug-ins loaded as the host loads them, calls by
// name, scratch folders, and a watcher that answers windows as a person would.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host_sim.h"

namespace kqtest {

// Folder of the running test program; the plug-ins are built beside it.
std::string ProgramFolder();

// Loads KQ_File.fmx, KQ_Calendar.fmx or KQ_URL.fmx from the program folder and
// makes the start-up call; fails the test when that is not possible.
std::unique_ptr<host::Plugin> LoadPlugin(const std::string& fileName, bool startup = true);

// Calls a function by its name (or "#N"), expects no handle problems, and returns
// the outcome.
host::CallOutcome CallByName(host::Plugin& plugin, const std::string& name,
                             const std::string& argument,
                             const host::CallOptions& options = host::CallOptions());

// A fresh, empty folder for one test under the current folder (the scratch drive):
// <current folder>\<test suite>.<test name>. Returned without a trailing backslash.
std::string FreshFolder();

// `path` (under the current folder) relative to the current folder.
std::string RelativeToCurrent(const std::string& path);

// File helpers for checking what the functions did.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names directly in a folder, without "." and "..".
std::set<std::string> ListFolder(const std::string& folder);

// Polls `condition` every 50 ms until it has held on `times` polls in a row (a
// state that has settled, not one caught in passing) or `timeoutMs` has passed;
// says whether it held.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 15000, int times = 1);

// Text of a window of another thread without waiting on that thread.
std::string WindowTitle(HWND window);
// Text of a dialog's control (SendMessageTimeout, so a busy owner cannot hang us).
std::string ControlText(HWND dialog, int id);
// Presses a dialog's button the way a click does.
void PressButton(HWND dialog, int id);

// Waits on its own thread for a visible top-level window of `threadId` (default: the
// thread that creates the watcher) of class `className` ("#32770" for dialogs and
// message boxes) whose title contains `title`, then runs `action` on it once.
// Polls every 50 ms; gives up after `timeoutMs`. Wait() joins and says whether the
// window came.
class WindowWatcher {
public:
    WindowWatcher(std::string title, std::function<void(HWND)> action, DWORD timeoutMs = 15000,
                  std::string className = "#32770", DWORD threadId = 0);
    ~WindowWatcher();
    bool Wait();
    std::string seenTitle() const { return seenTitle_; }

private:
    void Run();
    std::string title_;
    std::string className_;
    std::function<void(HWND)> action_;
    DWORD timeoutMs_;
    DWORD threadId_;
    std::atomic<bool> found_{false};
    std::string seenTitle_;
    std::thread thread_;
};

// A message box that a call showed: whether it came, and its text.
struct BoxSeen {
    bool came = false;
    std::string text;
};

// Runs `call` while a watcher reads the message box it shows and presses OK.
host::CallOutcome CallAnsweringTheBox(const std::function<host::CallOutcome()>& call, BoxSeen* box);

// The fixture the Wine tests share: one plug-in loaded and started as the host
// loads it, a fresh folder for the test, calls by function name without the
// plug-in's prefix, and environment variables that TearDown puts back however the
// test ended.
class PluginFixture : public ::testing::Test {
protected:
    PluginFixture(std::string fileName, std::string prefix)
        : fileName_(std::move(fileName)), prefix_(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    // The outcome of prefix + function; Call() also expects a written result.
    host::CallOutcome Outcome(const std::string& function, const std::string& argument,
                              const host::CallOptions& options = host::CallOptions());
    std::string Call(const std::string& function, const std::string& argument);

    // Paths in the test's folder: absolute, and relative to the current folder.
    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }
    std::string Relative(const std::string& name) const { return RelativeToCurrent(Path(name)); }
    std::set<std::string> Listing() const { return ListFolder(folder_); }

    // Sets (value null: removes) a variable of this process until TearDown.
    void SetEnvironment(const char* name, const char* value);

    std::unique_ptr<host::Plugin> plugin_;
    std::string folder_;

private:
    std::string fileName_;
    std::string prefix_;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> savedEnvironment_;
};

class FileFixture : public PluginFixture {
protected:
    FileFixture() : PluginFixture("KQ_File.fmx", "KQFile-") {}
};
class CalendarFixture : public PluginFixture {
protected:
    CalendarFixture() : PluginFixture("KQ_Calendar.fmx", "KQCalendar-") {}
};
class UrlFixture : public PluginFixture {
protected:
    UrlFixture() : PluginFixture("KQ_URL.fmx", "KQURL-") {}
};

}  // namespace kqtest
