// The form post's client logic: address splitting, the request bytes and the
// response reader.
#include <gtest/gtest.h>

#include <string>

#include "http_address.h"
#include "http_request.h"
#include "http_response.h"

namespace {

struct AddressRow {
    const char* address;
    const char* scheme;
    const char* host;
    int port;
    const char* path;
};

TEST(SplitHttpAddress, SplitsAsTheClientReadsIt) {
    const AddressRow rows[] = {
        {"http://server", "HTTP", "SERVER", 80, ""},
        {"HTTP://Server:81/Doc?a=B", "HTTP", "SERVER", 81, "/Doc?a=B"},
        {"server/x", "HTTP", "SERVER", 80, "/x"},
        // No scheme but a port: the text before the ":" is taken as the scheme.
        {"server:8080/x", "SERVER", "8080", 80, "/x"},
        // https: 443 when no port is named; a named port wins.
        {"https://server/", "HTTPS", "SERVER", 443, "/"},
        {"HTTPS://Server:8443/a", "HTTPS", "SERVER", 8443, "/a"},
        {"https://server:0/", "HTTPS", "SERVER", 0, "/"},
        {"httpsx://server/", "HTTPSX", "SERVER", 80, "/"},
        {"http://server?q=1", "HTTP", "SERVER", 80, "?q=1"},
        {"http://user:pw@server/x", "HTTP", "USER", 0, "@server/x"},
        {"http://server:abc/", "HTTP", "SERVER", 0, "/"},
        {"http://server:80abc?x", "HTTP", "SERVER", 80, "?x"},
        {"http://my-host.example.com:8080", "HTTP", "MY-HOST.EXAMPLE.COM", 8080, ""},
        {"http:server/a", "HTTP", "SERVER", 80, "/a"},
        {"http:///x", "HTTP", "", 80, "/x"},
        {"", "HTTP", "", 80, ""},
        {":", "", "", 80, ""},
        {"http://h:1:2/p", "HTTP", "H", 1, "/p"},
        {"http://h:-5/p", "HTTP", "H", -5, "/p"},
        {"http://h:99999999999999/p", "HTTP", "H", 2147483647, "/p"},
        // A byte above 127 ends the host part.
        {"http://ser\xE4ver/", "HTTP", "SER", 80, "\xE4ver/"},
        {"http://a b/", "HTTP", "A", 80, " b/"},
    };
    for (const AddressRow& row : rows) {
        SCOPED_TRACE(row.address);
        const kqurl::Address parts = kqurl::SplitHttpAddress(row.address);
        EXPECT_EQ(row.scheme, parts.scheme);
        EXPECT_EQ(row.host, parts.host);
        EXPECT_EQ(row.port, parts.port);
        EXPECT_EQ(row.path, parts.path);
    }
}

TEST(SplitHttpAddress, CutsLongParts) {
    const std::string host(300, 'h');
    const std::string path = "/" + std::string(2000, 'p');
    const kqurl::Address parts = kqurl::SplitHttpAddress("http://" + host + path);
    EXPECT_EQ(std::string(255, 'H'), parts.host);
    EXPECT_EQ(path.substr(0, 1023), parts.path);
    EXPECT_EQ(std::string(19, 'A'), kqurl::SplitHttpAddress(std::string(40, 'a') + "://h/").scheme);
}

const char kFixedLines[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-excel, "
    "application/msword, application/vnd.ms-powerpoint, */*\r\n"
    "Accept-Language: en-us\r\n"
    "Accept-Encoding: gzip, deflate\r\n"
    "User-Agent: Mozilla/4.0\r\n";

TEST(BuildHttpRequest, GetWithEmptyPathAsksForTheRoot) {
    const std::string request =
        kqurl::BuildHttpRequest(kqurl::SplitHttpAddress("http://Server"), "", nullptr);
    EXPECT_EQ(std::string("GET / HTTP/1.0\r\n") + kFixedLines + "Host: SERVER\r\n\r\n", request);
}

TEST(BuildHttpRequest, PostCarriesLengthExtraHeaderAndBody) {
    const std::string body = "a=1&b=%20";
    const std::string request = kqurl::BuildHttpRequest(
        kqurl::SplitHttpAddress("HTTP://Server:81/Doc?a=B"),
        "Content-Type: application/x-www-form-urlencoded\r\n", &body);
    EXPECT_EQ(std::string("POST /Doc?a=B HTTP/1.0\r\n") + kFixedLines +
                  "Content-Length: 9\r\nHost: SERVER\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\n\r\na=1&b=%20",
              request);
}

TEST(BuildHttpRequest, EmptyPostHasNoLengthAndNoBody) {
    const std::string body;
    const std::string request =
        kqurl::BuildHttpRequest(kqurl::SplitHttpAddress("http://h/"), "X: y\r\n", &body);
    EXPECT_EQ(std::string("POST / HTTP/1.0\r\n") + kFixedLines + "Host: H\r\nX: y\r\n\r\n", request);
}

TEST(BuildHttpRequest, BodyWithZeroBytesIsSentWhole) {
    const std::string body("a\0b", 3);
    const std::string request = kqurl::BuildHttpRequest(kqurl::SplitHttpAddress("http://h/"), "", &body);
    EXPECT_NE(std::string::npos, request.find("Content-Length: 3\r\n"));
    EXPECT_EQ(std::string("\r\n\r\na\0b", 7), request.substr(request.size() - 7));
}

struct ResponseRow {
    const char* name;
    std::string response;
    bool headerEnded;
    std::string body;
};

TEST(ResponseReader, FindsTheEndOfTheHeaderSection) {
    const ResponseRow rows[] = {
        {"crlf", "HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody\r\n\r\nmore", true, "body\r\n\r\nmore"},
        {"bare lf", "HTTP/1.0 200 OK\nA: b\n\nbody", true, "body"},
        {"mixed", "HTTP/1.0 200 OK\r\nA: b\n\r\nbody", true, "body"},
        {"cr alone is not a line end", "HTTP/1.0 200 OK\r\r\rA\n\nx", true, "x"},
        {"closed before the empty line", "HTTP/1.0 200 OK\r\nA: b\r\n", false, ""},
        {"nothing", "", false, ""},
        {"leading empty line", "\nbody", true, "body"},
        {"zero byte in the body", std::string("H\n\na\0b", 6), true, std::string("a\0b", 3)},
        {"404 is a body like any other", "HTTP/1.0 404 Not Found\r\n\r\nmissing", true, "missing"},
    };
    for (const ResponseRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Whole, and one byte at a time: the split must not depend on the pieces.
        kqurl::ResponseReader whole;
        whole.Feed(row.response.data(), row.response.size());
        EXPECT_EQ(!row.headerEnded, whole.inHeader());
        EXPECT_EQ(row.body, whole.body());
        kqurl::ResponseReader bytewise;
        for (char c : row.response) bytewise.Feed(&c, 1);
        EXPECT_EQ(row.body, bytewise.TakeBody());
    }
}

TEST(ResponseReader, CollectsALargeBodyInPieces) {
    kqurl::ResponseReader reader;
    reader.Feed("HTTP/1.0 200 OK\r\n\r\n", 19);
    std::string expected;
    std::string piece(511, '\0');
    for (int i = 0; i < 4000; ++i) {
        for (size_t j = 0; j < piece.size(); ++j) piece[j] = static_cast<char>(i + j);
        reader.Feed(piece.data(), piece.size());
        expected += piece;
    }
    EXPECT_EQ(expected, reader.body());
}

TEST(ResponseReader, RefusesAHeaderSectionOverTheLimit) {
    const size_t limit = kqurl::ResponseReader::kMaxHeaderSection;
    // Exactly at the limit, the empty line included: accepted, in any pieces.
    std::string head = "HTTP/1.0 200 OK\r\n";
    head += "X: " + std::string(limit - head.size() - 7, 'x') + "\r\n\r\n";
    ASSERT_EQ(limit, head.size());
    kqurl::ResponseReader atLimit;
    atLimit.Feed(head.data(), 1000);
    atLimit.Feed(head.data() + 1000, head.size() - 1000);
    atLimit.Feed("body", 4);
    EXPECT_FALSE(atLimit.tooLong());
    EXPECT_FALSE(atLimit.inHeader());
    EXPECT_EQ("body", atLimit.body());
    // One byte more: refused, and nothing after it is taken as body.
    kqurl::ResponseReader over;
    const std::string longer = "X" + head + "body";
    over.Feed(longer.data(), longer.size());
    EXPECT_TRUE(over.tooLong());
    EXPECT_EQ("", over.body());
}

}  // namespace
