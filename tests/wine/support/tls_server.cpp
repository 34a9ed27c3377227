/*
 * Reads the ports of the running TLS front ends from a control folder named by KQTEST_TLS_CONTROL,
 * and points them at a test's backend by writing a file into that folder. The constructor fills
 * control_, ports_ and problem_; the other methods are only meaningful when problem_ stays empty.
 */
#include "tls_server.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "plugin_test.h"

namespace kqtest {

namespace {

// Listed in the order of Certificate, so an enumerator cast to int indexes both this table and
// ports_.
const char* const kNames[] = {"good", "expired", "wronghost", "untrusted"};

}  // namespace

TlsFrontEnds::TlsFrontEnds() {
    char control[MAX_PATH] = "";
    const DWORD length = GetEnvironmentVariableA("KQTEST_TLS_CONTROL", control, MAX_PATH);
    // A length of MAX_PATH or more means the value did not fit the buffer.
    if (length == 0 || length >= MAX_PATH) {
        problem_ = "KQTEST_TLS_CONTROL is not set: run the program through with_tls_servers.sh";
        return;
    }
    control_ = control;
    std::istringstream lines(ReadFileBytes(control_ + "\\ports"));
    std::string name;
    unsigned port = 0;
    // Each record is a name and a port; unknown names are skipped and a repeated name keeps its
    // last port.
    while (lines >> name >> port)
        for (int i = 0; i < 4; ++i)
            if (name == kNames[i]) ports_[i] = static_cast<uint16_t>(port);
    // Any port still zero sets problem_, which ends up naming the last missing front end.
    for (int i = 0; i < 4; ++i)
        if (ports_[i] == 0) problem_ = std::string("no port for the front end ") + kNames[i];
}

bool TlsFrontEnds::ForwardTo(const HttpTestServer& server) {
    const std::string partial = control_ + "\\backend.partial";
    // Written under another name and then renamed over "backend", so a reader sees the old port or
    // the new one, never half a line.
    return WriteFileBytes(partial, std::to_string(server.port()) + "\n") &&
           MoveFileExA(partial.c_str(), (control_ + "\\backend").c_str(), MOVEFILE_REPLACE_EXISTING);
}

uint16_t TlsFrontEnds::Port(Certificate certificate) const {
    return ports_[static_cast<int>(certificate)];
}

std::string TlsFrontEnds::Url(Certificate certificate, const std::string& path,
                              const std::string& host) const {
    return "https://" + host + ":" + std::to_string(Port(certificate)) + path;
}

}  // namespace kqtest
