// One WinINet retrieval of KQURL-Get or KQURL-ReadUrl: the address (or the
// authenticated request) checked, opened with the session's time-outs, redirects
// followed up to a limit, the content read in blocks and the answer checked for
// completeness. Every failure comes back as its error description.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "internet.h"
#include "scoped_win.h"

namespace kqurl {

const int kMaxRedirects = 10;

class Retrieval {
public:
    // Takes one block of content; false stops the reading (*error set).
    using Take = std::function<bool(const char* bytes, size_t size, std::string* error)>;

    // A plain address: "http", "https" (or "file", which WinINet reads itself).
    bool OpenAddress(const std::string& address, DWORD flags, std::string* error);
    // A GET of `object` on `server`, port 80, with the Basic header.
    bool OpenAuthenticated(const std::string& server, const std::string& user,
                           const std::string& password, const std::string& object, std::string* error);
    // The announced length when it exceeds `limit` (the content cannot be held).
    bool AnnouncedAbove(uint64_t limit) const;
    // The announced length of the content (Content-Length); 0 when none was announced.
    uint64_t Announced() const;
    // Reads to the end, then checks that the whole announced content arrived.
    bool ReadAll(const Take& take, std::string* error);

private:
    bool CheckAnswer(std::string* error);
    bool SendTo(const std::string& address, DWORD flags, std::string* error);
    bool SendAuthenticated(const std::string& object, std::string* error);

    fmx::ScopedInternet session_;
    fmx::ScopedInternet connection_;
    fmx::ScopedInternet answer_;
    bool http_ = false;
    std::string authorization_;
    std::string server_;
};

// The description of a WinINet or system error number.
std::string Describe(DWORD error);

}  // namespace kqurl
