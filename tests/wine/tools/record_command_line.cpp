// Started by tests: writes the command line it received, byte for byte, into the
// file named by the environment variable KQ_RECORD_TO, then exits.
#include <windows.h>

#include <string>

int main() {
    char target[MAX_PATH] = "";
    const DWORD length = GetEnvironmentVariableA("KQ_RECORD_TO", target, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 2;
    const std::string partial = std::string(target) + ".partial";
    const char* commandLine = GetCommandLineA();
    HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, commandLine, lstrlenA(commandLine), &written, nullptr);
    CloseHandle(file);
    // Appears whole or not at all.
    return ok && MoveFileExA(partial.c_str(), target, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
