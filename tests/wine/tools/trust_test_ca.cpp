// Run by the TLS tests' launcher: adds the test certificate authority (a DER file
// named on the command line) to the machine's "Root" store of the Wine prefix the
// tool runs in, and nowhere else. Adding the same authority again replaces it.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

static bool ReadAll(const char* path, std::vector<BYTE>* bytes) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size > 0 && size < (1u << 20);
    if (ok) {
        bytes->resize(size);
        DWORD read = 0;
        ok = ReadFile(file, bytes->data(), size, &read, nullptr) && read == size;
    }
    CloseHandle(file);
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust_test_ca CA.der\n");
        return 2;
    }
    std::vector<BYTE> der;
    if (!ReadAll(argv[1], &der)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 3;
    }
    // The machine's store: the user's "Root" store asks the user before it adds.
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0,
                                    CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
    if (!root) {
        std::fprintf(stderr, "cannot open the Root store: %lu\n", GetLastError());
        return 4;
    }
    const BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(),
                                                        static_cast<DWORD>(der.size()),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    const DWORD error = GetLastError();
    CertCloseStore(root, 0);
    if (!added) {
        std::fprintf(stderr, "cannot add the authority: %lu\n", error);
        return 5;
    }
    return 0;
}
