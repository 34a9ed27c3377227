#include <windows.h>
#include <shlwapi.h>
#include <wininet.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "address_check.h"
#include "content_text.h"
#include "error_text.h"
#include "host_io.h"
#include "http_exchange.h"
#include "internet.h"
#include "network_limits.h"
#include "replacing_output.h"
#include "result_tokens.h"
#include "retrieval.h"
#include "scoped_win.h"
#include "url_functions.h"
#include "winsock_check.h"

namespace kqurl {

namespace {

const uint32_t kMaxParameter = 2000;
const uint32_t kMaxFilePath = 255;

// Copies everything readable from the retrieval into the output file: "<<OK>>" or
// the error description. The address was opened before, so an address that cannot
// be reached never creates the file; the content goes to a temporary file that
// takes the output file's place only when the whole content arrived.
std::string StoreContent(Retrieval* from, const std::string& output) {
    ReplacingOutput file(output);
    std::string error;
    if (!file.Create(&error)) return error;
    const bool read = from->ReadAll(
        [&file](const char* bytes, size_t size, std::string* failure) { return file.Write(bytes, size, failure); },
        &error);
    if (!read || !file.Close(&error)) return error;
    return fmx::kOk;
}

// The content as text: each 512-byte piece only up to its first zero byte. Content
// that cannot be held gives the description of the memory shortage.
bool ReadContent(Retrieval* from, std::string* content, std::string* error) {
    const size_t limit = ContentLimit();
    if (from->AnnouncedAbove(limit)) {
        *error = Describe(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    ContentText text;
    const uint64_t announced = from->Announced();
    text.Reserve(static_cast<size_t>(announced < limit ? announced : limit));
    uint64_t total = 0;
    const bool read = from->ReadAll(
        [&](const char* bytes, size_t size, std::string* failure) {
            total += size;
            if (total > limit) {
                *failure = Describe(ERROR_NOT_ENOUGH_MEMORY);
                return false;
            }
            text.Append(bytes, size);
            return true;
        },
        error);
    if (!read) return false;
    content->swap(text.text());
    return true;
}

// A "file:" address is read from the local file it names, byte for byte.
std::string CopyLocalFile(const std::string& address, const std::string& output) {
    std::vector<char> path(address.size() + MAX_PATH, '\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (FAILED(PathCreateFromUrlA(address.c_str(), path.data(), &length, 0)))
        return FileErrorDescription(FileCause::kBadPath, address);
    const std::string source(path.data());
    fmx::ScopedHandle from(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!from.valid())
        return FileErrorDescription(CauseOfWindowsError(GetLastError()), source);
    ReplacingOutput file(output);
    std::string error;
    if (!file.Create(&error)) return error;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(from.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return FileErrorDescription(CauseOfWindowsError(GetLastError()), source);
        if (read == 0) break;
        if (!file.Write(buffer.data(), read, &error)) return error;
    }
    if (!file.Close(&error)) return error;
    return fmx::kOk;
}

std::string PlainDownload(const std::string& address, const std::string& output) {
    if (SchemeOf(address) == Scheme::kFile && CheckAddress(address) == 0) return CopyLocalFile(address, output);
    Retrieval retrieval;
    std::string error;
    // As ReadUrl: nothing goes to the Internet cache (a second copy of every
    // download, private documents included, left in the user's profile).
    if (!retrieval.OpenAddress(address,
                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_BINARY,
                               &error))
        return error;
    return StoreContent(&retrieval, output);
}

std::string AuthenticatedDownload(const std::string& server, const std::string& output,
                                  const std::string& user, const std::string& password,
                                  const std::string& object) {
    Retrieval retrieval;
    std::string error;
    if (!retrieval.OpenAuthenticated(server, user, password, object, &error)) return error;
    return StoreContent(&retrieval, output);
}

// The content at the address, or the error description.
std::string ReadAddress(const std::string& address, const std::string& user, const std::string& password) {
    Retrieval retrieval;
    std::string content;
    std::string error;
    const bool opened =
        !user.empty() && !password.empty()
            ? retrieval.OpenAuthenticated(address, user, password, std::string(), &error)
            : retrieval.OpenAddress(
                  address, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_BINARY,
                  &error);
    if (!opened || !ReadContent(&retrieval, &content, &error)) return error;
    return content;
}

// The bytes of a local file; false when it cannot be opened or read whole.
bool ReadLocalFile(const std::string& path, std::unique_ptr<char[]>* bytes, uint32_t* size) {
    fmx::ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid()) return false;
    LARGE_INTEGER length;
    // The host's result handle holds at most 2 GB.
    if (!GetFileSizeEx(file.get(), &length) || length.QuadPart > 0x7FFFFFFE) return false;
    // Not zero-filled: every byte kept is read over.
    bytes->reset(new (std::nothrow) char[static_cast<size_t>(length.QuadPart)]);
    if (!*bytes) return false;  // no memory for it in this process
    uint32_t done = 0;
    while (done < length.QuadPart) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), bytes->get() + done, static_cast<DWORD>(length.QuadPart - done), &read, nullptr))
            return false;
        if (read == 0) break;  // the file became shorter since its size was taken
        done += read;
    }
    *size = done;
    return true;
}

