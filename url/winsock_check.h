// The URL functions' check that Windows Sockets 1.1 is there. Each function holds
// one start for the length of its call and releases it at the end: nothing is
// started while the plug-in is being loaded (the loader lock is held then).
#pragma once

namespace urlfn {

class WinsockCheck {
public:
    // Starts Windows Sockets 1.1; when that fails, or another version answers,
    // shows "Could not initialize Windows Sockets!" and ok() is false.
    WinsockCheck();
    ~WinsockCheck();
    WinsockCheck(const WinsockCheck&) = delete;
    WinsockCheck& operator=(const WinsockCheck&) = delete;
    bool ok() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace urlfn
