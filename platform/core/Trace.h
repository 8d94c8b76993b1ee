#pragma once
// The flight recorder: one JSON object per line, {"f":FRAME,"t":GAME_CLOCK,"ev":KIND,...},
// written by the engine. Cheap when off: callers test on() before building a line.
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

    // Opens the file; false when it cannot be written.
    bool open(const std::string& path);
    void close();
    bool on() const { return out != nullptr; }

    void setFrame(uint64_t frame, double time) {
        currentFrame = frame;
        currentTime = time;
    }
    // Writes {"f","t","ev"} followed by the members of `fields`.
    void event(const char* kind, const nlohmann::json& fields = nlohmann::json::object());

    // Behaviour classes whose objects the per-frame line lists.
    std::set<std::string> watched;

private:
    std::FILE* out = nullptr;
    uint64_t currentFrame = 0;
    double currentTime = 0;
};

}  // namespace vr
