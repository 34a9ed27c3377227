// Runs fmxhost.exe from a test as a person runs it from a shell: a command line,
// standard input from a file if given, both output streams captured.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plugin_test.h"

namespace kqtest {

struct HostRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out;
    std::string err;
    std::string LastErrLine() const {
        std::string text = err;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text.substr(text.find_last_of('\n') + 1);
    }
};

// The child's output goes to files, not pipes: a process the child starts (Wine's
// desktop process, say) may inherit the write end of a pipe and keep it open.
inline HANDLE InheritedFile(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

// Runs fmxhost.exe with a command line tail given as UTF-16. `input`, when not
// empty, is what it reads on standard input. `whilePolling` runs every 50 ms with
// the child's process id until the child ends (at most two minutes).
inline HostRun RunFmxhost(const std::wstring& arguments, const std::string& input = "",
                          const std::function<void(DWORD)>& whilePolling = nullptr) {
    HostRun run;
    const std::string folder = ProgramFolder();
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    const std::string base = std::string(temp) + "fmxhost_test." + std::to_string(GetCurrentProcessId());
    const std::string outPath = base + ".out", errPath = base + ".err", inPath = base + ".in";
    WriteFileBytes(inPath, input);
    HANDLE out = InheritedFile(outPath, true);
    HANDLE err = InheritedFile(errPath, true);
    HANDLE in = input.empty() ? GetStdHandle(STD_INPUT_HANDLE) : InheritedFile(inPath, false);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    startup.hStdInput = in;
    std::wstring command = L"\"" + std::wstring(folder.begin(), folder.end()) + L"\\fmxhost.exe\" " + arguments;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    if (!input.empty()) CloseHandle(in);
    EXPECT_TRUE(started);
    if (started) {
        const DWORD begin = GetTickCount();
        DWORD waited = WAIT_TIMEOUT;
        while ((waited = WaitForSingleObject(process.hProcess, 50)) == WAIT_TIMEOUT &&
               GetTickCount() - begin < 120000)
            if (whilePolling) whilePolling(process.dwProcessId);
        if (waited != WAIT_OBJECT_0) {
            ADD_FAILURE() << "fmxhost did not end";
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 5000);
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        run.out = ReadFileBytes(outPath);
        run.err = ReadFileBytes(errPath);
    }
    DeleteFileA(outPath.c_str());
    DeleteFileA(errPath.c_str());
    DeleteFileA(inPath.c_str());
    return run;
}

// A plug-in beside the test program, quoted for a command line.
inline std::wstring PluginArgument(const char* name) {
    const std::string path = ProgramFolder() + "\\" + name;
    return L"\"" + std::wstring(path.begin(), path.end()) + L"\"";
}

}  // namespace kqtest
