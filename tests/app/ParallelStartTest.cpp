// Application::start() loads the content on a second thread while the backend prepares.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/scene/Scene.h"
#include "tests/support/Files.h"

namespace vr {
namespace {

// A backend whose preparation waits for the content load to write its data folder: it can
// only see it when the load runs alongside.
class WaitingBackend final : public AppBackend {
public:
    // The same path the application gets as its data folder. Its appearance on disk is the sign
    // that prepare() waits for.
    std::filesystem::path folder;
    bool fail = false;
    bool sawLoad = false, attached = false, attachedAfterLoad = false;
    std::thread::id preparedOn;

    bool prepare(std::string& error) override {
        preparedOn = std::this_thread::get_id();
        // The deadline turns a load that never runs alongside into a failed check of sawLoad after
        // 60 s, where an open-ended wait would hang the test.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(folder) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Looked up again, because the loop ends both when the folder appears and when the time is
        // up.
        sawLoad = std::filesystem::exists(folder);
        if (fail) error = "no context";
        return !fail;
    }
    void attach(Runtime& rt) override {
        attached = true;
        // Objects in the scene at this point show that the loaded content was already in the
        // runtime when the backend was attached.
        attachedAfterLoad = rt.scene().objectCount() > 0;
    }
    bool poll(Runtime&) override { return true; }
    double elapsed() override { return 1.0 / 60.0; }
    void present(Runtime&, long long, bool) override {}
};

struct ParallelStartTest : ::testing::Test {
    testing_support::TempFolder temp{"vr-start"};
    // Bound to what temp hands out, so temp has to stay declared above it: members are initialised
    // in the order of declaration.
    const std::filesystem::path& dir = temp.path();

    // `out` only borrows the backend. The returned Application owns it, so the pointer must not be
    // used once that is gone.
    std::unique_ptr<Application> app(WaitingBackend*& out, bool fail) {
        AppOptions o;
        o.scene = "SampleScene";
        o.frameTime = 1.0 / 60.0;
        o.seed = 3;
        o.ads = false;
        o.fullscreen = true;
        o.dataDir = (dir / "data").string();
        auto b = std::make_unique<WaitingBackend>();
        b->folder = o.dataDir;
        b->fail = fail;
        // Taken before the move below, which leaves b empty.
        out = b.get();
        auto a = std::make_unique<Application>(std::move(o), std::move(b));
        a->runtime().reports().setQuiet(true);
        return a;
    }
};

TEST_F(ParallelStartTest, ContentLoadsWhileTheBackendPreparesAndFullScreenWaitsForThisThread) {
    WaitingBackend* backend = nullptr;
    auto a = app(backend, false);
    std::vector<std::pair<bool, std::thread::id>> switches;
    a->runtime().fullScreenSwitch = [&](bool on) {
        switches.push_back({on, std::this_thread::get_id()});
    };
    ASSERT_EQ(a->start(), std::nullopt);
    EXPECT_TRUE(backend->sawLoad);
    // Preparation stays on the thread that called start(), so it is the load that runs elsewhere.
    EXPECT_EQ(backend->preparedOn, std::this_thread::get_id());
    EXPECT_TRUE(backend->attachedAfterLoad);
    // The saved or asked-for full screen reaches the window once, from the window's thread.
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_TRUE(switches[0].first);
    EXPECT_EQ(switches[0].second, std::this_thread::get_id());
    EXPECT_TRUE(a->frame());
}

TEST_F(ParallelStartTest, ABackendThatCannotPrepareEndsTheStartAfterTheLoad) {
    WaitingBackend* backend = nullptr;
    auto a = app(backend, true);
    ::testing::internal::CaptureStderr();
    // start() gives nullopt when the game can go on to its frames, as in the test above, and an
    // exit code when it cannot.
    EXPECT_EQ(a->start(), 1);
    EXPECT_NE(
        ::testing::internal::GetCapturedStderr().find("cannot start the renderer: no context"),
        std::string::npos);
    EXPECT_FALSE(backend->attached);
}

}  // namespace
}  // namespace vr
