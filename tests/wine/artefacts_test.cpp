// The shipped files themselves: one undecorated export, system DLLs only, the
// strings under language 1031, and every field of the version resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "plugin_test.h"

namespace {

// Minimal reader of a PE32 file's export names and imported DLL names.
class PeFile {
public:
    explicit PeFile(const std::string& path) : bytes_(kqtest::ReadFileBytes(path)) {
        if (bytes_.size() < sizeof(IMAGE_DOS_HEADER)) return;
        auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes_.data());
        if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
        if (static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32) > bytes_.size()) return;
        nt_ = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes_.data() + dos->e_lfanew);
        if (nt_->Signature != IMAGE_NT_SIGNATURE) nt_ = nullptr;
    }
    bool valid() const { return nt_ != nullptr; }
    bool isPe32I386() const {
        return nt_->FileHeader.Machine == IMAGE_FILE_MACHINE_I386 &&
               nt_->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    }
    std::vector<std::string> Exports() const {
        std::vector<std::string> names;
        const auto& dir = nt_->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        if (!dir.VirtualAddress) return names;
        auto exports = At<IMAGE_EXPORT_DIRECTORY>(dir.VirtualAddress);
        if (!exports) return names;
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
            auto rva = At<DWORD>(exports->AddressOfNames + i * 4);
            if (rva) names.push_back(String(*rva));
        }
        return names;
    }
    std::vector<std::string> Imports() const {
        std::vector<std::string> names;
        const auto& dir = nt_->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (DWORD rva = dir.VirtualAddress; rva; rva += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            auto entry = At<IMAGE_IMPORT_DESCRIPTOR>(rva);
            if (!entry || !entry->Name) break;
            names.push_back(String(entry->Name));
        }
        return names;
    }

private:
    size_t Offset(DWORD rva) const {
        auto section = IMAGE_FIRST_SECTION(nt_);
        for (WORD i = 0; i < nt_->FileHeader.NumberOfSections; ++i, ++section)
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->Misc.VirtualSize)
                return rva - section->VirtualAddress + section->PointerToRawData;
        return bytes_.size();
    }
    template <typename T>
    const T* At(DWORD rva) const {
        const size_t offset = Offset(rva);
        return offset + sizeof(T) <= bytes_.size() ? reinterpret_cast<const T*>(bytes_.data() + offset) : nullptr;
    }
    std::string String(DWORD rva) const {
        const size_t offset = Offset(rva);
        if (offset >= bytes_.size()) return std::string();
        return std::string(bytes_.c_str() + offset, strnlen(bytes_.c_str() + offset, bytes_.size() - offset));
    }
    std::string bytes_;
    const IMAGE_NT_HEADERS32* nt_ = nullptr;
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

struct Artefact {
    const char* file;
    const char* name;
    const char* options;
    const char* version;
    const char* caption;
    WORD fileVersion[4];
    WORD productVersion[4];
    const char* fileVersionText;
    const char* productVersionText;
    const char* originalName;
    const char* specialBuild;  // null: absent
};

const Artefact kArtefacts[] = {
    {"KQ_File.fmx", "KQ File", "KQ021YYYYnY", "KQ-File Plugin 3.1", "KQ FILE Plugin Error",
     {3, 1, 0, 6}, {3, 1, 0, 0}, "3, 1, 0, 6", "3, 1, 0, 0", "KQ_File.FMX", "only FM7/8"},
    {"KQ_Calendar.fmx", "KQ Calendar", "KQ331YYYYnY", "KQ-Calendar Plugin 1.5", "KQ Calendar Plugin Error",
     {1, 5, 5, 0}, {1, 5, 5, 0}, "1, 5, 5, 0", "1, 5, 5, 0", "KQ_Calendar.FMX", nullptr},
    {"KQ_URL.fmx", "KQ URL", "KQ131YYYYnY", "KQ-URL Plugin 2.0", "KQ-URL Plugin Error",
     {2, 0, 0, 1}, {2, 0, 0, 1}, "2.0", "2, 0, 0, 1", "KQ_URL.FMX", "only FM7/8"},
};

class EachArtefact : public ::testing::TestWithParam<Artefact> {
protected:
    std::string Path() const { return kqtest::ProgramFolder() + "\\" + GetParam().file; }
};

TEST_P(EachArtefact, ExportsOnlyTheUndecoratedEntryAndImportsSystemDllsOnly) {
    PeFile pe(Path());
    ASSERT_TRUE(pe.valid());
    EXPECT_TRUE(pe.isPe32I386());
    EXPECT_EQ(std::vector<std::string>{"FMExternCallProc"}, pe.Exports());
    const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "advapi32.dll", "msvcrt.dll",
                                             "shell32.dll",  "shlwapi.dll", "comdlg32.dll", "comctl32.dll",
                                             "ole32.dll",    "ws2_32.dll",  "wsock32.dll",  "wininet.dll",
                                             "version.dll",  "gdi32.dll",   "secur32.dll",  "crypt32.dll"};
    const auto imports = pe.Imports();
    EXPECT_FALSE(imports.empty());
    for (const std::string& dll : imports)
        EXPECT_NE(system.end(), std::find(system.begin(), system.end(), Lower(dll))) << dll;
}

