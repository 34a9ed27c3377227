// Keeps Wine's desktop process running for the length of a benchmark run, so that
// no measured process pays for starting it: touches the desktop, then waits until
// it is ended.
#include <windows.h>

int main() {
    GetDesktopWindow();
    Sleep(INFINITE);
    return 0;
}
