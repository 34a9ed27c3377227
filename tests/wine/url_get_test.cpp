// KQURL-Get, KQURL-ReadUrl and KQURL-Read_File through the export, against
// loopback servers only.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <string>

#include "http_server.h"
#include "plugin_test.h"

namespace {

using kqtest::CallByName;
using kqtest::HttpResponse;
using kqtest::HttpTestServer;

// What the plug-in returns for a WinINet error: the platform's text, LF dropped on
// the way to the host, cut to 253 characters.
std::string InternetErrorText(DWORD error) {
    char* message = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleA("wininet.dll"), error, 0, reinterpret_cast<LPSTR>(&message), 0, nullptr);
    std::string text;
    for (DWORD i = 0; i < length; ++i)
        if (message[i] != '\n') text += message[i];
    if (message) LocalFree(message);
    return text.substr(0, 253);
}

// Every byte value, with CR LF and zero bytes among them.
std::string AllBytes() {
    std::string bytes;
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes + "\r\n\0end";
}

class UrlFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        plugin_ = kqtest::LoadPlugin("KQ_URL.fmx");
        ASSERT_TRUE(plugin_);
        folder_ = kqtest::FreshFolder();
    }
    std::string Call(const std::string& name, const std::string& argument) {
        return CallByName(*plugin_, name, argument).result;
    }

    std::unique_ptr<host::Plugin> plugin_;
    std::string folder_;
};

TEST_F(UrlFunctions, GetStoresTheContentByteForByte) {
    HttpTestServer server;
    ASSERT_TRUE(server.listening());
    const std::string content = AllBytes();
    server.Reply(HttpResponse(content));
    const std::string output = folder_ + "\\page.bin";
    ASSERT_TRUE(kqtest::WriteFileBytes(output, std::string(10000, 'o')));  // replaced, not appended to
    EXPECT_EQ("<<OK>>", Call("KQURL-Get", server.Url("/doc/page.bin?x=1") + "|" + output));
    EXPECT_TRUE(kqtest::ReadFileBytes(output) == content);
    const std::string request = server.OnlyRequest();
    EXPECT_EQ(0u, request.find("GET /doc/page.bin?x=1 HTTP/1.")) << request;
    // The session's agent is the plug-in's module name.
    EXPECT_NE(std::string::npos, request.find("\r\nUser-Agent: KQ_URL\r\n")) << request;
}

TEST_F(UrlFunctions, GetWithOnlyUserOrPasswordIsAPlainDownload) {
    HttpTestServer server;
    ASSERT_TRUE(server.listening());
    server.Reply(HttpResponse("plain"));
    const std::string output = folder_ + "\\plain.txt";
    EXPECT_EQ("<<OK>>", Call("KQURL-Get", server.Url("/a") + "|" + output + "|user||/ignored"));
    EXPECT_EQ("<<OK>>", Call("KQURL-Get", server.Url("/b") + "|" + output + "||secret|/ignored"));
    const auto requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[0].bytes.find("GET /a HTTP/1."));
    EXPECT_EQ(0u, requests[1].bytes.find("GET /b HTTP/1."));
    for (const auto& request : requests) EXPECT_EQ(std::string::npos, request.bytes.find("Authorization"));
    EXPECT_EQ("plain", kqtest::ReadFileBytes(output));
}

TEST_F(UrlFunctions, GetIntoAMissingFolderNamesThePathAndLeavesNoFile) {
    HttpTestServer server;
    ASSERT_TRUE(server.listening());
    server.Reply(HttpResponse("content"));
    const std::string output = folder_ + "\\no such folder\\page.txt";
    EXPECT_EQ(output + " contains an invalid path.", Call("KQURL-Get", server.Url() + "|" + output));
    EXPECT_FALSE(kqtest::Exists(output));
}

TEST_F(UrlFunctions, GetOutputFileErrorsAreDescribed) {
    HttpTestServer server;
    ASSERT_TRUE(server.listening());
    server.Reply(HttpResponse("content"));
    // A path of 260 characters or more; the description is cut at 253.
    const std::string longPath = folder_ + "\\" + std::string(300, 'n') + ".txt";
    EXPECT_EQ((longPath + " contains an invalid path.").substr(0, 253),
              Call("KQURL-Get", server.Url() + "|" + longPath));
    EXPECT_EQ("an unnamed file contains an invalid path.", Call("KQURL-Get", server.Url() + "|"));
    // A folder where the file should be.
    EXPECT_EQ("Access to " + folder_ + " was denied.", Call("KQURL-Get", server.Url() + "|" + folder_));
}

