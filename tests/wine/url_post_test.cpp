// KQURL-Post (index 5, the form post) through the export, against a loopback server
// that records the exact request bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "http_server.h"
#include "plugin_test.h"

namespace {

using kqtest::HttpResponse;
using kqtest::HttpTestServer;

const char kFixedLines[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-excel, "
    "application/msword, application/vnd.ms-powerpoint, */*\r\n"
    "Accept-Language: en-us\r\n"
    "Accept-Encoding: gzip, deflate\r\n"
    "User-Agent: Mozilla/4.0\r\n";
const char kFormType[] = "Content-Type: application/x-www-form-urlencoded\r\n";

class FormPost : public kqtest::UrlFixture {
protected:
    void SetUp() override {
        kqtest::UrlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server_.listening());
    }
    host::CallOutcome Post(const std::string& address, const std::string& form,
                           const std::string& output) {
        return Outcome("Post", address + "|" + form + "|" + output);
    }

    HttpTestServer server_;
};

TEST_F(FormPost, SendsTheRequestExactly) {
    const std::string port = std::to_string(server_.port());
    const struct {
        std::string address;
        std::string form;  // host bytes
        std::string request;
    } rows[] = {
        // An empty path is sent as "/"; the host without its port, in upper case.
        {"http://127.0.0.1:" + port, "a=1",
         std::string("POST / HTTP/1.0\r\n") + kFixedLines + "Content-Length: 3\r\nHost: 127.0.0.1\r\n" +
             kFormType + "\r\na=1"},
        // Scheme and host in any case; the path keeps its own.
        {"HTTP://LocalHost:" + port + "/Doc?a=B", "x=%20y",
         std::string("POST /Doc?a=B HTTP/1.0\r\n") + kFixedLines +
             "Content-Length: 6\r\nHost: LOCALHOST\r\n" + kFormType + "\r\nx=%20y"},
        // No "//" and a path that is only a query.
        {"http:127.0.0.1:" + port + "?q=1", "k=v",
         std::string("POST ?q=1 HTTP/1.0\r\n") + kFixedLines + "Content-Length: 3\r\nHost: 127.0.0.1\r\n" +
             kFormType + "\r\nk=v"},
        // The host part stops at "@": what follows is sent as the path.
        {"http://127.0.0.1:" + port + "@server/doc", "a",
         std::string("POST @server/doc HTTP/1.0\r\n") + kFixedLines +
             "Content-Length: 1\r\nHost: 127.0.0.1\r\n" + kFormType + "\r\na"},
        // Empty form data: still a POST, no Content-Length, no body.
        {"http://127.0.0.1:" + port + "/empty", "",
         std::string("POST /empty HTTP/1.0\r\n") + kFixedLines + "Host: 127.0.0.1\r\n" + kFormType + "\r\n"},
        // Form data arrives in ANSI: host byte 8A is sent as E4.
        {"http://127.0.0.1:" + port + "/", "n=\x8A",
         std::string("POST / HTTP/1.0\r\n") + kFixedLines + "Content-Length: 3\r\nHost: 127.0.0.1\r\n" +
             kFormType + "\r\nn=\xE4"},
    };
    server_.Reply(HttpResponse("stored"));
    size_t seen = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        const std::string output = folder_ + "\\answer.txt";
        EXPECT_EQ("<<OK>>", Post(row.address, row.form, output).result);
        const auto requests = server_.Requests();
        ASSERT_EQ(++seen, requests.size());
        EXPECT_EQ(row.request, requests.back().bytes);
        EXPECT_TRUE(requests.back().clientClosed);
        EXPECT_EQ("stored", kqtest::ReadFileBytes(output));
    }
}

