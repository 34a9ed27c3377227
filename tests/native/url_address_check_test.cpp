// Which addresses and server names may be handed to WinINet.
#include <gtest/gtest.h>

#include <string>

#include "address_check.h"

namespace {

using kqurl::CheckAddress;
using kqurl::kInvalidAddress;
using kqurl::kUnrecognizedScheme;

// A verdict of 0 lets the address open. kInvalidAddress covers malformed text, empty hosts, bad
// brackets and bad ports. kUnrecognizedScheme covers a scheme other than http, https or file.
TEST(CheckAddress, OpensOnlyHttpHttpsAndFileWithAServer) {
    const struct {
        std::string address;
        uint32_t verdict;
    } rows[] = {
        {"http://example.com", 0},
        {"HTTPS://Example.com:443/a?b#c", 0},
        {"http://user:pw@host:8080/doc", 0},
        {"http://[::1]:81/", 0},
        {"http://host:/", 0},  // an empty port is the scheme's
        {"http://host?q", 0},
        {"file:///C:/data/a.txt", 0},
        {"http://host:65535/", 0},
        // What once reached WinINet and faulted, or was wrapped to another port.
        {":", kInvalidAddress},
        {":x", kInvalidAddress},
        {"::", kInvalidAddress},
        {":/", kInvalidAddress},
        {"", kInvalidAddress},
        {"example.com/doc", kInvalidAddress},
        {"http:", kInvalidAddress},
        {"http:host/doc", kInvalidAddress},
        {"http://", kInvalidAddress},
        {"http:///doc", kInvalidAddress},
        {"http://user@/doc", kInvalidAddress},
        {"http://:80/", kInvalidAddress},
        {"http://[]/", kInvalidAddress},
        {"http://[::1/", kInvalidAddress},
        {"http://host:65536/", kInvalidAddress},
        {"http://host:83645/", kInvalidAddress},
        {"http://host:0/", kInvalidAddress},
        {"http://host:8o/", kInvalidAddress},
        {"http://host:-1/", kInvalidAddress},
        {"file:", kInvalidAddress},
        // Control bytes anywhere: they would become request lines.
        {"http://host/p HTTP/1.0\r\nX-Injected: yes", kInvalidAddress},
        {"http://host/p\n", kInvalidAddress},
        {std::string("http://host/\0x", 14), kInvalidAddress},
        {"http://host/\x7F", kInvalidAddress},
        {"ftp://host/", kUnrecognizedScheme},
        {"gopher2://x/", kUnrecognizedScheme},
        {"mailto:a@b", kUnrecognizedScheme},
    };
    // SCOPED_TRACE names the failing address. The row with an embedded zero keeps the bytes after
    // it because its std::string is built with length 14.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        // Ports must be 1 through 65535 in decimal digits, so 0, 65536, 83645, 8o and -1 are
        // refused. An empty port after ':' passes.
        EXPECT_EQ(row.verdict, CheckAddress(row.address));
    }
}

TEST(CheckAddress, BytesAbove127AreNoControlBytes) {
    // Tab, CR, LF, zero and 0x7F count as control bytes, while bytes from 0x80 up do not, so text
    // in an 8-bit character set is allowed.
    EXPECT_FALSE(kqurl::HasControlBytes("caf\xE9 \x80\xFF"));
    EXPECT_TRUE(kqurl::HasControlBytes("a\tb"));
    EXPECT_EQ(0u, CheckAddress("http://host/caf\xE9"));
}

TEST(CheckServerName, NeedsANameWithoutControlBytes) {
    // CheckServerName only needs a non-empty name free of control bytes and does not check its
    // form, so a whole address passes here.
    EXPECT_EQ(0u, kqurl::CheckServerName("intranet"));
    EXPECT_EQ(0u, kqurl::CheckServerName("http://whole/address"));  // fails later as a name
    EXPECT_EQ(kInvalidAddress, kqurl::CheckServerName(""));
    EXPECT_EQ(kInvalidAddress, kqurl::CheckServerName("host\r\nX: 1"));
}

}  // namespace
