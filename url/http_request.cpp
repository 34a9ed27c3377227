/*
 * Assembles one HTTP/1.0 GET or POST request as text, the body appended after the empty line.
 */
#include "http_request.h"

namespace kqurl {

std::string BuildHttpRequest(const Address& address, const std::string& extraHeader,
                             const std::string* body) {
    const size_t bodyLength = body ? body->size() : 0;
    std::string request;
    // 400 covers the fixed lines; the reserve only sizes the buffer, and a larger request still
    // grows.
    request.reserve(400 + address.path.size() + address.host.size() + extraHeader.size() +
                    bodyLength);
    request += body ? "POST " : "GET ";
    request += address.path.empty() ? "/" : address.path;
    request += " HTTP/1.0\r\n";
    request +=
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
        "application/vnd.ms-excel, application/msword, application/vnd.ms-powerpoint, */*\r\n";
    request += "Accept-Language: en-us\r\n";
    request += "Accept-Encoding: gzip, deflate\r\n";
    request += "User-Agent: Mozilla/4.0\r\n";
    // A POST with an empty body gets no Content-Length line.
    if (bodyLength != 0) request += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    request += "Host: ";
    request += address.host;
    request += "\r\n";
    request += extraHeader;
    // The empty line that ends the header section; with an empty extraHeader it follows "Host"
    // directly.
    request += "\r\n";
    if (bodyLength != 0) request += *body;
    return request;
}

}  // namespace kqurl
