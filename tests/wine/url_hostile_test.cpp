// KQURL-Get, KQURL-ReadUrl and the form post against hostile loopback servers:
// silent, trickling, closing early, resetting, redirecting for ever, sending huge
// headers or bodies. Every failure must be reported as one, within the (shortened)
// time-outs, with the previous output file untouched and no temporary file left.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <string>

#include "http_server.h"
#include "plugin_test.h"

namespace {

using kqtest::HttpResponse;
using kqtest::HttpTestServer;
using kqtest::ServerScript;
using End = kqtest::ServerScript::End;

const char kPrevious[] = "the previous content";
const char kTimeoutMs[] = "500";
// Far above the shortened time-outs, far below the one the tests would meet
// without them.
const DWORD kBoundMs = 15000;

// The plug-in's description of a WinINet or system error: the platform's text, LF
// dropped on the way to the host, cut to 253 characters.
std::string ErrorText(DWORD error) {
    char* message = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleA("wininet.dll"), error, 0, reinterpret_cast<LPSTR>(&message), 0, nullptr);
    std::string text;
    for (DWORD i = 0; i < length; ++i)
        if (message[i] != '\n') text += message[i];
    if (message) LocalFree(message);
    // A number without a text of the platform's is named by its number.
    if (text.empty()) text = "Internet error " + std::to_string(error) + ".";
    return text.substr(0, 253);
}

// True when `result` is the description of one of `errors`.
bool DescribesOneOf(const std::string& result, std::initializer_list<DWORD> errors) {
    for (DWORD error : errors)
        if (result == ErrorText(error)) return true;
    return false;
}

ServerScript Script(const std::string& bytes, End end = End::kClose, int trickleMs = 0) {
    ServerScript script;
    script.bytes = bytes;
    script.end = end;
    script.trickleMs = trickleMs;
    return script;
}

std::string Header(const std::string& extra) { return "HTTP/1.0 200 OK\r\n" + extra + "\r\n"; }

class Hostile : public kqtest::UrlFixture {
protected:
    void SetUp() override {
        SetEnvironment("KQURL_TEST_SOCKET_TIMEOUT_MS", kTimeoutMs);
        kqtest::UrlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server_.listening());
        output_ = Path("answer.txt");
        ASSERT_TRUE(kqtest::WriteFileBytes(output_, kPrevious));
    }
    // Calls (the name without "KQURL-") and checks that the call ended within the bound.
    std::string BoundedCall(const std::string& function, const std::string& argument) {
        const DWORD start = GetTickCount();
        const std::string result = Outcome(function, argument).result;
        EXPECT_LT(GetTickCount() - start, kBoundMs) << function << " " << argument;
        return result;
    }
    // After a failure: the previous output file as it was, nothing else beside it.
    void ExpectPreviousFileIntact() {
        EXPECT_EQ(kPrevious, kqtest::ReadFileBytes(output_));
        EXPECT_EQ(std::set<std::string>{"answer.txt"}, Listing());
    }

    HttpTestServer server_;
    std::string output_;
};

