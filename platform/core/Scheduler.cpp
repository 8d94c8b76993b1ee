#include "platform/core/Scheduler.h"

#include <algorithm>

namespace vr {

namespace {
// std heap functions build a max-heap; invert to pop the earliest.
bool later(const Scheduler::Entry& a, const Scheduler::Entry& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.sequence > b.sequence;
}
}  // namespace

void Scheduler::add(Behaviour& b, std::string operation, std::function<void()> call, double due,
                    double period) {
    entries.push_back({&b, std::move(operation), std::move(call), due, period, nextSequence++});
    std::push_heap(entries.begin(), entries.end(), later);
}

void Scheduler::runDue(double now, const std::function<void(const Entry&)>& run) {
    while (!entries.empty() && entries.front().due <= now + kDueSlack) {
        std::pop_heap(entries.begin(), entries.end(), later);
        Entry e = std::move(entries.back());
        entries.pop_back();
        if (e.period > 0) {
            Entry next = e;
            next.due = e.due + e.period;
            next.sequence = nextSequence++;
            entries.push_back(std::move(next));
            std::push_heap(entries.begin(), entries.end(), later);
        }
        // The call may cancel or add entries; the heap stays consistent either way.
        run(e);
    }
}

void Scheduler::cancel(const Behaviour& b) {
    const auto before = entries.size();
    std::erase_if(entries, [&](const Entry& e) { return e.behaviour == &b; });
    if (entries.size() != before) std::make_heap(entries.begin(), entries.end(), later);
}

void Routines::start(Behaviour& b, std::function<bool()> step) {
    routines.push_back({&b, std::move(step)});
}

void Routines::resumeAll(
    const std::function<bool(Behaviour&, const std::function<bool()>&)>& run) {
    const size_t n = routines.size();  // routines started now wait until the next frame
    for (size_t i = 0; i < n; ++i) {
        if (routines[i].done) continue;
        auto step = routines[i].step;  // the call may start routines and move the vector
        const bool more = run(*routines[i].behaviour, step);
        if (!more) routines[i].done = true;
    }
    std::erase_if(routines, [](const Routine& r) { return r.done; });
}

void Routines::cancel(const Behaviour& b) {
    for (auto& r : routines)
        if (r.behaviour == &b) r.done = true;
}

}  // namespace vr
