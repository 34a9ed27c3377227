/*
 * Implements a TLS client on SChannel through SSPI. Open acquires credentials and runs Handshake.
 * Verified then checks the chain and host name, because manual validation is requested. The stream
 * sizes it queries last frame every record that Send builds, so Open must succeed before Send or
 * Receive. Handshake, ReadMore and Receive share incoming_, the encrypted bytes not yet consumed,
 * so bytes left after the handshake feed the first decryption. Receive hands out plain_ piece by
 * piece and decrypts the next record only when it is used up, tracking close_notify, an empty last
 * record and the peer's close to tell a clean end.
 */
#include "tls_channel.h"

#include <schannel.h>
#include <wincrypt.h>

#include <cstring>

namespace kqurl {

namespace {

// Encrypted bytes held at most while a record or handshake message is incomplete.
const size_t kMaxIncoming = 256 * 1024;

// ISC_REQ_ALLOCATE_MEMORY makes SSPI allocate every output token, freed by OwnedToken.
// ISC_REQ_MANUAL_CRED_VALIDATION leaves the certificate to Verified.
const DWORD kWanted = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                      ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_EXTENDED_ERROR |
                      ISC_REQ_MANUAL_CRED_VALIDATION;

// A token that SSPI allocated, freed however the step ends.
class OwnedToken {
public:
    // Frees the token on every path out of the step, early returns included.
    explicit OwnedToken(SecBuffer* buffer) : buffer_(buffer) {}
    ~OwnedToken() {
        if (buffer_->pvBuffer) FreeContextBuffer(buffer_->pvBuffer);
    }
    OwnedToken(const OwnedToken&) = delete;
    OwnedToken& operator=(const OwnedToken&) = delete;

private:
    SecBuffer* buffer_;
};

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    // Converts through the system's ANSI code page. n counts the terminator, hence n - 1; a failed
    // conversion gives the empty text.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return wide;
}

}  // namespace

TlsChannel::~TlsChannel() {
    // Each handle is released only when it was obtained.
    if (haveContext_) DeleteSecurityContext(&context_);
    if (haveCredentials_) FreeCredentialsHandle(&credentials_);
}

bool TlsChannel::Open(const std::string& host) {
    host_ = host;
    SCHANNEL_CRED wanted = {};
    wanted.dwVersion = SCHANNEL_CRED_VERSION;
    // The chain is checked below, with the host name; no client certificate is offered.
    wanted.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    if (AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND, nullptr,
                                  &wanted, nullptr, nullptr, &credentials_, &expiry) != SEC_E_OK)
        return false;
    haveCredentials_ = true;
    // Verification runs before any data can be sent. A cbMaximumMessage of 0 would let Send loop
    // without progress, so it fails Open.
    return Handshake() && Verified() &&
           QueryContextAttributesA(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) == SEC_E_OK &&
           sizes_.cbMaximumMessage > 0;
}

// The handshake, from the first message or, after the server asked for it during
// the exchange, from the bytes in incoming_.
bool TlsChannel::Handshake() {
    // At most 64 rounds, so a server that never finishes cannot keep the handshake going forever.
    for (int round = 0; round < 64; ++round) {
        // in[0] offers all bytes received so far; the empty in[1] comes back as SECBUFFER_EXTRA
        // when some of them belong to the next message.
        SecBuffer in[2] = {{static_cast<ULONG>(incoming_.size()), SECBUFFER_TOKEN, incoming_.data()},
                           {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, in};
        SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
        SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
        ULONG attributes = 0;
        // The first call has no context and no input; later calls pass the context and incoming_.
        const SECURITY_STATUS status = InitializeSecurityContextA(
            &credentials_, haveContext_ ? &context_ : nullptr, const_cast<char*>(host_.c_str()), kWanted, 0, 0,
            haveContext_ ? &inDesc : nullptr, 0, &context_, &outDesc, &attributes, nullptr);
        OwnedToken token(&out[0]);
        // Set by the first call that does not fail, so the destructor deletes the context from
        // then on.
        if (!haveContext_ && !FAILED(status)) haveContext_ = true;
        // The next message of ours (on a failure, the alert that says why).
        if (out[0].pvBuffer && out[0].cbBuffer > 0 &&
            !SendAll(socket_, static_cast<const char*>(out[0].pvBuffer), out[0].cbBuffer, deadline_))
            return false;
        // The server's message is not whole yet: more bytes are read and the same bytes are
        // offered again.
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (!ReadMore()) return false;
            continue;
        }
        // SEC_I_INCOMPLETE_CREDENTIALS keeps incoming_, so the next round offers the same message
        // again, with no certificate.
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED && status != SEC_I_INCOMPLETE_CREDENTIALS)
            return false;
        // Bytes past the handshake message stay for the next step.
        if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer <= incoming_.size())
            incoming_.erase(incoming_.begin(), incoming_.end() - in[1].cbBuffer);
        else if (haveContext_ && status != SEC_I_INCOMPLETE_CREDENTIALS)
            incoming_.clear();
        if (status == SEC_E_OK) return true;
        // All bytes are consumed but the handshake goes on: the server's next message must be
        // read.
        if (status == SEC_I_CONTINUE_NEEDED && incoming_.empty() && !ReadMore()) return false;
    }
    return false;
}

