#include <windows.h>
#include <shlwapi.h>
#include <wininet.h>

#include <exception>
#include <string>
#include <vector>

#include "base64.h"
#include "content_text.h"
#include "error_text.h"
#include "host_io.h"
#include "http_exchange.h"
#include "internet.h"
#include "scoped_win.h"
#include "url_functions.h"
#include "winsock_check.h"

namespace urlfn {

namespace {

const uint32_t kMaxParameter = 2000;
const uint32_t kMaxFilePath = 255;
const char kOk[] = "<<OK>>";
// Reads from the network ask for this much at a time; the pieces of 512 bytes that
// ReadUrl's zero-byte rule counts are cut from the content itself, not from reads.
const DWORD kReadSize = 1 << 16;
const char kNotFound[] = "<<ERROR : 2>>";

// The description of the last WinINet failure; read before anything else runs.
std::string LastInternetError() { return InternetErrorDescription(GetLastError()); }

// Copies everything readable from `from` into a new output file: "<<OK>>" or the
// error description. The address was opened before, so an address that cannot be
// reached never creates the file; a failure after it removes the partial file.
std::string StoreContent(HINTERNET from, const std::string& output) {
    OutputFile file(output);
    std::string error;
    if (!file.Create(&error)) return error;
    std::vector<char> buffer(kReadSize);
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(from, buffer.data(), kReadSize, &read)) return LastInternetError();
        if (read == 0) break;
        if (!file.Write(buffer.data(), read, &error)) return error;
    }
    if (!file.Close(&error)) return error;
    return kOk;
}

// The content as text: each 512-byte piece only up to its first zero byte.
bool ReadContent(HINTERNET from, std::string* content, std::string* error) {
    std::vector<char> buffer(kReadSize);
    ContentText text;
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(from, buffer.data(), kReadSize, &read)) {
            *error = LastInternetError();
            return false;
        }
        if (read == 0) break;
        text.Append(buffer.data(), read);
    }
    content->swap(text.text());
    return true;
}

bool IsFileAddress(const std::string& address) {
    return address.size() >= 5 && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, address.c_str(),
                                                 5, "file:", 5) == CSTR_EQUAL;
}

// A "file:" address is read from the local file it names, byte for byte.
std::string CopyLocalFile(const std::string& address, const std::string& output) {
    std::vector<char> path(address.size() + MAX_PATH, '\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (FAILED(PathCreateFromUrlA(address.c_str(), path.data(), &length, 0)))
        return urlerr::FileErrorDescription(urlerr::FileCause::kBadPath, address);
    const std::string source(path.data());
    fmx::ScopedHandle from(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!from.valid())
        return urlerr::FileErrorDescription(urlerr::CauseOfWindowsError(GetLastError()), source);
    OutputFile file(output);
    std::string error;
    if (!file.Create(&error)) return error;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(from.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return urlerr::FileErrorDescription(urlerr::CauseOfWindowsError(GetLastError()), source);
        if (read == 0) break;
        if (!file.Write(buffer.data(), read, &error)) return error;
    }
    if (!file.Close(&error)) return error;
    return kOk;
}

std::string PlainDownload(const std::string& address, const std::string& output) {
    if (IsFileAddress(address)) return CopyLocalFile(address, output);
    InternetHandle session(OpenSession());
    if (!session.get()) return LastInternetError();
    InternetHandle url(InternetOpenUrlA(session.get(), address.c_str(), nullptr, 0,
                                        INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY, kContext));
    if (!url.get()) return LastInternetError();
    return StoreContent(url.get(), output);
}

// A GET of `object` on `server`, always port 80, with the credentials handed to
// the connection and sent as a Basic "Authorization" header.
class AuthenticatedRequest {
public:
    bool Send(const std::string& server, const std::string& user, const std::string& password,
              const std::string& object, std::string* error) {
        session_.reset(OpenSession());
        if (!session_.get()) return Fail(error);
        connection_.reset(InternetConnectA(session_.get(), server.c_str(), INTERNET_DEFAULT_HTTP_PORT,
                                           user.c_str(), password.c_str(), INTERNET_SERVICE_HTTP, 0,
                                           kContext));
        if (!connection_.get()) return Fail(error);
        request_.reset(HttpOpenRequestA(connection_.get(), "GET", object.c_str(), "HTTP/1.0", nullptr,
                                        nullptr, INTERNET_FLAG_EXISTING_CONNECT, kContext));
        if (!request_.get()) return Fail(error);
        const std::string header = http::BuildBasicAuthorization(user, password);
        if (!HttpAddRequestHeadersA(request_.get(), header.c_str(), static_cast<DWORD>(header.size()),
                                    HTTP_ADDREQ_FLAG_ADD_IF_NEW))
            return Fail(error);
        if (!HttpSendRequestA(request_.get(), nullptr, 0, nullptr, 0)) return Fail(error);
        return true;
    }
    HINTERNET request() const { return request_.get(); }

private:
    static bool Fail(std::string* error) {
        *error = LastInternetError();
        return false;
    }
    // Declared in this order so that the request closes first and the session last.
    InternetHandle session_;
    InternetHandle connection_;
    InternetHandle request_;
};

std::string AuthenticatedDownload(const std::string& server, const std::string& output,
                                  const std::string& user, const std::string& password,
                                  const std::string& object) {
    AuthenticatedRequest request;
    std::string error;
    if (!request.Send(server, user, password, object, &error)) return error;
    return StoreContent(request.request(), output);
}

bool ReadPlain(const std::string& address, std::string* content, std::string* error) {
    InternetHandle session(OpenSession());
    if (!session.get()) {
        *error = LastInternetError();
        return false;
    }
    InternetHandle url(InternetOpenUrlA(
        session.get(), address.c_str(), nullptr, 0,
        INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_BINARY, kContext));
    if (!url.get()) {
        *error = LastInternetError();
        return false;
    }
    return ReadContent(url.get(), content, error);
}

// The content of a local file, or "<<ERROR : 2>>" when it cannot be opened or read.
std::string ReadLocalFile(const std::string& path) {
    fmx::ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid()) return kNotFound;
    LARGE_INTEGER size;
    // The host's result handle holds at most 2 GB.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFE) return kNotFound;
    std::string bytes;
    try {
        bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::exception&) {  // no memory for it in this process
        return kNotFound;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), &bytes[done], static_cast<DWORD>(bytes.size() - done), &read, nullptr))
            return kNotFound;
        if (read == 0) break;  // the file became shorter since its size was taken
        done += read;
    }
    bytes.resize(done);
    return fmx::ToHost(std::move(bytes));
}