TEST_F(UrlFunctions, GetOfAnUnreachableAddressCreatesNoFile) {
    const std::string output = folder_ + "\\never.txt";
    const std::string address = "http://127.0.0.1:" + std::to_string(kqtest::UnusedPort()) + "/";
    const std::string result = Call("KQURL-Get", address + "|" + output);
    EXPECT_EQ(InternetErrorText(ERROR_INTERNET_CANNOT_CONNECT), result);
    EXPECT_NE("", result);
    EXPECT_FALSE(kqtest::Exists(output));
}

TEST_F(UrlFunctions, GetOfAFileAddressCopiesTheLocalFile) {
    const std::string source = folder_ + "\\source.bin";
    ASSERT_TRUE(kqtest::WriteFileBytes(source, AllBytes()));
    const std::string output = folder_ + "\\copy.bin";
    EXPECT_EQ("<<OK>>", Call("KQURL-Get", "file:///" + source + "|" + output));
    EXPECT_TRUE(kqtest::ReadFileBytes(output) == AllBytes());
    const std::string missing = folder_ + "\\missing.bin";
    EXPECT_EQ(missing + " was not found.", Call("KQURL-Get", "FILE:///" + missing + "|" + output));
}

TEST_F(UrlFunctions, ReadUrlDropsTheRestOfEachPieceAfterAZeroByte) {
    HttpTestServer server;
    ASSERT_TRUE(server.listening());
    // Pieces of 512 bytes: the zero byte cuts only its own piece.
    const std::string first = std::string(100, 'a') + '\0' + std::string(411, 'b');
    const std::string second(512, 'c');
    const std::string third = std::string(10, 'd') + '\0' + "eee";
    server.Reply(HttpResponse(first + second + third));
    EXPECT_EQ(std::string(100, 'a') + second + std::string(10, 'd'), Call("KQURL-ReadUrl", server.Url()));
}

TEST_F(UrlFunctions, ReadUrlReturnsLongContentWholeInHostCharacters) {
    HttpTestServer server;
    ASSERT_TRUE(server.listening());
    std::string content;
    for (int i = 0; content.size() < 200000; ++i) content += "line " + std::to_string(i) + " \xE4\r\n";
    std::string expected;
    for (char c : content)
        if (c == '\xE4')
            expected += '\x8A';  // ANSI E4 is Mac Roman 8A
        else if (c != '\n')
            expected += c;  // LF dropped, CR kept
    server.Reply(HttpResponse(content));
    const std::string result = Call("KQURL-ReadUrl", server.Url("/long"));
    EXPECT_EQ(expected.size(), result.size());
    EXPECT_TRUE(expected == result);
}

TEST_F(UrlFunctions, ReadUrlReturnsErrorPagesAndErrorTexts) {
    HttpTestServer server;
    ASSERT_TRUE(server.listening());
    server.Reply(HttpResponse("not here", "404 Not Found"));
    EXPECT_EQ("not here", Call("KQURL-ReadUrl", server.Url("/gone")));
    server.Reply(HttpResponse(""));
    EXPECT_EQ("", Call("KQURL-ReadUrl", server.Url("/empty")));
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(kqtest::UnusedPort()) + "/";
    EXPECT_EQ(InternetErrorText(ERROR_INTERNET_CANNOT_CONNECT), Call("KQURL-ReadUrl", unreachable));
    EXPECT_EQ(InternetErrorText(ERROR_INTERNET_UNRECOGNIZED_SCHEME), Call("KQURL-ReadUrl", "gopher2://x/"));
}

// The authenticated calls always use port 80 and take a bare host name.
class Authenticated : public UrlFunctions {
protected:
    void SetUp() override {
        UrlFunctions::SetUp();
        server_.reset(new HttpTestServer(80));
        if (!server_->listening())
            GTEST_SKIP() << "127.0.0.1:80 is taken; the authenticated calls always use port 80";
    }
    std::unique_ptr<HttpTestServer> server_;
};

// "user:pa:ss" with ANSI E4 for host byte 8A.
const char kCredentials[] = "user|pa:ss\x8A";
const char kAuthorization[] = "\r\nAuthorization: Basic dXNlcjpwYTpzc+Q=\r\n";

TEST_F(Authenticated, GetSendsTheBasicHeaderAndStoresEvenAnErrorPage) {
    server_->Reply(HttpResponse("login refused", "401 Unauthorized"));
    const std::string output = folder_ + "\\secret.txt";
    EXPECT_EQ("<<OK>>", Call("KQURL-Get", "127.0.0.1|" + output + "|" + kCredentials + "|/dir/secret.txt?v=2"));
    EXPECT_EQ("login refused", kqtest::ReadFileBytes(output));
    const std::string request = server_->OnlyRequest();
    EXPECT_EQ(0u, request.find("GET /dir/secret.txt?v=2 HTTP/1.0\r\n")) << request;
    const size_t header = request.find(kAuthorization);
    EXPECT_NE(std::string::npos, header) << request;
    EXPECT_EQ(std::string::npos, request.find("Authorization", header + 20)) << request;
}

