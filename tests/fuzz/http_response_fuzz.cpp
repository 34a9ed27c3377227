// The response reader on any bytes, fed in pieces whose sizes the input chooses:
// the result must equal a plain reading of the whole response.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http_response.h"

namespace {

// The rule written out once more, as simply as possible.
bool Reference(const std::string& response, std::string* body, bool* tooLong) {
    size_t characters = 0;
    *tooLong = false;
    for (size_t i = 0; i < response.size(); ++i) {
        if (i >= kqurl::ResponseReader::kMaxHeaderSection) {
            *tooLong = true;
            break;
        }
        if (response[i] == '\n') {
            if (characters == 0) {
                *body = response.substr(i + 1);
                return true;
            }
            characters = 0;
        } else if (response[i] != '\r') {
            ++characters;
        }
    }
    body->clear();
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t step = data[0] % 37 + 1;
    const std::string response(reinterpret_cast<const char*>(data) + 1, size - 1);
    kqurl::ResponseReader reader;
    for (size_t at = 0; at < response.size(); at += step) {
        const size_t n = response.size() - at < step ? response.size() - at : step;
        reader.Feed(response.data() + at, n);
    }
    std::string expected;
    bool tooLong = false;
    const bool ended = Reference(response, &expected, &tooLong);
    if (tooLong != reader.tooLong()) std::abort();
    if (!tooLong && (ended == reader.inHeader() || expected != reader.body())) std::abort();
    return 0;
}
