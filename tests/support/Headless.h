#pragma once
// A runtime set up to run without a window, the one way the tests and the benchmarks do it:
// quiet reports (they read the reports themselves), a fixed frame time so that a run repeats
// exactly, the content folder, the project settings and the scene to start with.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/app/Runtime.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/RandomStream.h"
#include "platform/input/Input.h"

namespace vr::testing_support {

struct HeadlessSetup {
    // Seconds per frame; none keeps the clock on the real time between frames.
    std::optional<double> frameTime;
    // The content folder; empty keeps the runtime's own (the game's content).
    std::filesystem::path content;
    // Reads project.json and rebuilds physics from it, as the game does at start.
    bool project = false;
    // Reads the content's input.json (the keys, buttons and axes the game defines).
    bool input = false;
    // Reseeds the runtime's random stream before the scene loads.
    std::optional<uint64_t> seed;
    // The scene loaded from the content; none when empty.
    std::string scene;
    // Otherwise, an empty live scene of this name becomes the active one, for scenes built in
    // code; none when empty.
    std::string emptyScene;
};

// Sets `rt` up as `setup` says. False when the project or the scene cannot be loaded; the
// runtime's reports say why.
inline bool setUpHeadless(Runtime& rt, const HeadlessSetup& setup) {
    rt.reports().setQuiet(true);
    if (setup.frameTime) rt.clock().setFixedFrameTime(*setup.frameTime);
    if (!setup.content.empty()) rt.content().setRoot(setup.content);
    try {
        if (setup.project) {
            rt.content().loadProject(rt.settings);
            rt.applySettings();
        }
        if (setup.input) rt.input().loadDefinitions((rt.content().root() / "input.json").string());
    } catch (const ContentError& e) {
        rt.reports().notice(e.what());
        return false;
    }
    if (setup.seed) static_cast<SeededRandom&>(rt.random()).reseed(*setup.seed);
    if (!setup.scene.empty()) return rt.loadSceneNow(setup.scene);
    if (!setup.emptyScene.empty()) rt.replaceScene(rt.makeScene(setup.emptyScene));
    return true;
}

// Runs `n` whole frames (steps 1-9 of the frame order), each as long as the fixed frame time.
inline void stepFrames(Runtime& rt, int n) {
    for (int i = 0; i < n; ++i) rt.step(0);
}

// A key or a pad button going down (or up) at the next frame.
inline void pushKey(Runtime& rt, Key k, bool down = true) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.key = k;
    rt.input().push(e);
}
inline void pushPad(Runtime& rt, int button, bool down = true) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp;
    e.index = button;
    rt.input().push(e);
}
// A press and its release, a frame each.
inline void tapKey(Runtime& rt, Key k) {
    pushKey(rt, k);
    stepFrames(rt, 1);
    pushKey(rt, k, false);
    stepFrames(rt, 1);
}
inline void tapPad(Runtime& rt, int button) {
    pushPad(rt, button);
    stepFrames(rt, 1);
    pushPad(rt, button, false);
    stepFrames(rt, 1);
}

}  // namespace vr::testing_support
