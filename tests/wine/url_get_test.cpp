// KQURL-Get, KQURL-ReadUrl and KQURL-Read_File through the export, against
// loopback servers only.
#include <windows.h>
#include <shlobj.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http_server.h"
#include "plugin_test.h"

namespace {

using kqtest::HttpResponse;
using kqtest::HttpTestServer;

// The plug-in's descriptions of WinINet errors: the platform's text (here Wine's)
// ended by CR LF, the LF dropped on the way to the host.
const char kCannotConnect[] = "The attempt to connect to the server failed.\r";
const char kUnrecognizedScheme[] = "The URL scheme could not be recognized or is not supported.\r";
const char kNameNotResolved[] = "The server name could not be resolved.\r";
const char kInvalidUrl[] = "The URL is invalid.\r";

// Every byte value, with CR LF and zero bytes among them.
std::string AllBytes() {
    std::string bytes;
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes + "\r\n\0end";
}

// Whether any file under the folder (the Internet cache) holds the marker.
bool AnyFileHolds(const std::string& folder, const std::string& marker) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        found = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    ? AnyFileHolds(path, marker)
                    : kqtest::ReadFileBytes(path).find(marker) != std::string::npos;
    } while (!found && FindNextFileA(find, &entry));
    FindClose(find);
    return found;
}

std::string InternetCacheFolder() {
    char path[MAX_PATH] = "";
    return SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_INTERNET_CACHE, nullptr, 0, path)) ? path : "";
}

// Content no earlier run has downloaded.
std::string UniqueContent(const char* what) {
    return std::string("private ") + what + " " + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount()) + "\r\n";
}

// Every test has a loopback server of its own on a free port.
class UrlFunctions : public kqtest::UrlFixture {
protected:
    void SetUp() override {
        kqtest::UrlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server_.listening());
    }

    HttpTestServer server_;
};

TEST_F(UrlFunctions, GetStoresTheContentByteForByte) {
    const std::string content = AllBytes();
    server_.Reply(HttpResponse(content));
    const std::string output = folder_ + "\\page.bin";
    ASSERT_TRUE(kqtest::WriteFileBytes(output, std::string(10000, 'o')));  // replaced, not appended to
    EXPECT_EQ("<<OK>>", Call("Get", server_.Url("/doc/page.bin?x=1") + "|" + output));
    EXPECT_TRUE(kqtest::ReadFileBytes(output) == content);
    const std::string request = server_.OnlyRequest();
    EXPECT_EQ(0u, request.find("GET /doc/page.bin?x=1 HTTP/1.")) << request;
    // The session's agent is the plug-in's module name.
    EXPECT_NE(std::string::npos, request.find("\r\nUser-Agent: KQ_URL\r\n")) << request;
}

TEST_F(UrlFunctions, GetWithOnlyUserOrPasswordIsAPlainDownload) {
    server_.Reply(HttpResponse("plain"));
    const std::string output = folder_ + "\\plain.txt";
    EXPECT_EQ("<<OK>>", Call("Get", server_.Url("/a") + "|" + output + "|user||/ignored"));
    EXPECT_EQ("<<OK>>", Call("Get", server_.Url("/b") + "|" + output + "||secret|/ignored"));
    const auto requests = server_.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[0].bytes.find("GET /a HTTP/1."));
    EXPECT_EQ(0u, requests[1].bytes.find("GET /b HTTP/1."));
    for (const auto& request : requests) EXPECT_EQ(std::string::npos, request.bytes.find("Authorization"));
    EXPECT_EQ("plain", kqtest::ReadFileBytes(output));
}

TEST_F(UrlFunctions, GetIntoAMissingFolderNamesThePathAndLeavesNoFile) {
    server_.Reply(HttpResponse("content"));
    const std::string output = folder_ + "\\no such folder\\page.txt";
    EXPECT_EQ(output + " contains an invalid path.", Call("Get", server_.Url() + "|" + output));
    EXPECT_FALSE(kqtest::Exists(output));
}