// The form post's answer, stored byte for byte: "<<OK>>" or the error description.
std::string StoreBytes(const std::string& output, const std::string& bytes) {
    OutputFile file(output);
    std::string error;
    if (!file.Create(&error) || !file.Write(bytes.data(), bytes.size(), &error) || !file.Close(&error))
        return error;
    return kOk;
}

}  // namespace

void GetFunction(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string address = fmx::Parameter(argument, 1, kMaxParameter);
    const std::string output = fmx::Parameter(argument, 2, kMaxParameter);
    const std::string user = fmx::Parameter(argument, 3, kMaxParameter);
    const std::string password = fmx::Parameter(argument, 4, kMaxParameter);
    const std::string object = fmx::Parameter(argument, 5, kMaxParameter);
    WinsockCheck winsock;
    if (!winsock.ok()) return;
    std::string text = !user.empty() && !password.empty()
                           ? AuthenticatedDownload(address, output, user, password, object)
                           : PlainDownload(address, output);
    fmx::WriteResult(result, fmx::ToHost(std::move(text)));
}

void ReadFileFunction(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1, kMaxFilePath);
    const std::string text = ReadLocalFile(path);
    if (!text.empty()) fmx::WriteResult(result, text);
}

void ReadUrlFunction(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string address = fmx::Parameter(argument, 1, kMaxParameter);
    const std::string user = fmx::Parameter(argument, 2, kMaxParameter);
    const std::string password = fmx::Parameter(argument, 3, kMaxParameter);
    WinsockCheck winsock;
    if (!winsock.ok()) return;
    std::string content;
    std::string error;
    bool read = false;
    if (!user.empty() && !password.empty()) {
        AuthenticatedRequest request;
        read = request.Send(address, user, password, std::string(), &error) &&
               ReadContent(request.request(), &content, &error);
    } else {
        read = ReadPlain(address, &content, &error);
    }
    if (!read) content = std::move(error);
    fmx::WriteResult(result, fmx::ToHost(std::move(content)));
}

void FormPostFunction(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string address = fmx::Parameter(argument, 1, kMaxParameter);
    const std::string form = fmx::Parameter(argument, 2, kMaxParameter);
    const std::string output = fmx::Parameter(argument, 3, kMaxParameter);
    WinsockCheck winsock;
    if (!winsock.ok()) return;
    std::string response = form;
    const bool retrieved = http::RetrieveByAddress(true, address, &response);
    std::string text;
    if (output.size() < 2)
        text = "<<NO OUTPUT FILE>>";
    else if (!retrieved)
        text = "Retrieve Failed";  // the box has said so; no output file is made
    else
        text = StoreBytes(output, response);
    fmx::WriteResult(result, text);
}

}  // namespace urlfn
