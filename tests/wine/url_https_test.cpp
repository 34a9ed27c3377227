// KQURL-Get, KQURL-ReadUrl and the form post over https, through the export,
// against the loopback TLS front ends of the test support: the same bytes as over
// http, and every certificate that fails verification an error, never a dialog.
//
// The good front end's certificate names "localhost" and 127.0.0.1; the addresses
// here use "localhost", as a certificate name is what both Windows and Wine match.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "http_server.h"
#include "plugin_test.h"
#include "tls_server.h"

namespace {

using kqtest::Certificate;
using kqtest::HttpResponse;
using kqtest::HttpTestServer;

// Every byte value but zero (ReadUrl's result is text), CR LF among them.
std::string TextBytes() {
    std::string bytes;
    for (int round = 0; round < 40; ++round)
        for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes + "\r\nend";
}

struct CertificateRow {
    const char* name;
    Certificate certificate;
};
const CertificateRow kFailingCertificates[] = {
    {"expired", Certificate::kExpired},
    {"for another host", Certificate::kWrongHost},
    {"from an untrusted authority", Certificate::kUntrusted},
};

class Https : public kqtest::UrlFixture {
protected:
    void SetUp() override {
        kqtest::UrlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tls_.available()) << tls_.problem();
        ASSERT_TRUE(server_.listening());
        ASSERT_TRUE(tls_.ForwardTo(server_));
    }
    std::string Secure(Certificate certificate, const std::string& path) const {
        return tls_.Url(certificate, path, "localhost");
    }
    std::string Plain(const std::string& path) const {
        return "http://localhost:" + std::to_string(server_.port()) + path;
    }
    host::CallOutcome Post(const std::string& address, const std::string& output) {
        return Outcome("Post", address + "|a=1&b=%C3%A4|" + output);
    }

    kqtest::TlsFrontEnds tls_;
    HttpTestServer server_;
};

// True when no connection passed on to `server` carried a single byte.
bool NoRequestBytes(HttpTestServer& server) {
    for (const auto& request : server.Requests())
        if (!request.bytes.empty()) return false;
    return true;
}

// Fails the test when a dialog or message box of this thread appears before
// Wait(); closes it so the call returns.
class NoDialog {
public:
    NoDialog()
        : watcher_("", [this](HWND window) {
              title_ = kqtest::WindowTitle(window);
              kqtest::PressButton(window, IDCANCEL);
              kqtest::PressButton(window, IDOK);
          }, 1500) {}
    void Check() { EXPECT_FALSE(watcher_.Wait()) << "a window appeared: " << title_; }

private:
    std::string title_;
    kqtest::WindowWatcher watcher_;
};

TEST_F(Https, GetAndReadUrlGiveTheSameBytesAsOverHttp) {
    const std::string content = TextBytes() + std::string("\0after zero", 11);
    server_.Reply(HttpResponse(content));
    const std::string overHttp = Path("http.bin");
    const std::string overHttps = Path("https.bin");
    EXPECT_EQ("<<OK>>", Call("Get", Plain("/doc/a.bin?x=1") + "|" + overHttp));
    EXPECT_EQ("<<OK>>", Call("Get", Secure(Certificate::kGood, "/doc/a.bin?x=1") + "|" + overHttps));
    EXPECT_TRUE(kqtest::ReadFileBytes(overHttps) == content);
    EXPECT_TRUE(kqtest::ReadFileBytes(overHttp) == kqtest::ReadFileBytes(overHttps));

    server_.Reply(HttpResponse(TextBytes()));
    const std::string readHttp = Call("ReadUrl", Plain("/text"));
    const std::string readHttps = Call("ReadUrl", Secure(Certificate::kGood, "/text"));
    EXPECT_GT(readHttps.size(), 10000u);
    EXPECT_TRUE(readHttp == readHttps);

    // The server saw the same requests, decrypted, as over http.
    const auto requests = server_.Requests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(0u, requests[1].bytes.find("GET /doc/a.bin?x=1 HTTP/1.")) << requests[1].bytes;
    EXPECT_EQ(0u, requests[3].bytes.find("GET /text HTTP/1.")) << requests[3].bytes;
    EXPECT_NE(std::string::npos, requests[1].bytes.find("\r\nUser-Agent: KQ_URL\r\n"));
}

// A redirect from https to http and back is followed like any other.
TEST_F(Https, RedirectsCrossBetweenSchemes) {
    HttpTestServer plain;
    ASSERT_TRUE(plain.listening());
    plain.Reply("HTTP/1.0 302 Found\r\nLocation: " + Secure(Certificate::kGood, "/final") +
                "\r\nContent-Length: 0\r\n\r\n");
    server_.Reply(HttpResponse("arrived"));
    EXPECT_EQ("arrived", Call("ReadUrl", "http://localhost:" + std::to_string(plain.port()) + "/start"));
    EXPECT_EQ(0u, server_.OnlyRequest().find("GET /final HTTP/1."));
}

