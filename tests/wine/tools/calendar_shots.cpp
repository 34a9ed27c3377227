// calendar_shots FOLDER: pictures of the three calendar pop-ups for the designers'
// reference. Plays the host for KQ_Calendar.fmx (built beside this program), opens
// each pop-up, copies its part of the screen into FOLDER\<function>.bmp and closes
// it again. tools/calendar-screenshots.sh runs it under Xvfb and makes PNGs of them.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host_sim.h"

namespace {

// The screen DC from GetDC goes back with ReleaseDC, while the memory DC from CreateCompatibleDC
// is freed with DeleteDC.
struct DcReleaser {
    void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ObjectDeleter {
    void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Copies a rectangle of the screen into a 24-bit BMP file.
bool CaptureScreen(const RECT& rect, const std::string& path) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // An empty or inverted rectangle yields no picture.
    if (width <= 0 || height <= 0) return false;
    // Declared in this order so they are destroyed in reverse: bitmap first, then the memory DC,
    // then the screen DC.
    std::unique_ptr<HDC__, DcReleaser> screen(GetDC(nullptr));
    std::unique_ptr<HDC__, DcDeleter> memory(CreateCompatibleDC(screen.get()));
    std::unique_ptr<void, ObjectDeleter> bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    if (!screen || !memory || !bitmap) return false;
    // The bitmap is selected back out before GetDIBits, which needs a bitmap that no DC holds.
    HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    // CAPTUREBLT also copies layered windows drawn on top.
    const bool copied = BitBlt(memory.get(), 0, 0, width, height, screen.get(), rect.left, rect.top,
                               SRCCOPY | CAPTUREBLT) != FALSE;
    SelectObject(memory.get(), previous);
    if (!copied) return false;

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as BMP files keep their rows
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, (15 + 3) & ~3 =
    // 16.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);
    // GetDIBits returns the number of rows it copied; fewer than all of them counts as a failure.
    if (GetDIBits(memory.get(), static_cast<HBITMAP>(bitmap.get()), 0, height, pixels.data(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) != height)
        return false;

    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;  // "BM"
    // Pixels start right after the two headers, with no colour table, since 24-bit BI_RGB has
    // none.
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    return std::fwrite(&header, sizeof header, 1, file.get()) == 1 &&
           std::fwrite(&info, sizeof info, 1, file.get()) == 1 &&
           std::fwrite(pixels.data(), 1, pixels.size(), file.get()) == pixels.size();
}

// Stores the first visible dialog-class window in lParam and returns FALSE to stop the
// enumeration; every other window returns TRUE to go on.
BOOL CALLBACK FindPopup(HWND window, LPARAM lParam) {
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

// Opens one pop-up with the pointer at `pointer`; a helper thread waits for it,
// takes the picture of `area` (the pop-up itself when null) and closes it.
bool Shoot(host::Plugin& plugin, const std::string& function, const std::string& argument,
           POINT pointer, HWND area, const std::string& path) {
    // Taken on the calling thread, since the pop-up belongs to the thread that makes the plug-in
    // call.
    const DWORD threadId = GetCurrentThreadId();
    std::atomic<bool> returned{false};
    bool saved = false;
    std::thread photographer([&] {
        HWND popup = nullptr;
        // Polls every 50 ms for at most 300 rounds (about 15 s), and gives up early once the call
        // has returned without a pop-up being found.
        for (int i = 0; i < 300 && !popup && !returned; ++i) {
            Sleep(50);
            EnumThreadWindows(threadId, FindPopup, reinterpret_cast<LPARAM>(&popup));
        }
        // With no pop-up, saved stays false and the shot is reported as FAILED.
        if (!popup) return;
        Sleep(700);  // painted, and the pointer's trace gone
        RECT rect = {};
        GetWindowRect(area ? area : popup, &rect);
        saved = CaptureScreen(rect, path);
        // Posted rather than sent, because the pop-up's thread is blocked in the plug-in call
        // until it closes.
        PostMessageA(popup, WM_COMMAND, IDCANCEL, 0);
    });
    // The pointer is placed before the call, so the pop-up opens with it at this point.
    SetCursorPos(pointer.x, pointer.y);
    const int index = plugin.FindFunction(function);
    // An unknown function name makes no call; returned then stops the helper thread's wait.
    if (index >= 0) plugin.Call(static_cast<uint32_t>(index), argument);
    returned = true;
    photographer.join();
    std::printf("%s: %s\n", path.c_str(), saved ? "saved" : "FAILED");
    return saved;
}

// A database window as the host shows it: a frame with a caption, its content
// window, and a layout window with a date field.
class SampleHostWindow {
public:
    SampleHostWindow() {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = "KQSampleHost";
        RegisterClassA(&windowClass);
        // Three nested windows of the same class: the frame, its content window and the layout
        // window.
        top_ = CreateWindowExA(0, "KQSampleHost", "Rechnungen", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60,
                               460, 330, nullptr, nullptr, instance, nullptr);
        HWND content = CreateWindowExA(0, "KQSampleHost", "", WS_CHILD | WS_VISIBLE, 0, 0, 460, 330, top_,
                                       nullptr, instance, nullptr);
        HWND layout = CreateWindowExA(0, "KQSampleHost", "Rechnungen", WS_CHILD | WS_VISIBLE, 0, 0, 460,
                                      330, content, nullptr, instance, nullptr);
        HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        HWND label = CreateWindowExA(0, "STATIC", "Rechnungsdatum", WS_CHILD | WS_VISIBLE, 16, 16, 110, 20,
                                     layout, nullptr, instance, nullptr);
        HWND field = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "05.03.2011", WS_CHILD | WS_VISIBLE, 130, 12,
                                     100, 22, layout, nullptr, instance, nullptr);
        SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SetForegroundWindow(top_);
        SetActiveWindow(top_);
        UpdateWindow(top_);
    }
    // Destroying the frame also destroys its child windows.
    ~SampleHostWindow() { DestroyWindow(top_); }
    HWND top() const { return top_; }

private:
    HWND top_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: calendar_shots FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string plugins = self;
    // Keeps the folder of this executable; a path without a separator is kept whole.
    plugins = plugins.substr(0, plugins.find_last_of("\\/"));
    std::string error;
    std::unique_ptr<host::Plugin> plugin = host::Plugin::Load(plugins + "\\KQ_Calendar.fmx", &error);
    // Startup must return 4, otherwise the plug-in is not used.
    if (!plugin || plugin->Startup(50) != 4) {
        std::fprintf(stderr, "calendar_shots: %s\n", error.c_str());
        return 1;
    }
    bool ok = Shoot(*plugin, "KQCalendar-ShowCalendar", "05.03.2011", POINT{40, 40}, nullptr,
                    folder + "\\calendar-showcalendar.bmp");
    // Shoot comes before && ok so every picture is taken even after an earlier failure.
    ok = Shoot(*plugin, "KQCalendar-ShowCalendar2", "05.03.2011", POINT{40, 40}, nullptr,
               folder + "\\calendar-showcalendar2.bmp") && ok;
    {
        // The sample window exists only for the third pop-up and is destroyed when this block
        // ends.
        SampleHostWindow host;
        ok = Shoot(*plugin, "KQCalendar-ShowCalendar3", "05.03.2011|124|10|Rechnungen", POINT{5, 5},
                   host.top(), folder + "\\calendar-showcalendar3.bmp") && ok;
    }
    // Exit code 1 if any picture failed.
    return ok ? 0 : 1;
}
