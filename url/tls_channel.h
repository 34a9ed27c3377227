// The form post's TLS client: the system's own TLS (SChannel through SSPI) over a
// connected socket, the server's certificate chain and host name verified as a
// browser verifies them. Every network step is bounded by the exchange's deadline.
#pragma once
#include <winsock2.h>
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>

#include <string>
#include <vector>

#include "socket_io.h"

namespace kqurl {

class TlsChannel {
public:
    TlsChannel(SOCKET socket, const Deadline& deadline) : socket_(socket), deadline_(deadline) {}
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // The handshake with `host`. False when it fails, or when the server's
    // certificate does not chain to a trusted root, has expired, is not for a
    // server, or does not name `host`.
    bool Open(const std::string& host);
    // Encrypts and sends all bytes.
    bool Send(const std::string& bytes);
    // Decrypted bytes into `buffer`: their count; 0 after the server's close_notify;
    // -1 for a failure, a time-out, or a connection closed without close_notify
    // (an answer cut off there cannot be told from a whole one).
    int Receive(char* buffer, int size);

private:
    bool Handshake();
    bool ReadMore();
    bool Verified() const;
    void SendCloseNotify();

    SOCKET socket_;
    const Deadline& deadline_;
    std::string host_;
    CredHandle credentials_ = {};
    CtxtHandle context_ = {};
    bool haveCredentials_ = false;
    bool haveContext_ = false;
    bool closed_ = false;          // the server's close_notify arrived
    bool closedByPeer_ = false;    // the last receive found the connection closed
    bool emptyRecordLast_ = false; // the last record decrypted held no data
    bool sentCloseNotify_ = false;
    SecPkgContext_StreamSizes sizes_ = {};
    std::vector<char> incoming_;  // received, not yet decrypted
    std::string plain_;           // decrypted, not yet taken
    size_t taken_ = 0;
};

}  // namespace kqurl
