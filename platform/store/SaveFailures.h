#pragma once
// A save that keeps failing for one cause (a full disk fails every flush alike) is said once,
// then counted: the count is said again at 2, 4, 8, ... failures, and once more when a save
// works again. So a failing disk takes a handful of report lines however long the game runs,
// and leaves the budget of reports to everything else.
#include <map>
#include <string>

namespace vr {

class SaveFailures {
public:
    // One more failure of `cause` (a text without names that change from one try to the next):
    // the line to report for it, or "" when this one is only counted.
    std::string failed(const std::string& cause);
    // A save went through: the line that says how many failed before it, or "" when none did.
    std::string succeeded();
    // Failures since the last save that went through.
    int count() const { return total; }

private:
    std::map<std::string, int> byCause;
    int total = 0;
};

}  // namespace vr
