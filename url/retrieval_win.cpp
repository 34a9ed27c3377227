/*
 * Retrieves one address through WinINet. OpenAddress hands a file address straight to
 * InternetOpenUrlA. An http or https address goes through SendTo instead, which opens a connection
 * and a request of its own for every hop. OpenAuthenticated keeps one connection to one server and
 * sends each hop through SendAuthenticated with the Basic header. Both loops check each answer for
 * a status line, follow a redirect only when CheckAddress accepts its target, and stop after
 * kMaxRedirects. session_, connection_ and answer_ hold the latest hop's handles, which Announced,
 * AnnouncedAbove and ReadAll then query, so one of the Open methods must have succeeded first.
 */
#include <windows.h>
#include <wininet.h>

#include <cstdlib>
#include <vector>

#include "address_check.h"
#include "base64.h"
#include "retrieval.h"

namespace kqurl {

namespace {

// Reads from the network ask for this much at a time.
const DWORD kReadSize = 1 << 16;

// Every request: redirects are followed by hand, and WinINet never asks the user
// anything (a certificate it cannot verify is an error, not a question). No flag
// that ignores a certificate problem is ever set.
const DWORD kQuietFlags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI;

// Sets *error and returns false, so every caller can fail in one return statement.
bool Fail(DWORD code, std::string* error) {
    *error = Describe(code);
    return false;
}
// GetLastError is read at once, before any other call can change it.
bool FailLast(std::string* error) { return Fail(GetLastError(), error); }

// A text header of the answer; empty when it has none.
std::string QueryText(HINTERNET request, DWORD what) {
    // The buffer starts at 256 bytes. When HttpQueryInfoA reports ERROR_INSUFFICIENT_BUFFER it has
    // set size to what it needs, so the buffer grows to that plus one and the query repeats, at
    // most three times. Any other failure, such as an absent header, gives the empty text.
    std::vector<char> text(256);
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = static_cast<DWORD>(text.size());
        if (HttpQueryInfoA(request, what, text.data(), &size, nullptr))
            return std::string(text.data(), size < text.size() ? size : text.size());
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::string();
        text.assign(size + 1, '\0');
    }
    return std::string();
}

DWORD StatusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    // HTTP_QUERY_FLAG_NUMBER gives the status as a DWORD rather than as text; 0 stands for no
    // status line, which CheckAnswer refuses.
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return 0;
    return status;
}

