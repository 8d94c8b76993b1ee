#pragma once
// The input storm: seeded random input through the real application (headless, adverts on) —
// keys (a remote's back, menu and play/pause among them), pad buttons and axes, taps and drags at
// random places and the calls by name the content offers — and after each storm a probe that
// lets go of everything and tries the ways a player lifts a pause (the pad's east button, the
// remote's back, P, taps on RESUME, NO or Close where they show). A round whose probe never sees
// the game running again is a pause nothing lifts: a stuck state.
//
// The storm never asks to quit: it presses Escape and the pad's back button (which end a run on
// their release) only while a pause, a card or a menu has the keys, so that their release is
// never seen. What still ends the game (YES on the quit question) starts it again, counted.
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frontend/HowToPlay.h"
#include "frontend/OptionsScreen.h"
#include "frontend/PauseMenu.h"
#include "frontend/QuitQuestion.h"
#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiDraw.h"

namespace vr::storm {

struct StormSettings {
    uint64_t seed = 1;
    int rounds = 2;          // storm and probe, one after the other, this many times
    int stormFrames = 1500;  // of random input, each round
    int probeFrames = 1200;  // at most, for the probe to see the game running again
    std::string dataDir;     // the game's data folder (kept between restarts)
};

struct StormCounts {
    long long frames = 0;
    long long pauses = 0;                  // the game went from running to paused
    long long adverts = 0;                 // advert cards shown
    long long loads = 0;                   // scenes that replaced another
    long long quits = 0;                   // the game ended and was started again
    long long stuck = 0;                   // rounds whose probe never got the game running
    std::vector<std::string> stuckStates;  // what each stuck state looked like
};

// The operations the storm calls by name: those the content offers, none that ends the game or
// leaves it for a web page.
inline const std::vector<std::string>& stormOperations() {
    static const std::vector<std::string> ops = {"PauseGame",
                                                 "ResumeGame",
                                                 "ChangeLevel",
                                                 "AnticipatedChangeLevel",
                                                 "RestartLevel",
                                                 "AnticipateRestart",
                                                 "RestartRun",
                                                 "ShowBigInt",
                                                 "ShowBigAd",
                                                 "RequestInterstitial",
                                                 "FirstLevel",
                                                 "AskQuit",
                                                 "CloseQuestion",
                                                 "OpenOptions",
                                                 "CloseOptions",
                                                 "ShowOptions",
                                                 "ShowHowToPlay",
                                                 "QuitToTitle",
                                                 "Toss",
                                                 "ShootNow",
                                                 "ActivateShield",
                                                 "ChangeMusicVolume",
                                                 "ChangeReducedMotion"};
    return ops;
}

// The centre of the text `label` where this frame's UI shows it.
inline bool textShownAt(Runtime& rt, const std::string& label, Vec2& at) {
    for (const UiPrimitive& p : rt.renderFrame().ui)
        if (p.kind == UiPrimitive::Kind::Text && p.text == label) {
            at = p.rect.min + p.rect.size * 0.5f;
            return true;
        }
    return false;
}

// Reasons, scene and what the screen offers, for a stuck state's report.
inline std::string describe(Runtime& rt) {
    std::string s = "scene " + rt.scene().name() + ", paused for";
    if (rt.pausedFor(PauseReason::Away)) s += " away";
    if (rt.pausedFor(PauseReason::Menu)) s += " menu";
    if (rt.pausedFor(PauseReason::Advert)) s += " advert";
    if (rt.ads().cardShown()) s += ", card up";
    if (rt.loadUnderway()) s += ", loading " + rt.pendingSceneName();
    std::string shown;
    for (const UiPrimitive& p : rt.renderFrame().ui)
        if (p.kind == UiPrimitive::Kind::Text && !p.text.empty() && p.text.size() < 20)
            shown += (shown.empty() ? "" : "|") + p.text;
    static const char* const states[] = {"running",        "open",     "in options",
                                         "in how to play", "counting", "leaving"};
    rt.scene().forEachObject([&](SceneObject& o) {
        if (const PauseMenu* m = o.find<PauseMenu>())
            s += std::string(", pause menu ") + states[int(m->state())] +
                 (o.activeInHierarchy() ? "" : " (inactive)") +
                 (m->isStarted() ? "" : " (unstarted)");
    });
    rt.scene().forEachLive<OptionsScreen>([&](OptionsScreen& o) {
        if (o.isOpen()) s += ", options open";
    });
    rt.scene().forEachLive<QuitQuestion>([&](QuitQuestion& q) {
        if (q.asking()) s += ", quit asked";
    });
    rt.scene().forEachLive<HowToPlay>([&](HowToPlay& h) {
        if (h.showing()) s += ", how to play up";
    });
    return s + ", shows " + (shown.empty() ? "nothing" : shown);
}

class InputStorm {
public:
    explicit InputStorm(StormSettings s) : settings(std::move(s)), rng(settings.seed) {
        for (const std::string& op : stormOperations())
            if (op.find("Level") == std::string::npos && op.find("Restart") == std::string::npos &&
                op != "QuitToTitle")
                quietOps.push_back(op);
    }

