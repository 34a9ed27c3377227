// The TLS front ends of the URL tests (tls_servers.py, started for the whole run
// of a url_https_* test program by with_tls_servers.sh): four listeners on
// 127.0.0.1 that decrypt each connection and pass it on, byte for byte both ways,
// to a plain HttpTestServer of the test, which records the request and scripts the
// answer. Each presents its own certificate:
//   kGood       signed by the test authority, which only the test prefix trusts
//   kExpired    signed by it, expired
//   kWrongHost  signed by it, for another host name
//   kUntrusted  signed by an authority that nothing trusts
#pragma once
#include <cstdint>
#include <string>

#include "http_server.h"

namespace kqtest {

enum class Certificate { kGood, kExpired, kWrongHost, kUntrusted };

class TlsFrontEnds {
public:
    // Reads the ports of the running front ends; available() is false (and
    // problem() says why) when the program runs without the launcher.
    TlsFrontEnds();
    bool available() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

    // Every following connection, to any of the front ends, goes on to `server`.
    bool ForwardTo(const HttpTestServer& server);
    uint16_t Port(Certificate certificate) const;
    // "https://<host>:<port>" followed by `path`.
    std::string Url(Certificate certificate, const std::string& path = "/",
                    const std::string& host = "127.0.0.1") const;

private:
    std::string control_;
    std::string problem_;
    uint16_t ports_[4] = {};
};

}  // namespace kqtest
