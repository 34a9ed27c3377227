// A system DLL loaded on first use, from the system folder only, and one of its
// functions. For the few DLLs that a plug-in needs for one rarely used function:
// importing them would load them (and what they pull in) with every start.
#pragma once
#include <windows.h>

#include <string>

namespace fmx {

class SystemLibrary {
public:
    // name: the DLL's file name, e.g. "comdlg32.dll"; never searched for on the
    // path or in the current folder.
    explicit SystemLibrary(const char* name) {
        char folder[MAX_PATH];
        const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return;
        const std::string path = std::string(folder, length) + "\\" + name;
        module_ = LoadLibraryA(path.c_str());
    }
    ~SystemLibrary() {
        if (module_) FreeLibrary(module_);
    }
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // The exported function `name` as type F, or nullptr when the DLL or the
    // function is missing.
    template <typename F>
    F Function(const char* name) const {
        if (!module_) return nullptr;
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_ = nullptr;
};

}  // namespace fmx