bool TlsChannel::ReadMore() {
    // At 256 KiB held, no more is read, so a record that never completes cannot grow incoming_
    // without bound.
    if (incoming_.size() >= kMaxIncoming) return false;
    char buffer[16 * 1024];
    const int n = ReceiveSome(socket_, buffer, sizeof buffer, deadline_);
    // Tells Receive whether this read failed because the peer closed cleanly.
    closedByPeer_ = n == 0;
    if (n <= 0) return false;
    incoming_.insert(incoming_.end(), buffer, buffer + n);
    return true;
}

bool TlsChannel::Verified() const {
    PCCERT_CONTEXT certificate = nullptr;
    if (QueryContextAttributesA(const_cast<CtxtHandle*>(&context_), SECPKG_ATTR_REMOTE_CERT_CONTEXT,
                                &certificate) != SEC_E_OK ||
        !certificate)
        return false;
    // USAGE_MATCH_TYPE_OR: any one of these three server usages is enough.
    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH), const_cast<LPSTR>(szOID_SERVER_GATED_CRYPTO),
                      const_cast<LPSTR>(szOID_SGC_NETSCAPE)};
    CERT_CHAIN_PARA chainPara = {};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 3;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // The certificate's own store holds the certificates the server sent, which the chain may be
    // built from.
    bool trusted = CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara, 0,
                                           nullptr, &chain) != FALSE;
    // Any fault of the chain itself fails it: the policy check below does not see
    // every one everywhere (Wine's passes a chain that ends at an issuer nobody
    // has, never reaching a trusted root). Revocation is not asked for, so an
    // unknown revocation status is no fault.
    const DWORD notAsked = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
    if (trusted && (chain->TrustStatus.dwErrorStatus & ~notAsked) != 0) trusted = false;
    if (trusted) {
        std::wstring server = Wide(host_);
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
        ssl.cbSize = sizeof ssl;
        ssl.dwAuthType = AUTHTYPE_SERVER;
        ssl.pwszServerName = &server[0];
        CERT_CHAIN_POLICY_PARA policy = {};
        policy.cbSize = sizeof policy;
        policy.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS result = {};
        result.cbSize = sizeof result;
        // Untrusted root, expired, wrong use, wrong name: each is an error here.
        trusted = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &result) &&
                  result.dwError == 0;
    }
    if (chain) CertFreeCertificateChain(chain);
    CertFreeCertificateContext(certificate);
    return trusted;
}