// The form post's answer, stored byte for byte: "<<OK>>" or the error description.
// Handed over in blocks, so that no second copy of a large answer is made.
std::string StoreBytes(const std::string& output, const std::string& bytes) {
    ReplacingOutput file(output);
    std::string error;
    if (!file.Create(&error)) return error;
    const size_t block = 1 << 16;
    for (size_t done = 0; done < bytes.size(); done += block)
        if (!file.Write(bytes.data() + done, bytes.size() - done < block ? bytes.size() - done : block, &error))
            return error;
    return file.Close(&error) ? fmx::kOk : error;
}

}  // namespace

void GetFunction(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string address = fmx::Parameter(argument, 1, kMaxParameter);
    const std::string output = fmx::Parameter(argument, 2, kMaxParameter);
    const std::string user = fmx::Parameter(argument, 3, kMaxParameter);
    const std::string password = fmx::Parameter(argument, 4, kMaxParameter);
    const std::string object = fmx::Parameter(argument, 5, kMaxParameter);
    const fmx::WinsockStartup winsock;
    if (!CheckWinsock(winsock)) return;
    std::string text = !user.empty() && !password.empty()
                           ? AuthenticatedDownload(address, output, user, password, object)
                           : PlainDownload(address, output);
    fmx::WriteResult(result, fmx::ToHost(std::move(text)));
}

void ReadFileFunction(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1, kMaxFilePath);
    std::unique_ptr<char[]> bytes;
    uint32_t size = 0;
    if (!ReadLocalFile(path, &bytes, &size))
        fmx::WriteResult(result, fmx::kFileNotFound);
    else  // converted straight into the result; an empty text writes nothing
        fmx::WriteResultAsHostText(result, bytes.get(), size);
}

void ReadUrlFunction(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string address = fmx::Parameter(argument, 1, kMaxParameter);
    const std::string user = fmx::Parameter(argument, 2, kMaxParameter);
    const std::string password = fmx::Parameter(argument, 3, kMaxParameter);
    const fmx::WinsockStartup winsock;
    if (!CheckWinsock(winsock)) return;
    std::string text;
    try {
        text = ReadAddress(address, user, password);
    } catch (const std::bad_alloc&) {  // the content does not fit
        text = Describe(ERROR_NOT_ENOUGH_MEMORY);
    }
    // Converted straight into the result; an empty text still empties it.
    if (fmx::WriteResultAsHostText(result, text.data(), static_cast<uint32_t>(text.size())) == 0)
        fmx::WriteResult(result, std::string());
}

void FormPostFunction(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string address = fmx::Parameter(argument, 1, kMaxParameter);
    const std::string form = fmx::Parameter(argument, 2, kMaxParameter);
    const std::string output = fmx::Parameter(argument, 3, kMaxParameter);
    const fmx::WinsockStartup winsock;
    if (!CheckWinsock(winsock)) return;
    std::string response = form;
    const Exchange exchanged = RetrieveByAddress(true, address, &response);
    std::string text;
    if (output.size() < 2)
        text = fmx::kNoOutputFile;
    else if (exchanged == Exchange::kNoMemory)
        text = Describe(ERROR_NOT_ENOUGH_MEMORY);  // after the box; no output file is made
    else if (exchanged != Exchange::kDone)
        text = "Retrieve Failed";  // the box has said so; no output file is made
    else
        text = StoreBytes(output, response);
    fmx::WriteResult(result, text);
}

}  // namespace kqurl
