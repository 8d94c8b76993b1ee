#pragma once
// Scripted input for headless runs and tests: one event a line, keyed by frame number.
//
//   # comment
//   10 key down right        key down/up NAME: space, escape, return, left, right, up, down,
//                            a, d, w, s, p, f11, left alt, right alt, and a remote's
//                            back, menu, play pause
//   12 pad down 0            pad down/up BUTTON-INDEX (0 south face ... 9 back, see Input.h)
//   20 axis 0 -0.8           pad axis INDEX VALUE (-1..1)
//   30 pointer down 100 200  pointer down/move/up X Y (drawable pixels; the mouse pointer)
//   50 call CallTheAction    an operation by name, called on every active behaviour offering it
//
// A script holds at most kMaxEvents events in a file of at most kMaxBytes: every event is kept
// in memory for the whole run, so a runaway generator is refused at start instead.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace vr {

class ScriptedInput {
public:
    // Says whether some behaviour offers the operation a "call" line names.
    using OperationCheck = std::function<bool(const std::string& operation)>;

    // An hour of play at 60 frames a second with four events in every frame still fits.
    static constexpr size_t kMaxEvents = 1'000'000;
    static constexpr uintmax_t kMaxBytes = uintmax_t(64) << 20;

    // Throws std::runtime_error naming the file and line for a bad line, a "call" of an
    // operation `known` does not know among them when it is given, and the event past
    // kMaxEvents; naming the file for a text longer than kMaxBytes.
    static ScriptedInput fromFile(const std::string& path, const OperationCheck& known = {});
    static ScriptedInput fromText(const std::string& text, const std::string& name = "input",
                                  const OperationCheck& known = {});

    // Pushes the events of `frame` (1-based, the frame about to run) into `input`.
    void feed(uint64_t frame, Input& input);
    uint64_t lastFrame() const { return events.empty() ? 0 : events.back().first; }

private:
    std::vector<std::pair<uint64_t, InputEvent>> events;  // sorted by frame, stable
    size_t next = 0;
};

}  // namespace vr