// Each hostile answer, to Get (into a file that holds earlier content) and to
// ReadUrl: the error description, never "<<OK>>" or part of the content. A wait
// that expires is told as a time-out or as the end of the connection, as the
// platform's WinINet reports it.
TEST_F(Hostile, WinInetFailuresAreReportedAndKeepThePreviousFile) {
    const std::string body(100000, 'b');
    const std::initializer_list<DWORD> expired = {ERROR_INTERNET_TIMEOUT, ERROR_INTERNET_CONNECTION_ABORTED,
                                                  WSAETIMEDOUT};
    const std::initializer_list<DWORD> ended = {ERROR_INTERNET_CONNECTION_ABORTED};
    const std::initializer_list<DWORD> reset = {ERROR_INTERNET_CONNECTION_RESET, WSAECONNRESET,
                                                ERROR_INTERNET_CONNECTION_ABORTED};
    const struct {
        const char* name;
        ServerScript script;
        std::initializer_list<DWORD> errors;
    } rows[] = {
        {"never answers", Script("", End::kHold), expired},
        {"stops in the header", Script("HTTP/1.0 200 OK\r\nX-", End::kHold), expired},
        {"stops in the body", Script(Header("Content-Length: 100000\r\n") + body.substr(0, 5000), End::kHold),
         expired},
        {"closes after 5,000 of 100,000 bytes", Script(Header("Content-Length: 100000\r\n") + body.substr(0, 5000)),
         ended},
        {"closes without an answer", Script(""), ended},
        {"resets in the body", Script(Header("") + body.substr(0, 5000), End::kReset), reset},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server_.Reply(row.script);
        const std::string got = BoundedCall("Get", server_.Url("/doc") + "|" + output_);
        EXPECT_TRUE(DescribesOneOf(got, row.errors)) << got.substr(0, 200);
        ExpectPreviousFileIntact();
        const std::string read = BoundedCall("ReadUrl", server_.Url("/doc"));
        EXPECT_TRUE(DescribesOneOf(read, row.errors)) << read.substr(0, 200);
    }
}

