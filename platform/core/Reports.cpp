#include "platform/core/Reports.h"

#include <cctype>
#include <cstdio>

namespace vr {

void failContent(const std::string& what) {
    throw ContentFailure(what);
}

namespace {
// `what` with every run of digits as one '#': "index 17 outside list of length 5" and
// "index 3 outside list of length 5" are the same kind of failure.
std::string withoutNumbers(const std::string& what) {
    std::string out;
    for (char c : what) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            out += c;
        else if (out.empty() || out.back() != '#')
            out += '#';
    }
    return out;
}
}  // namespace

void Reports::contentFailure(const std::string& behaviour, const std::string& object,
                             const std::string& step, const std::string& what,
                             const std::string& objectTemplate) {
    ++failures;
    const std::string who =
        objectTemplate.empty() ? "object " + object : "template " + objectTemplate;
    report("failure\n" + behaviour + "\n" + who + "\n" + step + "\n" + withoutNumbers(what),
           "content failure: " + behaviour + " on \"" + object + "\" (" + step + "): " + what,
           "content_failure");
}

void Reports::notice(const std::string& text) {
    report("notice\n" + text, text, "notice");
}

void Reports::report(const std::string& key, const std::string& line, const char* kind) {
    if (seen.count(key)) return;
    if (seen.size() >= kMaxKept) {
        // Said once, so that a flood of different failures cannot fill the memory or the log.
        if (dropped++ == 0) {
            const std::string last = "more than " + std::to_string(kMaxKept) +
                                     " different reports: later ones are not shown";
            lines.push_back(last);
            if (!quiet) std::fprintf(stderr, "%s\n", last.c_str());
            if (listener) listener("notice", last);
        }
        return;
    }
    seen.insert(key);
    lines.push_back(line);
    if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
    if (listener) listener(kind, line);
}

}  // namespace vr