// Expired, another host's, an untrusted authority's: the error description, the
// previous file as it was and nothing beside it, no request past the handshake,
// no dialog.
TEST_F(Https, CertificateFailuresAreErrorsForGetAndReadUrl) {
    server_.Reply(HttpResponse("must not arrive"));
    const std::string output = Path("keep.bin");
    for (const CertificateRow& row : kFailingCertificates) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(kqtest::WriteFileBytes(output, "earlier download"));
        NoDialog noDialog;
        const std::string got = Call("Get", Secure(row.certificate, "/x") + "|" + output);
        const std::string read = Call("ReadUrl", Secure(row.certificate, "/x"));
        noDialog.Check();
        EXPECT_NE("<<OK>>", got);
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(got, read);  // the same description for both functions
        EXPECT_EQ(std::string::npos, read.find("must not arrive"));
        EXPECT_EQ("earlier download", kqtest::ReadFileBytes(output));
        EXPECT_EQ(std::set<std::string>{"keep.bin"}, Listing());
        if (row.certificate == Certificate::kExpired) {
            EXPECT_EQ("SSL certificate date that was received from the server is bad. The certificate is expired.\r",
                      got);
        }
        if (row.certificate == Certificate::kWrongHost) {
            EXPECT_EQ("SSL certificate common name (host name field) is incorrect.\r", got);
        }
    }
    // The handshake may end before the client checks the certificate; no request follows.
    EXPECT_TRUE(NoRequestBytes(server_));
}

const char kExpectedPost[] =
    "POST /form?id=7 HTTP/1.0\r\n"
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-excel, "
    "application/msword, application/vnd.ms-powerpoint, */*\r\n"
    "Accept-Language: en-us\r\n"
    "Accept-Encoding: gzip, deflate\r\n"
    "User-Agent: Mozilla/4.0\r\n"
    "Content-Length: 12\r\n"
    "Host: LOCALHOST\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\n"
    "\r\n"
    "a=1&b=%C3%A4";

TEST_F(Https, FormPostSendsTheSameBytesInsideTls) {
    const std::string answer = "<html>answer\r\n" + std::string(70000, 'x') + "</html>";
    server_.Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + answer);
    const std::string overHttp = Path("http.html");
    const std::string overHttps = Path("https.html");
    EXPECT_EQ("<<OK>>", Post(Plain("/form?id=7"), overHttp).result);
    EXPECT_EQ("<<OK>>", Post(Secure(Certificate::kGood, "/form?id=7"), overHttps).result);
    EXPECT_TRUE(kqtest::ReadFileBytes(overHttps) == answer);
    EXPECT_TRUE(kqtest::ReadFileBytes(overHttp) == answer);
    const auto requests = server_.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(kExpectedPost, requests[0].bytes);
    EXPECT_EQ(kExpectedPost, requests[1].bytes);
    EXPECT_TRUE(requests[1].clientClosed);
}

// Every failure over TLS is a failed exchange: the box, "Retrieve Failed", the
// previous output file as it was; a certificate that fails verification lets no
// request through.
TEST_F(Https, FormPostTlsFailuresRetrieveFailed) {
    SetEnvironment("KQURL_TEST_SOCKET_TIMEOUT_MS", "400");
    using End = kqtest::ServerScript::End;
    const struct {
        const char* name;
        std::string address;
        kqtest::ServerScript script;
        bool reachesServer;
    } rows[] = {
        {"expired", Secure(Certificate::kExpired, "/"), {HttpResponse("no")}, false},
        {"for another host", Secure(Certificate::kWrongHost, "/"), {HttpResponse("no")}, false},
        {"untrusted authority", Secure(Certificate::kUntrusted, "/"), {HttpResponse("no")}, false},
        {"a plain server", "https://localhost:" + std::to_string(server_.port()) + "/", {HttpResponse("no")}, true},
        {"never answers", Secure(Certificate::kGood, "/"), {"", 0, End::kHold}, true},
        {"stops in the body", Secure(Certificate::kGood, "/"), {"HTTP/1.0 200 OK\r\n\r\npart", 0, End::kHold}, true},
        {"resets after the body", Secure(Certificate::kGood, "/"), {HttpResponse("all"), 0, End::kReset}, true},
        {"trickles past the deadline", Secure(Certificate::kGood, "/"),
         {"HTTP/1.0 200 OK\r\n\r\n" + std::string(200, 't'), 100, End::kClose}, true},
    };
    const std::string output = Path("keep.html");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(kqtest::WriteFileBytes(output, "earlier answer"));
        server_.Reply(row.script);
        kqtest::BoxSeen box;
        const DWORD start = GetTickCount();
        EXPECT_EQ("Retrieve Failed", kqtest::CallAnsweringTheBox([&] { return Post(row.address, output); }, &box).result);
        EXPECT_LT(GetTickCount() - start, 15000u);
        ASSERT_TRUE(box.came) << "no message box";
        EXPECT_EQ("Retrieve Failed", box.text);
        EXPECT_EQ("earlier answer", kqtest::ReadFileBytes(output));
        EXPECT_EQ(std::set<std::string>{"keep.html"}, Listing());
        if (!row.reachesServer) {
            EXPECT_TRUE(NoRequestBytes(server_));
        }
    }
}

}  // namespace