bool IsRedirect(DWORD status) {
    // Only these statuses are followed; any other 3xx answer is returned as the content.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The "Content-Length" of the answer; false when it has none that is a number.
bool AnnouncedLength(HINTERNET request, uint64_t* length) {
    const std::string text = QueryText(request, HTTP_QUERY_CONTENT_LENGTH);
    // Only digits are accepted, at most 19 of them. Every 19-digit number is below 2^64, so
    // strtoull cannot overflow. "12a", "-1" or a 20-digit value count as nothing announced.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *length = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// Where a redirect leads, resolved against the address that gave it; empty when
// the answer names no place.
std::string RedirectTarget(HINTERNET request, const std::string& base) {
    const std::string location = QueryText(request, HTTP_QUERY_LOCATION);
    if (location.empty()) return std::string();
    std::vector<char> combined(base.size() + location.size() * 3 + 64);
    DWORD size = static_cast<DWORD>(combined.size());
    if (!InternetCombineUrlA(base.c_str(), location.c_str(), combined.data(), &size, ICU_NO_ENCODE))
        return std::string();
    // On success size is the combined address's length without its terminator.
    return std::string(combined.data(), size);
}

bool SameServer(const std::string& address, const std::string& server) {
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    // A nonzero length with a null pointer makes InternetCrackUrlA point lpszHostName into address
    // itself and set the host's length, with nothing copied.
    parts.dwHostNameLength = 1;
    // Only plain http on port 80 counts, like the connection OpenAuthenticated makes, so a
    // redirect to https on the same host is refused as well.
    if (!InternetCrackUrlA(address.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTP ||
        parts.nPort != INTERNET_DEFAULT_HTTP_PORT)
        return false;
    const std::string host(parts.lpszHostName, parts.dwHostNameLength);
    // The host names are compared without regard to case: "Example.COM" matches "example.com".
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, host.c_str(), -1, server.c_str(), -1) ==
           CSTR_EQUAL;
}

// The document path and query of an address.
std::string ObjectOf(const std::string& address) {
    const size_t authority = address.find("//");
    const size_t path = address.find_first_of("/?", authority == std::string::npos ? 0 : authority + 2);
    return path == std::string::npos ? "/" : address.substr(path);
}

}  // namespace

std::string Describe(DWORD error) { return InternetErrorDescription(error); }

bool Retrieval::OpenAddress(const std::string& address, DWORD flags, std::string* error) {
    // A nonzero result from CheckAddress is the error number to report.
    if (const DWORD refused = CheckAddress(address)) return Fail(refused, error);
    session_.reset(OpenSession());
    if (!session_.get()) return FailLast(error);
    // http_ false makes Announced return 0 and AnnouncedAbove false, and lets ReadAll skip its
    // completeness check, since a file answer has no headers.
    http_ = SchemeOf(address) != Scheme::kFile;
    if (!http_) {
        answer_.reset(InternetOpenUrlA(session_.get(), address.c_str(), nullptr, 0, flags, kContext));
        return answer_.get() ? true : FailLast(error);
    }
    std::string current = address;
    // redirects counts the hops already followed. With kMaxRedirects 10, ten redirects are
    // followed, and a redirect answer to the eleventh request fails.
    for (int redirects = 0;; ++redirects) {
        if (!SendTo(current, flags, error) || !CheckAnswer(error)) return false;
        if (!IsRedirect(StatusOf(answer_.get()))) return true;
        const std::string next = RedirectTarget(answer_.get(), current);
        if (next.empty()) return true;  // a redirect that names no place is the answer
        const Scheme scheme = SchemeOf(next);
        // A target passes the same check as the first address, and only http and https are
        // followed, so a redirect cannot lead the retrieval to a file address.
        if (redirects == kMaxRedirects || CheckAddress(next) != 0 ||
            (scheme != Scheme::kHttp && scheme != Scheme::kHttps))
            return Fail(ERROR_HTTP_REDIRECT_FAILED, error);
        current = next;
    }
}

// A GET of an http or https address through a request of its own, so that the
// request carries the time-outs (WinINet does not pass them on to the requests
// that InternetOpenUrl makes).
bool Retrieval::SendTo(const std::string& address, DWORD flags, std::string* error) {
    // The request handle is released before the connection it was opened on, so nothing of the
    // previous hop stays open into the next.
    answer_.reset(nullptr);
    connection_.reset(nullptr);
    // Each part's buffer is as long as the whole address plus a terminator, so no part can be too
    // long for InternetCrackUrlA to copy.
    std::vector<char> host(address.size() + 1), user(address.size() + 1), password(address.size() + 1),
        path(address.size() + 1), extra(address.size() + 1);
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = static_cast<DWORD>(host.size());
    parts.lpszUserName = user.data();
    parts.dwUserNameLength = static_cast<DWORD>(user.size());
    parts.lpszPassword = password.data();
    parts.dwPasswordLength = static_cast<DWORD>(password.size());
    parts.lpszUrlPath = path.data();
    parts.dwUrlPathLength = static_cast<DWORD>(path.size());
    parts.lpszExtraInfo = extra.data();
    parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
    if (!InternetCrackUrlA(address.c_str(), 0, 0, &parts) || host[0] == '\0')
        return Fail(kInvalidAddress, error);
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    // A user and password written in the address go to the connection; empty ones are passed as
    // null, so no credentials are given.
    connection_.reset(InternetConnectA(session_.get(), host.data(), parts.nPort, user[0] ? user.data() : nullptr,
                                       password[0] ? password.data() : nullptr, INTERNET_SERVICE_HTTP, 0,
                                       kContext));
    if (!connection_.get()) return FailLast(error);
    // The extra information holds what InternetCrackUrlA splits off after the path, such as the
    // query.
    const std::string object = std::string(path[0] ? path.data() : "/") + extra.data();
    // INTERNET_FLAG_SECURE is added for https, so this connection uses TLS.
    answer_.reset(HttpOpenRequestA(connection_.get(), "GET", object.c_str(), nullptr, nullptr, nullptr,
                                   flags | kQuietFlags | (secure ? INTERNET_FLAG_SECURE : 0),
                                   kContext));
    if (!answer_.get()) return FailLast(error);
    if (!SetTimeouts(answer_.get())) return FailLast(error);
    return HttpSendRequestA(answer_.get(), nullptr, 0, nullptr, 0) ? true : FailLast(error);
}

bool Retrieval::OpenAuthenticated(const std::string& server, const std::string& user,
                                  const std::string& password, const std::string& object,
                                  std::string* error) {
    // User, password and object go into the request line and a header, so a control byte such as
    // CR or LF is refused before anything is sent.
    if (const DWORD refused = CheckServerName(server)) return Fail(refused, error);
    if (HasControlBytes(user) || HasControlBytes(password) || HasControlBytes(object))
        return Fail(kInvalidAddress, error);
    http_ = true;
    server_ = server;
    session_.reset(OpenSession());
    if (!session_.get()) return FailLast(error);
    connection_.reset(InternetConnectA(session_.get(), server.c_str(), INTERNET_DEFAULT_HTTP_PORT,
                                       user.c_str(), password.c_str(), INTERNET_SERVICE_HTTP, 0, kContext));
    if (!connection_.get()) return FailLast(error);
    // The header text is added to every request of the loop in SendAuthenticated.
    authorization_ = BuildBasicAuthorization(user, password);
    std::string current = object;
    for (int redirects = 0;; ++redirects) {
        if (!SendAuthenticated(current, error) || !CheckAnswer(error)) return false;
        if (!IsRedirect(StatusOf(answer_.get()))) return true;
        const std::string base = "http://" + server + (current.empty() || current[0] != '/' ? "/" : "") + current;
        const std::string next = RedirectTarget(answer_.get(), base);
        if (next.empty()) return true;
        // The credentials go to this server only: a redirect elsewhere is not followed.
        if (redirects == kMaxRedirects || CheckAddress(next) != 0 || !SameServer(next, server))
            return Fail(ERROR_HTTP_REDIRECT_FAILED, error);
        // Only the path and query are kept, since every hop reuses the one connection to server.
        current = ObjectOf(next);
    }
}

bool Retrieval::SendAuthenticated(const std::string& object, std::string* error) {
    // An HTTP/1.0 GET. INTERNET_FLAG_EXISTING_CONNECT reuses the connection, and
    // INTERNET_FLAG_NO_CACHE_WRITE keeps the authenticated content out of WinINet's cache.
    answer_.reset(HttpOpenRequestA(connection_.get(), "GET", object.c_str(), "HTTP/1.0", nullptr, nullptr,
                                   INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_CACHE_WRITE | kQuietFlags,
                                   kContext));
    if (!answer_.get() || !SetTimeouts(answer_.get())) return FailLast(error);
    // HTTP_ADDREQ_FLAG_ADD_IF_NEW adds the Basic header only when the request does not carry an
    // Authorization header already.
    if (!HttpAddRequestHeadersA(answer_.get(), authorization_.c_str(), static_cast<DWORD>(authorization_.size()),
                                HTTP_ADDREQ_FLAG_ADD_IF_NEW))
        return FailLast(error);
    return HttpSendRequestA(answer_.get(), nullptr, 0, nullptr, 0) ? true : FailLast(error);
}

// An answer without a status line is no answer: the server closed without one,
// or spoke another protocol.
bool Retrieval::CheckAnswer(std::string* error) {
    return StatusOf(answer_.get()) != 0 ? true : Fail(ERROR_INTERNET_CONNECTION_ABORTED, error);
}

bool Retrieval::AnnouncedAbove(uint64_t limit) const {
    uint64_t length = 0;
    // With nothing announced, or an announcement that is not a number, the content never counts as
    // above the limit.
    return http_ && AnnouncedLength(answer_.get(), &length) && length > limit;
}

uint64_t Retrieval::Announced() const {
    uint64_t length = 0;
    return http_ && AnnouncedLength(answer_.get(), &length) ? length : 0;
}

bool Retrieval::ReadAll(const Take& take, std::string* error) {
    // One buffer serves every read. Each block goes to take as soon as it arrives, so the content
    // is never held here as a whole.
    std::vector<char> buffer(kReadSize);
    uint64_t total = 0;
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(answer_.get(), buffer.data(), kReadSize, &read)) return FailLast(error);
        // A successful read of 0 bytes is the end of the content.
        if (read == 0) break;
        total += read;
        if (!take(buffer.data(), read, error)) return false;
    }
    if (!http_) return true;
    // Fewer bytes than announced: the connection ended early.
    const DWORD status = StatusOf(answer_.get());
    uint64_t length = 0;
    // 204, 304 and statuses under 200 carry no body whatever Content-Length says, so only other
    // answers are checked. With 1000 bytes announced, 600 read fail and 1200 read pass, since only
    // a shortfall is checked.
    if (status != 204 && status != 304 && status >= 200 && AnnouncedLength(answer_.get(), &length) &&
        total < length)
        return Fail(ERROR_INTERNET_CONNECTION_ABORTED, error);
    return true;
}

}  // namespace kqurl
