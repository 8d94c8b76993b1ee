/*
 * Accepts or refuses an https address and gives back its host in lower case. The whole string is
 * screened for length, scheme, characters and escapes first, then the authority is cut out and its
 * port and host are checked. A refusal at any step gives an empty string.
 */
#include "platform/content/WebAddress.h"

#include <cctype>
#include <string_view>

namespace vr {

namespace {

bool hexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The characters an address may hold as they are (unreserved, reserved and '%').
bool addressChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

// Dot-separated labels of letters, digits and inner hyphens.
bool hostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    // Running once more when start equals the size gives "a." a last, empty label, so a trailing
    // dot is refused; "a.b" stops with start at 4, past its size of 3.
    while (start <= host.size()) {
        const size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        start = dot + 1;
    }
    return true;
}

}  // namespace

std::string httpsHost(const std::string& url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() > 2048 || url.compare(0, kScheme.size(), kScheme) != 0) return {};
    for (size_t i = 0; i < url.size(); ++i) {
        if (!addressChar(url[i])) return {};
        if (url[i] == '%' &&
            (i + 2 >= url.size() || !hexDigit(url[i + 1]) || !hexDigit(url[i + 2])))
            return {};
    }
    const std::string_view rest = std::string_view(url).substr(kScheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const size_t colon = authority.find(':');
    // With no colon, substr(0, npos) takes the whole authority. A user name leaves '@' in the host
    // or the port, and both refuse it.
    const std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        // The length and digit tests must come before std::stoi, which throws on text without a
        // number or on one too large for int.
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string_view::npos ||
            std::stoi(std::string(port)) > 65535)
            return {};
    }
    if (!hostName(host)) return {};
    std::string lower(host);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace vr
