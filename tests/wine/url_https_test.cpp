// KQURL-Get, KQURL-ReadUrl and the form post over https, through the export,
// against the loopback TLS front ends of the test support.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "http_server.h"
#include "plugin_test.h"
#include "tls_server.h"

namespace {

using kqtest::Certificate;
using kqtest::HttpResponse;
using kqtest::HttpTestServer;

class Https : public kqtest::UrlFixture {
protected:
    void SetUp() override {
        kqtest::UrlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tls_.available()) << tls_.problem();
        ASSERT_TRUE(server_.listening());
        ASSERT_TRUE(tls_.ForwardTo(server_));
    }

    kqtest::TlsFrontEnds tls_;
    HttpTestServer server_;
};

TEST_F(Https, Probe) {
    server_.Reply(HttpResponse("hello"));
    for (auto c : {Certificate::kGood, Certificate::kExpired, Certificate::kWrongHost, Certificate::kUntrusted})
        for (const char* host : {"127.0.0.1", "localhost"})
            std::printf("%d %s: [%s]\n", static_cast<int>(c), host, Call("ReadUrl", tls_.Url(c, "/x", host)).c_str());
    std::printf("%s\n", server_.Requests().size() ? server_.Requests()[0].bytes.c_str() : "none");
}

}  // namespace
