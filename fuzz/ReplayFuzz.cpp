// The replay reader (--replay, --verify, the kept runs): any bytes. A replay it takes must write
// back to bytes that read the same, and its frames must feed the input as any frame would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/input/Input.h"
#include "platform/input/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vr::ReplayReading read = vr::readReplay(data, size, 0);
    if (!read.replay) {
        // Refused: there must be a reason to give the player.
        if (read.error.empty()) std::abort();
        return 0;
    }
    const std::vector<uint8_t> again = vr::writeReplay(*read.replay);
    const vr::ReplayReading reread = vr::readReplay(again, 0);
    if (!reread.replay || !(reread.replay->start == read.replay->start) ||
        reread.replay->frames.size() != read.replay->frames.size() ||
        reread.replay->frameCount != read.replay->frameCount)
        std::abort();
    vr::Input input;
    input.defineAxis({.name = "Horizontal", .negativeKeys = {vr::Key::Left}, .padAxes = {0}});
    input.restore(read.replay->start.input);
    for (const vr::ReplayFrame& f : read.replay->frames) {
        for (const vr::InputEvent& e : f.events) input.push(e);
        input.update(f.frameTime ? float(*f.frameTime) : 1.0f / 60);
    }
    return 0;
}
