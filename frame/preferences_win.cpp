/*
 * Loads or creates the plug-in's registry preferences into one process-wide format record, and
 * reports failures in a message box built from resource strings. SynchronisePreferences sets the
 * default first, so the record holds a usable format on every failure path.
 */
#include <windows.h>

#include "host_record.h"
#include "plugin.h"
#include "preferences.h"

namespace fmx {
namespace {

const char kValueName[] = "format_string";
const uint32_t kErrorCaption = 22005;

FormatRecord g_format;

}  // namespace

const FormatRecord& CurrentFormat() { return g_format; }

void SynchronisePreferences() {
    SetDefaultFormat(&g_format);
    HKEY key = nullptr;
    DWORD disposition = 0;
    char keyClass[] = "REG_SZ";
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, kPlugin.preferencesKey, 0, keyClass, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (rc != ERROR_SUCCESS) {
        ShowErrorBox(kErrorCaption, rc);
        return;
    }
    if (disposition == REG_CREATED_NEW_KEY) {
        // A new key is given the default as its length byte plus text, without the zero byte (17
        // bytes for the default).
        rc = RegSetValueExA(key, kValueName, 0, REG_SZ, g_format.bytes, g_format.bytes[0] + 1u);
        if (rc != ERROR_SUCCESS) ShowErrorBox(kErrorCaption, rc);
    } else {
        DWORD size = 0;
        rc = RegQueryValueExA(key, kValueName, nullptr, nullptr, nullptr, &size);
        // A value longer than 31 bytes would leave no room for the zero byte, so it is reported
        // and the default is kept.
        if (size > sizeof g_format.bytes - 1) {
            ShowErrorBox(kErrorCaption, rc);
        } else {
            DWORD read = size;
            rc = RegQueryValueExA(key, kValueName, nullptr, nullptr, g_format.bytes, &read);
            if (rc == ERROR_SUCCESS) {
                TerminateFormat(&g_format, read);
            } else {
                // A failed read may have written part of the record, so the default is restored.
                SetDefaultFormat(&g_format);
                ShowErrorBox(kErrorCaption, rc);
            }
        }
    }
    RegCloseKey(key);
}

void ShowErrorBox(uint32_t captionId, int32_t code) {
    HINSTANCE instance = CurrentRecord() ? CurrentRecord()->instance : nullptr;
    char caption[64] = "";
    char format[64] = "";
    char text[64] = "";
    LoadStringA(instance, captionId, caption, sizeof caption);
    LoadStringA(instance, captionId + 1, format, sizeof format);
    // The text comes from the string after the caption, so caption 22005 uses string 22006 as its
    // format for the code.
    wsprintfA(text, format, static_cast<long>(code));
    MessageBoxA(nullptr, text, caption, MB_TASKMODAL);
}

}  // namespace fmx