TEST_F(UrlFunctions, GetOutputFileErrorsAreDescribed) {
    server_.Reply(HttpResponse("content"));
    // A path of 260 characters or more; the description is cut at 253.
    const std::string longPath = folder_ + "\\" + std::string(300, 'n') + ".txt";
    EXPECT_EQ((longPath + " contains an invalid path.").substr(0, 253),
              Call("Get", server_.Url() + "|" + longPath));
    EXPECT_EQ("an unnamed file contains an invalid path.", Call("Get", server_.Url() + "|"));
    // A folder where the file should be.
    EXPECT_EQ("Access to " + folder_ + " was denied.", Call("Get", server_.Url() + "|" + folder_));
}

TEST_F(UrlFunctions, GetOfAnUnreachableAddressCreatesNoFile) {
    const std::string output = folder_ + "\\never.txt";
    const std::string address = "http://127.0.0.1:" + std::to_string(kqtest::UnusedPort()) + "/";
    const std::string result = Call("Get", address + "|" + output);
    EXPECT_EQ(kCannotConnect, result);
    EXPECT_NE("", result);
    EXPECT_FALSE(kqtest::Exists(output));
}

TEST_F(UrlFunctions, GetOfAFileAddressCopiesTheLocalFile) {
    const std::string source = folder_ + "\\source.bin";
    ASSERT_TRUE(kqtest::WriteFileBytes(source, AllBytes()));
    const std::string output = folder_ + "\\copy.bin";
    EXPECT_EQ("<<OK>>", Call("Get", "file:///" + source + "|" + output));
    EXPECT_TRUE(kqtest::ReadFileBytes(output) == AllBytes());
    const std::string missing = folder_ + "\\missing.bin";
    EXPECT_EQ(missing + " was not found.", Call("Get", "FILE:///" + missing + "|" + output));
}

// A download goes to its output file or the result only: no copy of it stays in the
// user's Internet cache.
TEST_F(UrlFunctions, DownloadsLeaveNoCopyInTheInternetCache) {
    const std::string cache = InternetCacheFolder();
    ASSERT_NE("", cache);
    const std::string got = UniqueContent("download");
    server_.Reply(HttpResponse(got));
    const std::string output = folder_ + "\\cached.txt";
    EXPECT_EQ("<<OK>>", Call("Get", server_.Url("/cached.txt") + "|" + output));
    EXPECT_EQ(got, kqtest::ReadFileBytes(output));
    const std::string read = UniqueContent("page");
    server_.Reply(HttpResponse(read));
    EXPECT_EQ(read.substr(0, read.size() - 1), Call("ReadUrl", server_.Url("/cached.html")));
    EXPECT_FALSE(AnyFileHolds(cache, got.substr(0, got.size() - 2))) << cache;
    EXPECT_FALSE(AnyFileHolds(cache, read.substr(0, read.size() - 2))) << cache;
}

TEST_F(UrlFunctions, ReadUrlDropsTheRestOfEachPieceAfterAZeroByte) {
    // Pieces of 512 bytes: the zero byte cuts only its own piece.
    const std::string first = std::string(100, 'a') + '\0' + std::string(411, 'b');
    const std::string second(512, 'c');
    const std::string third = std::string(10, 'd') + '\0' + "eee";
    server_.Reply(HttpResponse(first + second + third));
    EXPECT_EQ(std::string(100, 'a') + second + std::string(10, 'd'), Call("ReadUrl", server_.Url()));
}

TEST_F(UrlFunctions, ReadUrlReturnsLongContentWholeInHostCharacters) {
    std::string content;
    for (int i = 0; content.size() < 200000; ++i) content += "line " + std::to_string(i) + " \xE4\r\n";
    std::string expected;
    for (char c : content)
        if (c == '\xE4')
            expected += '\x8A';  // ANSI E4 is Mac Roman 8A
        else if (c != '\n')
            expected += c;  // LF dropped, CR kept
    server_.Reply(HttpResponse(content));
    const std::string result = Call("ReadUrl", server_.Url("/long"));
    EXPECT_EQ(expected.size(), result.size());
    EXPECT_TRUE(expected == result);
}

TEST_F(UrlFunctions, ReadUrlReturnsErrorPagesAndErrorTexts) {
    server_.Reply(HttpResponse("not here", "404 Not Found"));
    EXPECT_EQ("not here", Call("ReadUrl", server_.Url("/gone")));
    server_.Reply(HttpResponse(""));
    EXPECT_EQ("", Call("ReadUrl", server_.Url("/empty")));
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(kqtest::UnusedPort()) + "/";
    EXPECT_EQ(kCannotConnect, Call("ReadUrl", unreachable));
    EXPECT_EQ(kUnrecognizedScheme, Call("ReadUrl", "gopher2://x/"));
}

