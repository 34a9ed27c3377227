// WinINet glue of KQURL-Get and KQURL-ReadUrl, and the output file they share
// with the form post. Every failure comes back as its error description.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <string>
#include <utility>

namespace urlfn {

// The plug-in module's file name without folder and extension ("KQ_URL").
std::string ApplicationName();

// The platform's text for a WinINet error (the WinINet module's messages, then
// the system's); for ERROR_INTERNET_EXTENDED_ERROR the server's last response
// text. Cut to 253 characters; empty when the platform has none.
std::string InternetErrorDescription(DWORD error);

class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_) InternetCloseHandle(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return handle_; }
    void reset(HINTERNET handle) {
        if (handle_) InternetCloseHandle(handle_);
        handle_ = handle;
    }

private:
    HINTERNET handle_;
};

// Every WinINet call of a retrieval passes this context value.
const DWORD_PTR kContext = 1;

// One session per call: the application name as agent, the preconfigured access,
// the time-outs of every connect, send and receive.
HINTERNET OpenSession();
// The same time-outs on a request (WinINet does not always pass them on).
bool SetTimeouts(HINTERNET handle);

// An output file created or replaced: the content is written to a new temporary
// file in the same folder, which takes the output file's place when Close()
// succeeds. Until then, and after any failure, the previous file is untouched and
// the temporary file is removed. A folder or a read-only file is refused as access
// denied. A failure gives the description of its cause with the path as the
// caller gave it.
class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    ~OutputFile();  // a temporary file not put in place by Close() is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Create(std::string* error);
    bool Write(const char* bytes, size_t size, std::string* error);
    bool Close(std::string* error);

private:
    bool Flush(std::string* error);
    std::string Describe(DWORD windowsError) const;

    std::string path_;
    std::string fullPath_;
    std::string temporary_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::string pending_;  // written in large blocks, not per network read
};

}  // namespace urlfn
