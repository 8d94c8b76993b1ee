#pragma once
// Scheduled calls of a behaviour's operations by name, on the game clock, serviced at one point
// of the frame in due order (ties in the order they were made).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vr {

class Behaviour;

class Scheduler {
public:
    // Delays arrive as single-precision seconds (0.1f is a little over 0.1), while the clock adds
    // up frame times in double precision; a call this close to its time is due, so a delay of
    // five frames runs in the fifth frame.
    static constexpr double kDueSlack = 1e-6;

    struct Entry {
        Behaviour* behaviour;
        std::string operation;
        std::function<void()> call;
        double due;
        double period;  // 0: once
        uint64_t sequence;
    };
    void add(Behaviour& b, std::string operation, std::function<void()> call, double due,
             double period);
    // Runs every call due by `now`, earliest first; a repeating call runs once per period passed.
    // `run` wraps each call (the runtime's guard and flight recorder).
    void runDue(double now, const std::function<void(const Entry&)>& run);
    // Ends every pending call of a destroyed behaviour.
    void cancel(const Behaviour& b);
    void clear() { entries.clear(); }
    size_t pending() const { return entries.size(); }

private:
    std::vector<Entry> entries;  // a binary heap ordered by (due, sequence)
    uint64_t nextSequence = 0;
};

// Per-frame routines: a step function resumed once per frame until it returns false or its
// behaviour is destroyed.
class Routines {
public:
    void start(Behaviour& b, std::function<bool()> step);
    void resumeAll(const std::function<bool(Behaviour&, const std::function<bool()>&)>& run);
    void cancel(const Behaviour& b);
    void clear() { routines.clear(); }
    size_t running() const { return routines.size(); }

private:
    struct Routine {
        Behaviour* behaviour;
        std::function<bool()> step;
        bool done = false;
    };
    std::vector<Routine> routines;
};

}  // namespace vr