std::string StringIn1031(HMODULE module, UINT id) {
    // A string block holds 16 strings: block id/16 + 1, entry id % 16.
    HRSRC info = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_STRING),
                                 MAKEINTRESOURCEA(id / 16 + 1), MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    if (!info) return "<no block in 1031>";
    auto p = static_cast<const WCHAR*>(LockResource(LoadResource(module, info)));
    for (UINT i = 0; i < id % 16; ++i) p += 1 + *p;
    std::wstring wide(p + 1, *p);
    char text[512] = "";
    WideCharToMultiByte(1252, 0, wide.c_str(), static_cast<int>(wide.size()), text, sizeof text - 1, nullptr, nullptr);
    return text;
}

TEST_P(EachArtefact, StringsAreStoredUnderLanguage1031) {
    const Artefact& a = GetParam();
    HMODULE module = LoadLibraryExA(Path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    EXPECT_EQ(a.name, StringIn1031(module, 128));
    EXPECT_EQ(a.options, StringIn1031(module, 131));
    EXPECT_EQ(a.version, StringIn1031(module, 200));
    EXPECT_EQ(a.caption, StringIn1031(module, 22005));
    EXPECT_EQ("error %li", StringIn1031(module, 22006));
    EXPECT_EQ(StringIn1031(module, 144).substr(StringIn1031(module, 144).size() - 8), "-Version");
    // The same texts reach a process of another language through LoadStringA.
    char text[256] = "";
    EXPECT_GT(LoadStringA(module, 22006, text, sizeof text), 0);
    EXPECT_STREQ("error %li", text);
    FreeLibrary(module);
}

std::string VersionString(const std::vector<char>& data, const char* key, bool* present) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904e4\\") + key;
    *present = VerQueryValueA(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) && value;
    return *present ? std::string(value) : std::string();
}

TEST_P(EachArtefact, VersionResourceHoldsEveryField) {
    const Artefact& a = GetParam();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(Path().c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(Path().c_str(), 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(MAKELONG(a.fileVersion[1], a.fileVersion[0]), fixed->dwFileVersionMS);
    EXPECT_EQ(MAKELONG(a.fileVersion[3], a.fileVersion[2]), fixed->dwFileVersionLS);
    EXPECT_EQ(MAKELONG(a.productVersion[1], a.productVersion[0]), fixed->dwProductVersionMS);
    EXPECT_EQ(MAKELONG(a.productVersion[3], a.productVersion[2]), fixed->dwProductVersionLS);
    EXPECT_EQ(0x3Fu, fixed->dwFileFlagsMask);
    EXPECT_EQ(0x20u, fixed->dwFileFlags);
    EXPECT_EQ(0x4u, fixed->dwFileOS);
    EXPECT_EQ(1u, fixed->dwFileType);
    EXPECT_EQ(0u, fixed->dwFileSubtype);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(0x0409, translation[0]);
    EXPECT_EQ(0x04E4, translation[1]);

    bool present = false;
    EXPECT_EQ(a.version, VersionString(data, "FileDescription", &present));
    EXPECT_EQ(a.fileVersionText, VersionString(data, "FileVersion", &present));
    EXPECT_EQ("Tarvex Plugin", VersionString(data, "InternalName", &present));
    EXPECT_EQ(a.originalName, VersionString(data, "OriginalFilename", &present));
    EXPECT_EQ(a.version, VersionString(data, "ProductName", &present));
    EXPECT_EQ(a.productVersionText, VersionString(data, "ProductVersion", &present));
    EXPECT_FALSE(VersionString(data, "CompanyName", &present).empty());
    EXPECT_FALSE(VersionString(data, "LegalCopyright", &present).empty());
    const std::string special = VersionString(data, "SpecialBuild", &present);
    if (a.specialBuild) {
        EXPECT_EQ(a.specialBuild, special);
    } else {
        EXPECT_FALSE(present) << "SpecialBuild should be absent, holds " << special;
    }
}

TEST_P(EachArtefact, VersionResourceIsStoredUnderLanguage1031) {
    HMODULE module = LoadLibraryExA(Path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    EXPECT_TRUE(FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_VERSION), MAKEINTRESOURCEA(1),
                                MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)));
    FreeLibrary(module);
}

// The pickers load the dialog DLLs when first used: loading them (and what they
// pull in) with every start of the host would cost most of the plug-in's start.
TEST(FilePlugin, ImportsNoneOfThePickersDlls) {
    PeFile pe(kqtest::ProgramFolder() + "\\KQ_File.fmx");
    ASSERT_TRUE(pe.valid());
    for (const std::string& dll : pe.Imports())
        for (const char* lazy : {"comdlg32.dll", "ole32.dll", "comctl32.dll"}) EXPECT_NE(lazy, Lower(dll));
}

INSTANTIATE_TEST_SUITE_P(Plugins, EachArtefact, ::testing::ValuesIn(kArtefacts),
                         [](const ::testing::TestParamInfo<Artefact>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
