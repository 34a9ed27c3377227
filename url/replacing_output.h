// The output file of KQURL-Get and the form post, replaced only by a complete
// download: the content is written to a new temporary file in the same folder,
// which takes the output file's place when Close() succeeds. Until then, and after
// any failure, the previous file is untouched and the temporary file is removed
// (unlike a plain output file, an unfinished one never stays). A folder or a
// read-only file is refused as access denied. A failure gives the description of
// its cause with the path as the caller gave it.
#pragma once
#include <windows.h>

#include <string>
#include <utility>

#include "scoped_win.h"

namespace kqurl {

class ReplacingOutput {
public:
    explicit ReplacingOutput(std::string path) : path_(std::move(path)) {}
    ~ReplacingOutput();  // a temporary file not put in place by Close() is removed
    ReplacingOutput(const ReplacingOutput&) = delete;
    ReplacingOutput& operator=(const ReplacingOutput&) = delete;

    bool Create(std::string* error);
    bool Write(const char* bytes, size_t size, std::string* error);
    bool Close(std::string* error);

private:
    bool Flush(std::string* error);
    std::string Describe(DWORD windowsError) const;

    std::string path_;
    std::string fullPath_;
    std::string temporary_;
    fmx::ScopedHandle file_;
    std::string pending_;  // written in large blocks, not per network read
};

}  // namespace kqurl