TEST_F(Authenticated, ReadUrlSendsTheBasicHeader) {
    server_->Reply(HttpResponse("members only"));
    EXPECT_EQ("members only", Call("KQURL-ReadUrl", std::string("localhost|") + kCredentials));
    const std::string request = server_->OnlyRequest();
    EXPECT_EQ(0u, request.find("GET / HTTP/1.0\r\n")) << request;
    EXPECT_NE(std::string::npos, request.find(kAuthorization)) << request;
}

TEST_F(Authenticated, AWholeAddressInPlaceOfTheHostFails) {
    server_->Reply(HttpResponse("never"));
    const std::string output = folder_ + "\\never.txt";
    const std::string result =
        Call("KQURL-Get", "http://127.0.0.1/|" + output + "|" + kCredentials + "|/x");
    EXPECT_EQ(InternetErrorText(ERROR_INTERNET_NAME_NOT_RESOLVED), result);
    EXPECT_FALSE(kqtest::Exists(output));
    EXPECT_EQ(InternetErrorText(ERROR_INTERNET_NAME_NOT_RESOLVED),
              Call("KQURL-ReadUrl", std::string("http://127.0.0.1/|") + kCredentials));
    EXPECT_TRUE(server_->Requests().empty());
}

// A CR or LF in the document path or the credentials would become a request line
// of its own: refused before anything is sent.
TEST_F(Authenticated, ControlBytesNeverReachTheRequest) {
    server_->Reply(HttpResponse("never"));
    const std::string output = folder_ + "\\never.txt";
    const std::string invalid = InternetErrorText(ERROR_INTERNET_INVALID_URL);
    EXPECT_EQ(invalid, Call("KQURL-Get", "127.0.0.1|" + output + "|" + kCredentials + "|/p HTTP/1.0\r\nX-Obj: 1"));
    EXPECT_EQ(invalid, Call("KQURL-Get", "127.0.0.1|" + output + "|us\r\ner|pw|/p"));
    EXPECT_EQ(invalid, Call("KQURL-ReadUrl", "127.0.0.1|user|p\nw"));
    EXPECT_FALSE(kqtest::Exists(output));
    EXPECT_TRUE(server_->Requests().empty());
}

// A redirect on the same server is followed with the credentials; one to another
// server is not (the credentials would go with it).
TEST_F(Authenticated, RedirectsStayOnTheServer) {
    server_->Reply("HTTP/1.0 302 Found\r\nLocation: /moved?x=1\r\nContent-Length: 0\r\n\r\n");
    const std::string output = folder_ + "\\moved.txt";
    const std::string failed = Call("KQURL-Get", "127.0.0.1|" + output + "|" + kCredentials + "|/start");
    // Every request went to /start, then /moved?x=1 again and again: ten redirects at most.
    const auto requests = server_->Requests();
    ASSERT_EQ(11u, requests.size());
    EXPECT_EQ(0u, requests[1].bytes.find("GET /moved?x=1 HTTP/1.0\r\n")) << requests[1].bytes;
    EXPECT_NE(std::string::npos, requests[1].bytes.find(kAuthorization));
    EXPECT_NE("<<OK>>", failed);
    EXPECT_FALSE(kqtest::Exists(output));

    HttpTestServer elsewhere;
    ASSERT_TRUE(elsewhere.listening());
    server_->Reply("HTTP/1.0 302 Found\r\nLocation: " + elsewhere.Url("/x") + "\r\n\r\n");
    EXPECT_NE("<<OK>>", Call("KQURL-Get", "127.0.0.1|" + output + "|" + kCredentials + "|/start"));
    EXPECT_TRUE(elsewhere.Requests().empty());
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
        const host::CallOutcome outcome = CallByName(*plugin_, "KQURL-Read_File", path);
        EXPECT_TRUE(outcome.result == row.result);
    }
    EXPECT_EQ("<<ERROR : 2>>", Call("KQURL-Read_File", folder_ + "\\missing.txt"));
    EXPECT_EQ("<<ERROR : 2>>", Call("KQURL-Read_File", folder_));
    EXPECT_EQ("<<ERROR : 2>>", Call("KQURL-Read_File", ""));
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
    const host::CallOutcome outcome = CallByName(*plugin_, "KQURL-Read_File", path);
    EXPECT_EQ("<<ERROR : 2>>", outcome.result);
    DeleteFileA(path.c_str());
}

}  // namespace
