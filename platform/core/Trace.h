#pragma once
// The flight recorder: one JSON object per line, {"f":FRAME,"t":GAME_CLOCK,"ev":KIND,...},
// written by the engine. Cheap when off: callers test on() before building a line.
//
// A record that cannot be written (a full disk) must not pass for a complete one: the first
// failed write closes the file, turns the recorder off and keeps the reason in failure(),
// which whoever opened it reports.
#include <cstdio>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace vr {

class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Opens the file; false when it cannot be written, with the reason in failure().
    bool open(const std::string& path);
    // Writes out what is buffered; false (and failure() says why) when it cannot be written.
    bool flush();
    void close();
    bool on() const { return out != nullptr; }
    // Why the file could not be opened or written; empty while all is well.
    const std::string& failure() const { return failed; }

    void setFrame(uint64_t frame, double time) {
        currentFrame = frame;
        currentTime = time;
    }
    // Writes {"f","t","ev"} followed by the members of `fields`.
    void event(const char* kind, const nlohmann::json& fields = nlohmann::json::object());

    // Behaviour classes whose objects the per-frame line lists.
    std::set<std::string> watched;

private:
    void fail(int error);

    std::FILE* out = nullptr;
    std::string failed;
    uint64_t currentFrame = 0;
    double currentTime = 0;
};

}  // namespace vr