TEST_F(Hostile, RedirectsAreFollowedTenTimesAtMost) {
    server_.Reply("HTTP/1.0 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    const std::string expected = ErrorText(ERROR_HTTP_REDIRECT_FAILED);
    EXPECT_EQ(expected, BoundedCall("ReadUrl", server_.Url("/loop")));
    EXPECT_EQ(11u, server_.Requests().size());
    EXPECT_EQ(expected, BoundedCall("Get", server_.Url("/loop") + "|" + output_));
    ExpectPreviousFileIntact();

    // A redirect to another server, and one to a local file, which is never followed.
    HttpTestServer target;
    ASSERT_TRUE(target.listening());
    target.Reply(HttpResponse("arrived"));
    server_.Reply("HTTP/1.0 301 Moved\r\nLocation: " + target.Url("/there") + "\r\n\r\n");
    EXPECT_EQ("arrived", BoundedCall("ReadUrl", server_.Url("/here")));
    EXPECT_EQ(0u, target.OnlyRequest().find("GET /there HTTP/1."));
    server_.Reply("HTTP/1.0 302 Found\r\nLocation: file:///" + output_ + "\r\n\r\n");
    EXPECT_EQ(expected, BoundedCall("ReadUrl", server_.Url("/local")));
}

// An https address of a server that speaks plain HTTP: no content, an error.
TEST_F(Hostile, HttpsToAPlainServerIsAnError) {
    // The server answers the first bytes it gets (the TLS greeting) in plain HTTP.
    ServerScript plain = Script(HttpResponse("plain content"));
    plain.requestWaitMs = 300;
    server_.Reply(plain);
    const std::string address = "https://127.0.0.1:" + std::to_string(server_.port()) + "/";
    const std::string read = BoundedCall("ReadUrl", address);
    EXPECT_NE("", read);
    EXPECT_EQ(std::string::npos, read.find("plain content")) << read;
    const std::string got = BoundedCall("Get", address + "|" + output_);
    EXPECT_NE("<<OK>>", got);
    EXPECT_NE("", got);
    ExpectPreviousFileIntact();
}

// Addresses WinINet must never see: a refusal, no request, no crash.
TEST_F(Hostile, InvalidAddressesAreRefusedBeforeAnyRequest) {
    const std::string port = std::to_string(server_.port());
    const struct {
        std::string address;
        DWORD error;
    } rows[] = {
        {":", ERROR_INTERNET_INVALID_URL},
        {":x", ERROR_INTERNET_INVALID_URL},
        {"::", ERROR_INTERNET_INVALID_URL},
        {":/", ERROR_INTERNET_INVALID_URL},
        {"http:", ERROR_INTERNET_INVALID_URL},
        {"http://", ERROR_INTERNET_INVALID_URL},
        {"http:///doc", ERROR_INTERNET_INVALID_URL},
        {"https://:" + port + "/", ERROR_INTERNET_INVALID_URL},
        {"http:127.0.0.1:" + port + "/", ERROR_INTERNET_INVALID_URL},
        {"http://127.0.0.1:" + std::to_string(server_.port() + 65536) + "/", ERROR_INTERNET_INVALID_URL},
        {"http://127.0.0.1:0/", ERROR_INTERNET_INVALID_URL},
        {"http://127.0.0.1:" + port + "/a\r\nX-Injected: yes", ERROR_INTERNET_INVALID_URL},
        {"http://127.0.0.1:" + port + "/a\nb", ERROR_INTERNET_INVALID_URL},
        {"ftp://127.0.0.1:" + port + "/", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"gopher2://x/", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        const std::string expected = ErrorText(row.error);
        ASSERT_NE("", expected);
        EXPECT_EQ(expected, BoundedCall("ReadUrl", row.address));
        EXPECT_EQ(expected, BoundedCall("Get", row.address + "|" + output_));
        ExpectPreviousFileIntact();
    }
    // Credentials with a control byte, or no server at all.
    EXPECT_EQ(ErrorText(ERROR_INTERNET_INVALID_URL), BoundedCall("ReadUrl", "127.0.0.1|us\ner|pw"));
    EXPECT_EQ(ErrorText(ERROR_INTERNET_INVALID_URL), BoundedCall("ReadUrl", "|user|pw"));
    EXPECT_EQ(ErrorText(ERROR_INTERNET_INVALID_URL),
              BoundedCall("Get", "127.0.0.1|" + output_ + "|user|p\rw|/doc"));
    ExpectPreviousFileIntact();
    EXPECT_TRUE(server_.Requests().empty());
}

// An announced length the host's result could never hold is refused at once; a
// body beyond what may be held (made small here) is refused when it gets there.
TEST_F(Hostile, ContentTooLargeForMemoryIsReported) {
    const std::string expected = ErrorText(ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_NE("", expected);
    server_.Reply(Script(Header("Content-Length: 3000000000\r\n") + "abc", End::kHold));
    EXPECT_EQ(expected, BoundedCall("ReadUrl", server_.Url("/huge")));
    SetEnvironment("KQURL_TEST_CONTENT_LIMIT", "100000");
    server_.Reply(Script(Header("") + std::string(300000, 'h')));
    EXPECT_EQ(expected, BoundedCall("ReadUrl", server_.Url("/huge")));
    // Get streams into its file and is not limited.
    EXPECT_EQ("<<OK>>", BoundedCall("Get", server_.Url("/huge") + "|" + output_));
    EXPECT_EQ(std::string(300000, 'h'), kqtest::ReadFileBytes(output_));
}

TEST_F(Hostile, GetRefusesAReadOnlyOutputFile) {
    ASSERT_TRUE(SetFileAttributesA(output_.c_str(), FILE_ATTRIBUTE_READONLY));
    server_.Reply(HttpResponse("new content"));
    EXPECT_EQ("Access to " + output_ + " was denied.", BoundedCall("Get", server_.Url() + "|" + output_));
    SetFileAttributesA(output_.c_str(), FILE_ATTRIBUTE_NORMAL);
    ExpectPreviousFileIntact();
    // A name taken by the temporary file of an earlier run is left alone.
    const std::string stale = output_ + ".tmp";
    ASSERT_TRUE(kqtest::WriteFileBytes(stale, "stale"));
    EXPECT_EQ("<<OK>>", BoundedCall("Get", server_.Url() + "|" + output_));
    EXPECT_EQ("new content", kqtest::ReadFileBytes(output_));
    EXPECT_EQ("stale", kqtest::ReadFileBytes(stale));
    EXPECT_EQ((std::set<std::string>{"answer.txt", "answer.txt.tmp"}), Listing());
}

}  // namespace