    StormCounts run() {
        for (int r = 0; r < settings.rounds; ++r) {
            storm();
            if (!probe()) {
                ++counts.stuck;
                counts.stuckStates.push_back("round " + std::to_string(r + 1) + ": " +
                                             describe(app->runtime()));
                restart();  // nothing more can happen in this game
            }
        }
        if (app) app->finish();
        return counts;
    }

private:
    using Kind = InputEvent::Kind;

    // One frame of the game, with `feed` as this frame's input; false when the game ended (it is
    // then started again).
    template <class Feed>
    bool frame(Feed&& feed) {
        if (!app) launch();
        Runtime& rt = app->runtime();
        // What the last frame left.
        if (rt.paused() && !wasPaused) ++counts.pauses;
        if (rt.ads().cardShown() && !cardWas) ++counts.adverts;
        if (&rt.scene() != sceneWas && sceneWas) ++counts.loads;
        wasPaused = rt.paused();
        cardWas = rt.ads().cardShown();
        sceneWas = &rt.scene();
        pending.clear();
        feed(rt);
        ++counts.frames;
        if (app->frame()) return true;
        ++counts.quits;
        restart();
        return false;
    }

    void launch() {
        AppOptions options;
        options.headless = true;
        options.frameTime = 1.0 / 60.0;
        options.seed = settings.seed + counts.quits;
        options.dataDir = settings.dataDir;
        options.ads = true;
        app = std::make_unique<Application>(options);
        app->addInputSource([this](Runtime& rt) {
            for (const InputEvent& e : pending) rt.input().push(e);
        });
        if (app->start()) throw std::runtime_error("the game did not start");
        app->runtime().reports().setQuiet(true);
        held.clear();
        pointerDown = false;
        wasPaused = cardWas = false;
        sceneWas = nullptr;
    }
    void restart() {
        if (app) app->finish();
        app.reset();
    }

    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    float between(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // Whether a press now is claimed by a pause, a card or a menu, so that its release is never
    // seen by the run (Input::claimPresses).
    static bool claimed(Runtime& rt) {
        return rt.paused() || rt.ads().cardShown() || rt.scene().liveCount<UiButton>() > 0;
    }

    void press(Key k, bool down) {
        InputEvent e{.kind = down ? Kind::KeyDown : Kind::KeyUp, .key = k};
        pending.push_back(e);
        const int id = int(k);
        if (down)
            held.insert(id);
        else
            held.erase(id);
    }
    void button(int b, bool down) {
        pending.push_back({.kind = down ? Kind::PadDown : Kind::PadUp, .index = b});
        if (down)
            held.insert(kPadBase + b);
        else
            held.erase(kPadBase + b);
    }
    void pointer(Kind k, Vec2 at) {
        pending.push_back({.kind = k, .position = at});
        pointerDown = k != Kind::PointerUp;
    }

    void storm() {
        static const Key keys[] = {Key::Space, Key::Escape, Key::Return, Key::Left, Key::Right,
                                   Key::Up,    Key::Down,   Key::A,      Key::D,    Key::W,
                                   Key::S,     Key::P,      Key::Back,   Key::Menu, Key::PlayPause};
        const auto& ops = stormOperations();
        for (int f = 0; f < settings.stormFrames; ++f) {
            frame([&](Runtime& rt) {
                const Screen& screen = rt.screen();
                const Vec2 size{float(screen.width), float(screen.height)};
                // Orders of events go wrong most where a scene changes: the storm thickens,
                // with calls, for a while after each load.
                if (&rt.scene() != stormScene) {
                    stormScene = &rt.scene();
                    thickFrames = kThickFrames;
                }
                const bool thick = thickFrames > 0 && thickFrames-- > 0;
                const int events = roll(thick ? 3 : 8) == 0 ? 1 + roll(3) : 0;
                for (int i = 0; i < events; ++i) {
                    switch (thick && roll(2) ? 9 : roll(10)) {
                        case 0:
                        case 1:
                        case 2: {
                            const Key k = keys[roll(int(std::size(keys)))];
                            const bool down = !held.count(int(k));
                            // Escape ends a run on a release the run saw begin.
                            if (down && k == Key::Escape && !claimed(rt)) break;
                            press(k, down);
                            break;
                        }
                        case 3:
                        case 4: {
                            const int b = roll(Input::kPadButtons);
                            const bool down = !held.count(kPadBase + b);
                            if (down && b == kPadBack && !claimed(rt)) break;  // as Escape
                            button(b, down);
                            break;
                        }
                        case 5: {
                            const float v = roll(3) == 0 ? 0.0f : between(-1, 1);
                            pending.push_back({.kind = Kind::PadAxis,
                                               .index = roll(Input::kPadAxes),
                                               .value = v});
                            break;
                        }
                        case 6:
                        case 7: {
                            const Vec2 at{between(0, size.x), between(0, size.y)};
                            // A tap, a drag begun, or the pointer moved or let go.
                            if (!pointerDown)
                                pointer(Kind::PointerDown, at);
                            else
                                pointer(roll(2) ? Kind::PointerMove : Kind::PointerUp, at);
                            break;
                        }
                        default: {
                            // The thick storm after a load asks for no other load, so that the
                            // adverts a load brings have time to come.
                            const auto& from = thick ? quietOps : ops;
                            pending.push_back({.kind = Kind::Call,
                                               .operation = from[size_t(roll(int(from.size())))]});
                            break;
                        }
                    }
                }
            });
        }
    }

    // Lets go of everything, then tries the ways out of a pause, one at a time, each given time
    // to work (a resume counts down for a few seconds); true once the game runs.
    bool probe() {
        if (!app) return true;
        frame([&](Runtime&) {
            for (int id : std::set<int>(held))
                if (id >= kPadBase)
                    button(id - kPadBase, false);
                else
                    press(Key(id), false);
            for (int a = 0; a < Input::kPadAxes; ++a)
                pending.push_back({.kind = Kind::PadAxis, .index = a, .value = 0});
            if (pointerDown) pointer(Kind::PointerUp, {0, 0});
        });
        constexpr int kTryEvery = 160;  // longer than the pause menu's count
        int step = 0;
        for (int f = 0; f < settings.probeFrames; ++f) {
            bool running = false;
            const bool alive = frame([&](Runtime& rt) {
                running = !rt.paused();
                if (running) return;
                const int phase = f % kTryEvery;
                if (phase == 0) try_(rt, step++, true);
                if (phase == 2) try_(rt, step - 1, false);
            });
            if (running) return true;
            if (!alive) return true;  // the probe's own press ended the game: it was not stuck
        }
        return false;
    }

    // Way `n` (taken in turn) pressed or let go; only while paused, so nothing reaches the run.
    void try_(Runtime& rt, int n, bool down) {
        static const char* const taps[] = {"Close", "NO", "RESUME"};
        switch (n % 6) {
            case 0:
                button(kPadEast, down);
                break;
            case 1:
                press(Key::Back, down);
                break;
            case 2:
                press(Key::P, down);
                break;
            default: {
                Vec2 at;
                if (down ? textShownAt(rt, taps[n % 6 - 3], at) : pointerDown)
                    pointer(down ? Kind::PointerDown : Kind::PointerUp, down ? at : lastTap);
                if (down) lastTap = at;
                break;
            }
        }
    }

    static constexpr int kPadBase = 1000;  // pad buttons among the held keys
    static constexpr int kThickFrames = 240;
    const Scene* stormScene = nullptr;
    std::vector<std::string> quietOps;  // the operations that load no scene
    int thickFrames = 0;

    StormSettings settings;
    std::mt19937_64 rng;
    StormCounts counts;
    std::unique_ptr<Application> app;
    std::vector<InputEvent> pending;
    std::set<int> held;
    bool pointerDown = false;
    Vec2 lastTap{0};
    bool wasPaused = false, cardWas = false;
    const Scene* sceneWas = nullptr;
};

}  // namespace vr::storm