// The authenticated calls always use port 80 and take a bare host name. The tests
// run as root (as on CI), which may bind it; without that right they skip, and a
// port taken by another program fails them, since they would prove nothing.
class Authenticated : public UrlFunctions {
protected:
    void SetUp() override {
        UrlFunctions::SetUp();
        if (HasFatalFailure()) return;
        port80_.reset(new HttpTestServer(80));
        if (port80_->listening()) return;
        if (port80_->error() == WSAEACCES)
            GTEST_SKIP() << "binding 127.0.0.1:80 needs root: the authenticated calls always use port 80; "
                            "run the tests as root, as on CI";
        FAIL() << "127.0.0.1:80 cannot be bound (Windows Sockets error " << port80_->error()
               << (port80_->error() == WSAEADDRINUSE ? ", the port is taken by another program" : "")
               << "): the authenticated calls always use port 80";
    }
    std::unique_ptr<HttpTestServer> port80_;
};

// "user:pa:ss" with ANSI E4 for host byte 8A.
const char kCredentials[] = "user|pa:ss\x8A";
const char kAuthorization[] = "\r\nAuthorization: Basic dXNlcjpwYTpzc+Q=\r\n";

TEST_F(Authenticated, GetSendsTheBasicHeaderAndStoresEvenAnErrorPage) {
    port80_->Reply(HttpResponse("login refused", "401 Unauthorized"));
    const std::string output = folder_ + "\\secret.txt";
    EXPECT_EQ("<<OK>>", Call("Get", "127.0.0.1|" + output + "|" + kCredentials + "|/dir/secret.txt?v=2"));
    EXPECT_EQ("login refused", kqtest::ReadFileBytes(output));
    const std::string request = port80_->OnlyRequest();
    EXPECT_EQ(0u, request.find("GET /dir/secret.txt?v=2 HTTP/1.0\r\n")) << request;
    const size_t header = request.find(kAuthorization);
    EXPECT_NE(std::string::npos, header) << request;
    EXPECT_EQ(std::string::npos, request.find("Authorization", header + 20)) << request;
}

TEST_F(Authenticated, ReadUrlSendsTheBasicHeader) {
    port80_->Reply(HttpResponse("members only"));
    EXPECT_EQ("members only", Call("ReadUrl", std::string("localhost|") + kCredentials));
    const std::string request = port80_->OnlyRequest();
    EXPECT_EQ(0u, request.find("GET / HTTP/1.0\r\n")) << request;
    EXPECT_NE(std::string::npos, request.find(kAuthorization)) << request;
}

TEST_F(Authenticated, DocumentsLeaveNoCopyInTheInternetCache) {
    const std::string cache = InternetCacheFolder();
    ASSERT_NE("", cache);
    const std::string got = UniqueContent("document");
    port80_->Reply(HttpResponse(got));
    const std::string output = folder_ + "\\secret.txt";
    EXPECT_EQ("<<OK>>", Call("Get", "127.0.0.1|" + output + "|" + kCredentials + "|/secret.txt"));
    EXPECT_EQ(got, kqtest::ReadFileBytes(output));
    const std::string read = UniqueContent("page");
    port80_->Reply(HttpResponse(read));
    EXPECT_EQ(read.substr(0, read.size() - 1), Call("ReadUrl", std::string("localhost|") + kCredentials));
    EXPECT_FALSE(AnyFileHolds(cache, got.substr(0, got.size() - 2))) << cache;
    EXPECT_FALSE(AnyFileHolds(cache, read.substr(0, read.size() - 2))) << cache;
}

TEST_F(Authenticated, AWholeAddressInPlaceOfTheHostFails) {
    port80_->Reply(HttpResponse("never"));
    const std::string output = folder_ + "\\never.txt";
    const std::string result =
        Call("Get", "http://127.0.0.1/|" + output + "|" + kCredentials + "|/x");
    EXPECT_EQ(kNameNotResolved, result);
    EXPECT_FALSE(kqtest::Exists(output));
    EXPECT_EQ(kNameNotResolved,
              Call("ReadUrl", std::string("http://127.0.0.1/|") + kCredentials));
    EXPECT_TRUE(port80_->Requests().empty());
}

