#pragma once
// The one form of web address the game hands to the system: https://HOST[:PORT][/...], printable
// ASCII only, nothing that a shell, a browser or a log line could read as more than one address.
#include <string>

namespace vr {

// The host of `url` in lower case when it is a well-formed https address; empty otherwise
// (another scheme, user names, spaces, control characters, NUL, a bad escape or port).
std::string httpsHost(const std::string& url);

}  // namespace vr
