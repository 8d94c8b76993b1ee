#pragma once
// Content failures and one-time notices. A content failure is thrown where content is missing
// (an empty or dead reference, a bad index, a missing component), caught at the boundary of the
// behaviour call, and reported once; the game goes on.
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vr {

class ContentFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void failContent(const std::string& what);

// Bounds-checked element access for lists that content fills.
template <class T>
T& at(std::vector<T>& list, int index, const char* listName = "list") {
    if (index < 0 || size_t(index) >= list.size())
        failContent(std::string("index ") + std::to_string(index) + " outside " + listName +
                    " of length " + std::to_string(list.size()));
    return list[size_t(index)];
}
template <class T>
const T& at(const std::vector<T>& list, int index, const char* listName = "list") {
    return at(const_cast<std::vector<T>&>(list), index, listName);
}

class Reports {
public:
    // At most this many different reports are kept and shown; past it, new ones are counted.
    static constexpr size_t kMaxKept = 200;

    // Reports a content failure once per behaviour, object and kind of failure: the object is
    // known by its template when it was cloned from one (`objectTemplate`), and the kind is
    // `what` with its numbers left out, so a failure that names a changing index or count is
    // still one failure.
    void contentFailure(const std::string& behaviour, const std::string& object,
                        const std::string& step, const std::string& what,
                        const std::string& objectTemplate = "");
    // A one-line notice for the player or maintainer, printed once per text.
    void notice(const std::string& text);

    int contentFailureCount() const { return failures; }
    // Reports not kept because kMaxKept were kept already.
    int droppedCount() const { return dropped; }
    const std::vector<std::string>& messages() const { return lines; }
    void setQuiet(bool q) { quiet = q; }
    // Called for every new report line (the flight recorder listens here).
    std::function<void(const std::string& kind, const std::string& line)> listener;

private:
    // Keeps and shows `line` the first time `key` comes.
    void report(const std::string& key, const std::string& line, const char* kind);

    std::set<std::string> seen;
    std::vector<std::string> lines;
    int failures = 0;
    int dropped = 0;
    bool quiet = false;
};

}  // namespace vr