TEST_F(FormPost, StoresTheBodyAfterTheHeaderSection) {
    std::string large(3 * 1024 * 1024, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
    const struct {
        const char* name;
        std::string response;
        std::string stored;
    } rows[] = {
        {"bare LF LF", "HTTP/1.0 200 OK\nX: 1\n\nline1\r\nline2\n", "line1\r\nline2\n"},
        {"closed before the empty line", "HTTP/1.0 200 OK\r\nX: 1\r\n", ""},
        {"404 body", "HTTP/1.0 404 Not Found\r\n\r\nno such page", "no such page"},
        {"zero byte ends the answer", std::string("HTTP/1.0 200 OK\r\n\r\nab\0cd", 23), "ab"},
        {"bytes above 127 unchanged", "HTTP/1.0 200 OK\r\n\r\n\x80\xE4\xFF", "\x80\xE4\xFF"},
        {"several MB", "HTTP/1.0 200 OK\r\n\r\n" + large, large},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server_.Reply(row.response);
        const std::string output = folder_ + "\\answer.bin";
        EXPECT_EQ("<<OK>>", Post(server_.Url("/form"), "a=1", output).result);
        EXPECT_TRUE(kqtest::ReadFileBytes(output) == row.stored);
    }
}

TEST_F(FormPost, ShortOutputPathSendsButStoresNothing) {
    server_.Reply(HttpResponse("answer"));
    for (const std::string output : {"", "x"}) {
        EXPECT_EQ("<<NO OUTPUT FILE>>", Post(server_.Url("/p"), "a=1", output).result);
        EXPECT_FALSE(kqtest::Exists("x"));
    }
    EXPECT_EQ(2u, server_.Requests().size());
}

TEST_F(FormPost, OutputFileInAMissingFolderGivesItsDescription) {
    server_.Reply(HttpResponse("answer"));
    const std::string output = folder_ + "\\missing\\answer.txt";
    EXPECT_EQ(output + " contains an invalid path.", Post(server_.Url(), "a=1", output).result);
    EXPECT_FALSE(kqtest::Exists(output));
}

// A failed exchange shows the box, keeps the output file as it was, and says so.
TEST_F(FormPost, UnreachableServerShowsTheBoxAndKeepsTheFile) {
    const std::string output = folder_ + "\\keep.txt";
    ASSERT_TRUE(kqtest::WriteFileBytes(output, "earlier answer"));
    const std::string unused = std::to_string(kqtest::UnusedPort());
    const std::string addresses[] = {
        "ftp://127.0.0.1:" + std::to_string(server_.port()) + "/",    // neither HTTP nor HTTPS
        "127.0.0.1:" + std::to_string(server_.port()) + "/x",        // the scheme reads "127.0.0.1"
        "http://127.0.0.1:" + unused + "/",                          // nobody listens
        "http://127.0.0.1:abc/",                                     // port 0
        "http://127.0.0.1:65616/",                                   // not a port
        "http:///x",                                                 // no host
        "http://no-such-host.invalid/",                              // does not resolve
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        std::string text;
        std::string caption = "<none>";
        kqtest::WindowWatcher watcher("", [&](HWND box) {
            text = kqtest::ControlText(box, 0xFFFF);
            caption = kqtest::WindowTitle(box);
            kqtest::PressButton(box, IDOK);
        });
        const host::CallOutcome outcome = Post(address, "a=1", output);
        ASSERT_TRUE(watcher.Wait()) << "no message box";
        EXPECT_EQ("Retrieve Failed", text);
        EXPECT_EQ("", caption);
        EXPECT_EQ("Retrieve Failed", outcome.result);
        EXPECT_EQ("earlier answer", kqtest::ReadFileBytes(output));
    }
    EXPECT_TRUE(server_.Requests().empty());
}

// A server that stalls, trickles, resets or floods its header section fails the
// exchange within the deadline (made short here through the test-only variable):
// the box, "Retrieve Failed", the previous output file as it was.
TEST_F(FormPost, HostileServersFailTheExchangeWithinTheDeadline) {
    SetEnvironment("KQURL_TEST_SOCKET_TIMEOUT_MS", "400");
    using End = kqtest::ServerScript::End;
    std::string manyHeaders = "HTTP/1.0 200 OK\r\n";
    while (manyHeaders.size() < 5 * 1024 * 1024) manyHeaders += "X-Filler: " + std::string(90, 'f') + "\r\n";
    const struct {
        const char* name;
        kqtest::ServerScript script;
    } rows[] = {
        {"never answers", {"", 0, End::kHold}},
        {"stops in the header", {"HTTP/1.0 200 OK\r\nX-", 0, End::kHold}},
        {"stops in the body", {"HTTP/1.0 200 OK\r\n\r\npart of it", 0, End::kHold}},
        // Each byte well within the receive time-out, the whole past the deadline.
        {"trickles", {"HTTP/1.0 200 OK\r\n\r\n" + std::string(200, 't'), 100, End::kClose}},
        {"resets after the body", {"HTTP/1.0 200 OK\r\n\r\nall of it", 0, End::kReset}},
        {"5 MB of header lines", {manyHeaders + "\r\nbody", 0, End::kClose}},
    };
    const std::string output = folder_ + "\\slow.txt";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(kqtest::WriteFileBytes(output, "earlier answer"));
        server_.Reply(row.script);
        kqtest::BoxSeen box;
        const DWORD start = GetTickCount();
        EXPECT_EQ("Retrieve Failed", kqtest::CallAnsweringTheBox([&] { return Post(server_.Url("/slow"), "a=1", output); }, &box).result);
        EXPECT_LT(GetTickCount() - start, 15000u);
        ASSERT_TRUE(box.came) << "no message box";
        EXPECT_EQ("Retrieve Failed", box.text);
        EXPECT_EQ("earlier answer", kqtest::ReadFileBytes(output));
        EXPECT_EQ(std::set<std::string>{"slow.txt"}, Listing());
        EXPECT_FALSE(server_.Requests().empty());
    }
}

