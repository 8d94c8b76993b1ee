// The scripted input parser (--input files): any text, then every event it gave fed into the
// input state frame by frame.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        vr::ScriptedInput script = vr::ScriptedInput::fromText(
            text, "fuzz", [](const std::string& op) { return op != "Unknown"; });
        vr::Input input;
        // The first frames one by one, then everything left at once.
        for (uint64_t frame = 1; frame <= 8; ++frame) {
            script.feed(frame, input);
            input.update(0.02f);
        }
        script.feed(script.lastFrame(), input);
        input.update(0.02f);
    } catch (const std::runtime_error&) {
        // A bad line: reported with its file and line, nothing fed.
    }
    return 0;
}