// A CR or LF in the document path or the credentials would become a request line
// of its own: refused before anything is sent.
TEST_F(Authenticated, ControlBytesNeverReachTheRequest) {
    port80_->Reply(HttpResponse("never"));
    const std::string output = folder_ + "\\never.txt";
    const std::string invalid = kInvalidUrl;
    EXPECT_EQ(invalid, Call("Get", "127.0.0.1|" + output + "|" + kCredentials + "|/p HTTP/1.0\r\nX-Obj: 1"));
    EXPECT_EQ(invalid, Call("Get", "127.0.0.1|" + output + "|us\r\ner|pw|/p"));
    EXPECT_EQ(invalid, Call("ReadUrl", "127.0.0.1|user|p\nw"));
    EXPECT_FALSE(kqtest::Exists(output));
    EXPECT_TRUE(port80_->Requests().empty());
}

// A redirect on the same server is followed with the credentials; one to another
// server is not (the credentials would go with it).
TEST_F(Authenticated, RedirectsStayOnTheServer) {
    port80_->Reply("HTTP/1.0 302 Found\r\nLocation: /moved?x=1\r\nContent-Length: 0\r\n\r\n");
    const std::string output = folder_ + "\\moved.txt";
    const std::string failed = Call("Get", "127.0.0.1|" + output + "|" + kCredentials + "|/start");
    // Every request went to /start, then /moved?x=1 again and again: ten redirects at most.
    const auto requests = port80_->Requests();
    ASSERT_EQ(11u, requests.size());
    EXPECT_EQ(0u, requests[1].bytes.find("GET /moved?x=1 HTTP/1.0\r\n")) << requests[1].bytes;
    EXPECT_NE(std::string::npos, requests[1].bytes.find(kAuthorization));
    EXPECT_NE("<<OK>>", failed);
    EXPECT_FALSE(kqtest::Exists(output));

    port80_->Reply("HTTP/1.0 302 Found\r\nLocation: " + server_.Url("/x") + "\r\n\r\n");
    EXPECT_NE("<<OK>>", Call("Get", "127.0.0.1|" + output + "|" + kCredentials + "|/start"));
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_FALSE(kqtest::Exists(output));
}

TEST_F(UrlFunctions, ReadFileReturnsTheContentInHostCharacters) {
    const struct {
        const char* name;
        std::string content;
        std::string result;  // the sentinel: nothing written
    } rows[] = {
        {"text", "a\xE4\r\nb", "a\x8A\rb"},
        {"empty file", "", host::kUnwrittenSentinel},
        {"zero byte ends it", std::string("ab\0cd", 5), "ab"},
        {"zero byte first", std::string("\0cd", 3), host::kUnwrittenSentinel},
        {"large", std::string(300000, 'x'), std::string(300000, 'x')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder_ + "\\read.txt";
        ASSERT_TRUE(kqtest::WriteFileBytes(path, row.content));
        const host::CallOutcome outcome = Outcome("Read_File", path);
        EXPECT_TRUE(outcome.result == row.result);
    }
    EXPECT_EQ("<<ERROR : 2>>", Call("Read_File", folder_ + "\\missing.txt"));
    EXPECT_EQ("<<ERROR : 2>>", Call("Read_File", folder_));
    EXPECT_EQ("<<ERROR : 2>>", Call("Read_File", ""));
}

// A file that opens but whose content cannot be read into a result: larger than
// the host's result can hold (a sparse file, so it takes no disk space).
TEST_F(UrlFunctions, ReadFileThatCannotBeReadAfterOpening) {
    const std::string path = folder_ + "\\huge.bin";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LARGE_INTEGER size;
    size.QuadPart = 3LL << 30;
    const bool sized = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    ASSERT_TRUE(sized);
    const host::CallOutcome outcome = Outcome("Read_File", path);
    EXPECT_EQ("<<ERROR : 2>>", outcome.result);
    DeleteFileA(path.c_str());
}

}  // namespace