bool TlsChannel::Send(const std::string& bytes) {
    // One buffer holds header, data and trailer, sized for the largest record and reused for each
    // piece.
    std::vector<char> record(sizes_.cbHeader + sizes_.cbMaximumMessage + sizes_.cbTrailer);
    for (size_t done = 0; done < bytes.size();) {
        // 40000 bytes with a cbMaximumMessage of 16384 go as 16384, 16384 and 7232.
        const ULONG piece = static_cast<ULONG>(
            bytes.size() - done < sizes_.cbMaximumMessage ? bytes.size() - done : sizes_.cbMaximumMessage);
        char* data = record.data() + sizes_.cbHeader;
        std::memcpy(data, bytes.data() + done, piece);
        SecBuffer buffers[4] = {{sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                                {piece, SECBUFFER_DATA, data},
                                {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, data + piece},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        if (EncryptMessage(&context_, 0, &desc, 0) != SEC_E_OK) return false;
        // The length sent is the buffers' sizes as EncryptMessage left them.
        const size_t length = buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;
        if (length > record.size() || !SendAll(socket_, record.data(), length, deadline_)) return false;
        done += piece;
    }
    return true;
}

int TlsChannel::Receive(char* buffer, int size) {
    for (;;) {
        // Decrypted bytes left from an earlier record are given out first, over several calls when
        // size is small.
        if (taken_ < plain_.size()) {
            const size_t left = plain_.size() - taken_;
            const size_t n = left < static_cast<size_t>(size) ? left : static_cast<size_t>(size);
            std::memcpy(buffer, plain_.data() + taken_, n);
            taken_ += n;
            return static_cast<int>(n);
        }
        // After the server's close_notify, every call gives 0.
        if (closed_) return 0;
        if (!incoming_.empty()) {
            // DecryptMessage works in place, so the data and extra buffers point into incoming_;
            // both are copied out before incoming_ is replaced.
            SecBuffer buffers[4] = {{static_cast<ULONG>(incoming_.size()), SECBUFFER_DATA, incoming_.data()},
                                    {0, SECBUFFER_EMPTY, nullptr},
                                    {0, SECBUFFER_EMPTY, nullptr},
                                    {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
            const SECURITY_STATUS status = DecryptMessage(&context_, &desc, 0, nullptr);
            // These statuses still deliver a record's data and any extra bytes.
            if (status == SEC_E_OK || status == SEC_I_RENEGOTIATE || status == SEC_I_CONTEXT_EXPIRED) {
                std::vector<char> extra;
                plain_.clear();
                taken_ = 0;
                for (const SecBuffer& b : buffers) {
                    if (b.BufferType == SECBUFFER_DATA && b.pvBuffer)
                        plain_.assign(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
                    if (b.BufferType == SECBUFFER_EXTRA && b.pvBuffer)
                        extra.assign(static_cast<const char*>(b.pvBuffer),
                                     static_cast<const char*>(b.pvBuffer) + b.cbBuffer);
                }
                incoming_.swap(extra);
                if (status == SEC_I_CONTEXT_EXPIRED) closed_ = true;  // the server's close_notify
                // Handshake resumes from the extra bytes now in incoming_.
                if (status == SEC_I_RENEGOTIATE && !Handshake()) return -1;
                // Some TLS stacks (Wine's) give the server's close_notify as an
                // authenticated record without data: answer with ours, and a close
                // of the connection right after it is the server's clean close.
                // (A close after data, or after nothing authenticated, is not.)
                emptyRecordLast_ = status == SEC_E_OK && plain_.empty() && incoming_.empty();
                if (emptyRecordLast_) SendCloseNotify();
                continue;
            }
            // SEC_E_INCOMPLETE_MESSAGE falls through to read more bytes; any other status fails.
            if (status != SEC_E_INCOMPLETE_MESSAGE) return -1;
        }
        const bool afterEmptyRecord = emptyRecordLast_;
        emptyRecordLast_ = false;
        // A failed read counts as the clean close only right after an empty record, with nothing
        // left undecrypted and the peer's close seen; otherwise it is a failure.
        if (!ReadMore()) return afterEmptyRecord && incoming_.empty() && closedByPeer_ ? 0 : -1;
    }
}

void TlsChannel::SendCloseNotify() {
    // The alert is sent at most once per channel.
    if (sentCloseNotify_) return;
    sentCloseNotify_ = true;
    DWORD shutdown = SCHANNEL_SHUTDOWN;
    SecBuffer control = {sizeof shutdown, SECBUFFER_TOKEN, &shutdown};
    SecBufferDesc controlDesc = {SECBUFFER_VERSION, 1, &control};
    // SCHANNEL_SHUTDOWN makes the next InitializeSecurityContextA call produce the close_notify
    // alert as its output token.
    if (ApplyControlToken(&context_, &controlDesc) != SEC_E_OK) return;
    SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
    SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
    ULONG attributes = 0;
    InitializeSecurityContextA(&credentials_, &context_, const_cast<char*>(host_.c_str()), kWanted, 0, 0, nullptr,
                               0, &context_, &outDesc, &attributes, nullptr);
    OwnedToken token(&out[0]);
    if (out[0].pvBuffer && out[0].cbBuffer > 0)
        SendAll(socket_, static_cast<const char*>(out[0].pvBuffer), out[0].cbBuffer, deadline_);
}

}  // namespace kqurl
