#include "platform/core/Reports.h"

#include <cstdio>

namespace vr {

void failContent(const std::string& what) { throw ContentFailure(what); }

void Reports::contentFailure(const std::string& behaviour, const std::string& object,
                             const std::string& step, const std::string& what) {
    const std::string line = "content failure: " + behaviour + " on \"" + object + "\" (" + step +
                             "): " + what;
    ++failures;
    if (!seen.insert(line).second) return;
    lines.push_back(line);
    if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
    if (listener) listener("content_failure", line);
}

void Reports::notice(const std::string& text) {
    if (!seen.insert(text).second) return;
    lines.push_back(text);
    if (!quiet) std::fprintf(stderr, "%s\n", text.c_str());
    if (listener) listener("notice", text);
}

}  // namespace vr
