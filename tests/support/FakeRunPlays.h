#pragma once
// A RunPlays for the tests of the game's side: it says which kind of run is playing, keeps its
// runs in an in-memory store the test fills, and notes what the game asked of it. Starting a
// run loads the run scene as the runtime would; a play-back plays nothing, since the game's
// side only asks for it. It offers itself in the runtime's service table while it lives.
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Services.h"
#include "platform/scene/RunPlays.h"
#include "platform/store/RunStore.h"

namespace vr::testing_support {

class FakeRunPlays final : public RunPlays {
public:
    explicit FakeRunPlays(Runtime& rt) : rt(rt) { table().provide<RunPlays>(this); }
    ~FakeRunPlays() override { table().provide<RunPlays>(nullptr); }
    FakeRunPlays(const FakeRunPlays&) = delete;
    FakeRunPlays& operator=(const FakeRunPlays&) = delete;

    struct DailyStart {
        std::string date;
        uint64_t seed;
    };
    struct Playback {
        std::vector<uint8_t> replay;
        RunKind kind;
    };

    RunKind kind = RunKind::Play;
    std::string date;
    RunStore runs;  // in memory
    std::vector<RunResult> ended;
    std::vector<DailyStart> dailyStarts;
    std::vector<Playback> playbacks;

    RunKind runKind() const override { return kind; }
    // The date of the daily run, or of the daily run played back.
    std::string dailyDate() const override { return kind == RunKind::Play ? "" : date; }
    bool startDailyRun(const std::string& d, uint64_t seed) override {
        dailyStarts.push_back({d, seed});
        kind = RunKind::Daily;
        date = d;
        return rt.requestSceneLoad("SampleScene");
    }
    bool startPlayback(const std::vector<uint8_t>& replay, RunKind k) override {
        playbacks.push_back({replay, k});
        kind = k;
        date.clear();  // the test sets the date of a daily run played back
        return rt.requestSceneLoad("SampleScene");
    }
    void runEnded(const RunResult& result) override { ended.push_back(result); }
    const RunStore& keptRuns() const override { return runs; }

private:
    // The runtime offers its table to its scenes read-only; the table itself is the runtime's
    // own, so a test may put its stand-in there as the runtime puts the real one.
    ServiceTable& table() { return const_cast<ServiceTable&>(rt.sceneServices().services); }

    Runtime& rt;
};

}  // namespace vr::testing_support
