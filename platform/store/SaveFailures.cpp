#include "platform/store/SaveFailures.h"

namespace vr {

std::string SaveFailures::failed(const std::string& cause) {
    ++total;
    const int n = ++byCause[cause];
    if (n == 1) return cause;
    // Powers of two: a count that keeps growing is heard, but in ever fewer lines.
    if ((n & (n - 1)) == 0) return cause + " (" + std::to_string(n) + " times)";
    return "";
}

std::string SaveFailures::succeeded() {
    if (total == 0) return "";
    std::string line = "saved again after " + std::to_string(total) +
                       (total == 1 ? " failed save (" : " failed saves (");
    bool first = true;
    for (const auto& [cause, n] : byCause) {
        line += (first ? "" : "; ") + cause + (n > 1 ? ": " + std::to_string(n) + " times" : "");
        first = false;
    }
    byCause.clear();
    total = 0;
    return line + ")";
}

}  // namespace vr