// A header section just under the limit, arriving in one piece, is skipped and the
// body kept byte for byte.
TEST_F(FormPost, LongHeaderSectionUnderTheLimitIsSkipped) {
    std::string head = "HTTP/1.0 200 OK\r\n";
    while (head.size() < 60 * 1024) head += "X-Filler: " + std::string(90, 'f') + "\r\n";
    server_.Reply(head + "\r\nthe body\r\n");
    const std::string output = folder_ + "\\long.txt";
    EXPECT_EQ("<<OK>>", Post(server_.Url("/long"), "a=1", output).result);
    EXPECT_EQ("the body\r\n", kqtest::ReadFileBytes(output));
}

// An answer larger than may be held (made small here) gives the memory
// description after the box, and no output file.
TEST_F(FormPost, AnswerTooLargeForMemoryIsReported) {
    SetEnvironment("KQURL_TEST_CONTENT_LIMIT", "100000");
    server_.Reply("HTTP/1.0 200 OK\r\n\r\n" + std::string(300000, 'm'));
    const std::string output = folder_ + "\\big.txt";
    ASSERT_TRUE(kqtest::WriteFileBytes(output, "earlier answer"));
    kqtest::WindowWatcher watcher("", [&](HWND box) { kqtest::PressButton(box, IDOK); });
    const std::string result = Post(server_.Url("/big"), "a=1", output).result;
    ASSERT_TRUE(watcher.Wait()) << "no message box";
    char* message = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, ERROR_NOT_ENOUGH_MEMORY, 0, reinterpret_cast<LPSTR>(&message), 0,
                                        nullptr);
    const std::string expected(message, length);
    LocalFree(message);
    EXPECT_NE("", expected);
    EXPECT_EQ(expected, result);
    EXPECT_EQ("earlier answer", kqtest::ReadFileBytes(output));
}

// A control byte in the address would become a request line of its own: the
// exchange is refused before anything is sent.
TEST_F(FormPost, ControlBytesInTheAddressAreRefused) {
    const std::string output = folder_ + "\\keep.txt";
    ASSERT_TRUE(kqtest::WriteFileBytes(output, "earlier answer"));
    for (const std::string tail : {"/p HTTP/1.0\r\nX-Injected: yes", "/p\nX: 1", "/p\tx"}) {
        kqtest::WindowWatcher watcher("", [&](HWND box) { kqtest::PressButton(box, IDOK); });
        EXPECT_EQ("Retrieve Failed", Post(server_.Url(tail), "a=1", output).result);
        ASSERT_TRUE(watcher.Wait()) << "no message box";
    }
    EXPECT_EQ("earlier answer", kqtest::ReadFileBytes(output));
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
