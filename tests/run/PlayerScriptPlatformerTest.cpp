/*
 * Checks how a run is set up when its scene starts and what one tick then does with input,
 * movement, sounds and throws. One fixture builds the scene and leaves the start to each test,
 * because the start takes the random draws and reads the store and screen. A second fixture builds
 * on it, declares the axes and the jump button, and starts the scene at once. Tests push input
 * events or set fields on the run, step the runtime and read the results back from the run, the
 * player and the audio sources. A frame lasts 0.1 s, which the expected distances and speeds
 * depend on.
 */
#include "run/PlayerScriptPlatformer.h"

#include <cmath>
#include <filesystem>

#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

class RunSetupTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        buildScene();
    }
    // Lists each recorded draw as kind and range, such as "int 0:5", without the value drawn.
    // Comparing these lists pins the order of the draws as well as their bounds.
    std::vector<std::string> drawKinds() const {
        std::vector<std::string> out;
        for (auto& d : rnd->draws) {
            std::ostringstream s;
            s << d.kind << " " << d.lo << ":" << d.hi;
            out.push_back(s.str());
        }
        return out;
    }
};

// The queued values are used up strictly in order: 28 are pushed and 28 draws are expected. A draw
// added, removed or moved in the setup shifts every value after it, so many of the checks below
// would fail together.
TEST_F(RunSetupTest, DrawsInOrderAndFillsTheRecord) {
    // Projectile, tree, camera y adjust, camera a/b/c, quote, country, sky.
    for (float v : {0, 1, 3, 7, 4, 3, 5, 204, 0}) rnd->push(v);
    for (float v : {0.1f, 1.1f, 0.3f, 0.5f}) rnd->push(v);        // fog
    for (float v : {1, 1}) rnd->push(v);                          // diffuse, tree material
    // Each number from 0 to 4 becomes a multiple of 0.2: the first pair 1, 2 gives (0.2, 0.4) and
    // the last pair 4, 0 gives (0.8, 0).
    for (float v : {1, 2, 3, 4, 0, 1, 2, 3, 4, 0}) rnd->push(v);  // five offset pairs
    rnd->push(1);                                                 // texture of the one chosen part
    rnd->push(1);                                                 // camera viewpoint
    rnd->push(0);                                                 // music
    startScene();
    expectNoFailures();

    const std::vector<std::string> expected = {
        "int 0:1",   "int 0:2", "int 0:5",    "int 0:8",    "int 0:5",    "int 0:4",    "int 0:6",
        "int 0:205", "int 0:1", "real 0:1.1", "real 0:1.1", "real 0:1.1", "real 0:1.1", "int 0:2",
        "int 0:2",   "int 0:5", "int 0:5",    "int 0:5",    "int 0:5",    "int 0:5",    "int 0:5",
        "int 0:5",   "int 0:5", "int 0:5",    "int 0:5",    "int 0:2",    "int 0:2",    "int 0:1"};
    EXPECT_EQ(drawKinds(), expected);

    PlayerScriptPlatformer& r = *run;
    EXPECT_EQ(r.dressing.ChosenTree, 1);
    EXPECT_EQ(r.camera.CameraYAdjust, 3);
    EXPECT_EQ(r.camera.ChosenCameraVectors, Vec3(2.5f, 3, -2.5f));  // z from the first four only
    EXPECT_EQ(r.ToBeUsedWinningQuotes, "Imagination has a great deal to do with winning.");
    // 204 is the last valid index of the 205 names, so the upper bound in "int 0:205" is
    // exclusive.
    EXPECT_EQ(r.ChosenCountry, 204);
    EXPECT_EQ(r.locationNames.size(), 205u);
    EXPECT_EQ(r.locationNames[24], "Bosnia & Herzegovina");
    // Names must hold a plain ampersand, as entry 24 does, and not the HTML entity.
    for (const std::string& name : r.locationNames)
        EXPECT_EQ(name.find("&amp;"), std::string::npos) << name;
    EXPECT_EQ(r.playerNames.size(), 120u);
    EXPECT_EQ(r.playerNames[29], "Luke");
    // The second component is 1.1, the top of the drawn range, and must arrive without being
    // clamped to 1.
    EXPECT_EQ(rt.scene().graphics().fogColor, Color(0.1f, 1.1f, 0.3f, 0.5f));
    EXPECT_EQ(rt.scene().graphics().skyMaterial, r.dressing.Skybox[0]);
    EXPECT_EQ(r.dressing.ChosenDiffuseMat, r.dressing.DiffuseMat[1]);
    EXPECT_EQ(r.dressing.ChosenTreeMat, r.dressing.TreeMat[1]);
    EXPECT_EQ(r.dressing.ChosenVectorOne, Vec2(0.2f, 0.4f));
    EXPECT_EQ(r.dressing.ChosenVectorTwo, Vec2(0.6f, 0.8f));
    EXPECT_EQ(r.dressing.ChosenVectorFive, Vec2(0.8f, 0.0f));
    EXPECT_EQ(r.camera.ChosenPlayerCameraAngle, Vec3(2, 5, -9));
    // The chosen "angle" is used as a position: it becomes the camera's local position unchanged.
    EXPECT_EQ(camera->localPosition(), Vec3(2, 5, -9));
    EXPECT_FALSE(scene->findByPath("YouWin")->activeSelf());
    EXPECT_FALSE(scene->findByPath("HurtLight")->activeSelf());
    ASSERT_EQ(r.ChosenPlayers.size(), 1u);
    const Material& own = r.ChosenPlayers[0]->get<MeshRenderer>().currentMaterial();
    EXPECT_EQ(own.texture(Material::kMainTex), r.dressing.textureLists[1]);
    EXPECT_TRUE(r.MusicAudio->isPlaying());
    EXPECT_EQ(r.MusicAudio->clip, r.MusicAudioClips[0]);
    // Addresses are compared because the run must hold these very components. Effects and voice
    // need separate sources, since the sound cues treat them differently.
    EXPECT_EQ(&r.FXAudio.get(), &scene->findByPath("Sounds/Source0")->get<AudioSource>());
    EXPECT_EQ(&r.PlayerAudio.get(), &scene->findByPath("Sounds/Source1")->get<AudioSource>());
    EXPECT_EQ(r.LevelText, scene->findWithTag("LevelText"));
    EXPECT_TRUE(r.motion.controller.isValid());
    EXPECT_TRUE(r.m_Body.isValid());
    EXPECT_EQ(r.motion.youCanShootNow, 0);
}

TEST_F(RunSetupTest, FirstStartStoresLevelOneWithoutFlushing) {
    // Process id and test name keep test processes running at the same time out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vr-run-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left behind under the same name could hold a settings file, which would break
    // both the first-start condition and the check that no file exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    rt.setStore(std::make_unique<SettingsStore>(dir / SettingsStore::kFileName));
    startScene();
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 1);
    // The level can be read back from the store, but starting a run must not write the file yet.
    EXPECT_FALSE(std::filesystem::exists(dir / SettingsStore::kFileName));
    EXPECT_EQ(run->outcome.CurrentLevelInt, 1);
    EXPECT_EQ(run->score.PlayerLevelTarget, 10);
    std::filesystem::remove_all(dir);
}

// The target is ten per stored level, so level 4 gives 40 and overwrites the 7 set beforehand. The
// stored character picks the child to show, and the run must take its animation controller from
// that same child.
TEST_F(RunSetupTest, StoredLevelAndCharacterDecideTargetAndModel) {
    rt.store().setInt("CURRENTLEVEL", 4);
    run->score.PlayerLevelTarget = 7;
    rt.store().setInt("CHOSENPLAYER", 2);
    startScene();
    EXPECT_EQ(run->score.PlayerLevelTarget, 40);
    EXPECT_EQ(run->outcome.CurrentLevelInt, 4);
    EXPECT_TRUE(player->child(2).activeSelf());
    EXPECT_FALSE(player->child(0).activeSelf());
    EXPECT_EQ(&run->anim.get(), &player->child(2).get<AnimationController>());
}

TEST_F(RunSetupTest, MissingChosenPlayerShowsCharacterZero) {
    startScene();
    EXPECT_TRUE(player->child(0).activeSelf());
    EXPECT_FALSE(player->child(1).activeSelf());
}

// Widths above 960 are reduced to 960 and the height follows the aspect: 2560 by 1080 gives 960 *
// 1080 / 2560 = 405. Exactly 960 is still within the cap. An expected 0 by 0 means that no render
// size was set.
TEST_F(RunSetupTest, ResolutionCapKeepsTheAspect) {
    struct Case {
        int width, height;
        int expectWidth, expectHeight;
    };
    for (const Case& c : {Case{1280, 720, 960, 540}, Case{960, 540, 0, 0}, Case{800, 600, 0, 0},
                          Case{2560, 1080, 960, 405}}) {
        // The cap is applied during the start, so each case needs a scene that has not started.
        SetUp();
        Screen& screen = rt.screen();
        // Clears any render size from the case before. The second case expects 0 by 0 straight
        // after the first one produced 960 by 540.
        screen = Screen{};
        screen.width = c.width;
        screen.height = c.height;
        camera->get<Camera>().aspect = float(c.width) / float(c.height);
        startScene();
        EXPECT_EQ(screen.renderWidth, c.expectWidth) << c.width;
        EXPECT_EQ(screen.renderHeight, c.expectHeight) << c.width;
        TearDown();
    }
}

class RunTickTest : public RunSetupTest {
protected:
    void SetUp() override {
        RunSetupTest::SetUp();
        Input& in = rt.input();
        // With rates this high a key takes the axis to its full value, or back to zero, within one
        // 0.1 s tick, so the expected moves need no ramp.
        in.defineAxis({.name = "Horizontal",
                       .negativeKeys = {Key::Left},
                       .positiveKeys = {Key::Right},
                       .sensitivity = 1000,
                       .gravity = 1000});
        in.defineAxis({.name = "Vertical",
                       .negativeKeys = {Key::Down},
                       .positiveKeys = {Key::Up},
                       .sensitivity = 1000,
                       .gravity = 1000});
        in.defineButton({.name = "Jump", .keys = {Key::Space}, .padButtons = {0}});
        startScene();
        expectNoFailures();
    }
    void press(Key k) { rt.input().push({.kind = InputEvent::Kind::KeyDown, .key = k}); }
    void release(Key k) { rt.input().push({.kind = InputEvent::Kind::KeyUp, .key = k}); }
    // Press and release are queued together, so the button has to be noticed even though it is up
    // again before the tick ends.
    void pad(int button) {
        rt.input().push({.kind = InputEvent::Kind::PadDown, .index = button});
        rt.input().push({.kind = InputEvent::Kind::PadUp, .index = button});
    }
    AnimationController& anim() { return run->anim.get(); }
};

TEST_F(RunTickTest, RunsForwardAndSlidesWithKeysPlusStick) {
    player->setLocalPosition({0, 1000, 0});  // no ground: high enough never to fall out of the run
    const Vec3 start = player->position();
    frames(10);  // one second
    EXPECT_NEAR(player->position().z - start.z, 10, 1e-3);
    EXPECT_NEAR(player->position().x - start.x, 0, 1e-4);

    OnScreenJoystick& stick = run->motion.onScreenStick.get();
    stick.horizontal = 0.5f;
    press(Key::Right);
    rt.step(0);  // the first tick reads the input after the move
    const Vec3 from = player->position();
    frames(10);
    // Key and stick are added without a clamp: 1 + 0.5 = 1.5. At 10 units per second that is 15
    // units sideways over the ten frames.
    EXPECT_NEAR(run->motion.inputX, 1.5f, 1e-5);
    EXPECT_NEAR(player->position().x - from.x, 15, 1e-3);
    EXPECT_NEAR(player->position().z - from.z, 10, 1e-3);
    expectNoFailures();
}

TEST_F(RunTickTest, StepsRunInTheirOrder) {
    run->templates.Bullet = makeTemplate("Bullet", [&](SceneObject& o) {
        o.add<PhysicsBody>();
        rt.content().prototypes().create("a", &o);
        rt.content().prototypes().create("trail", &o).add<Trail>();
    });
    run->score.Points = 30;
    // The throw trigger sees last tick's input; the forward move sees this tick's.
    press(Key::Down);
    press(Key::Right);
    const float x0 = player->position().x;
    rt.step(0);
    EXPECT_EQ(run->score.Points, 30);
    EXPECT_NEAR(player->position().x - x0, 1.0f, 1e-4);
    rt.step(0);
    EXPECT_EQ(run->score.Points, 20);
    // The jump comes after the forward move: only the gravity move carries it this tick.
    release(Key::Down);
    release(Key::Right);
    rt.step(0);
    player->setLocalPosition({0, 5, player->position().z});
    // Drops the speed gained by falling in the earlier steps, so that the jump starts from zero.
    run->motion.playerVelocity = Vec3(0);
    run->motion.ActionWasClicked = true;
    const float y0 = player->position().y;
    rt.step(0);
    // The jump sets about 4.472, gravity takes off 10 * 0.1 = 1, and one 0.1 s move at 3.472 lifts
    // the runner by about 0.347.
    EXPECT_NEAR(player->position().y - y0, (std::sqrt(20.0f) - 1) * 0.1f, 1e-4);
}

// Winning stops the run forward while the gravity move goes on, so only the height changes.
TEST_F(RunTickTest, StoppedRunStillFallsAndJumps) {
    run->outcome.PlayerWon = true;
    const Vec3 start = player->position();
    frames(5);
    EXPECT_NEAR(player->position().x, start.x, 1e-5);
    EXPECT_NEAR(player->position().z, start.z, 1e-5);
    EXPECT_LT(player->position().y, start.y);
}

// The limit is inclusive: at 20 the jump leaves a speed of 4.472 - 1 = 3.472, while at 20.01 only
// gravity's -1 remains. A refused request is used up too, so it cannot fire later once the runner
// is lower.
TEST_F(RunTickTest, JumpRuleAtTheHeightLimit) {
    struct Case {
        float y;
        bool jumps;
    };
    for (const Case& c : {Case{20.0f, true}, Case{20.01f, false}}) {
        player->setLocalPosition({0, c.y, player->position().z});
        run->motion.playerVelocity = Vec3(0);
        // A flag left set by the first case would make the refused jump of the second look
        // accepted.
        anim().setFlag("JUMP", false);
        run->motion.ActionWasClicked = true;
        rt.step(0);
        const float expectVy = (c.jumps ? std::sqrt(20.0f) : 0.0f) - 10 * 0.1f;
        EXPECT_NEAR(run->motion.playerVelocity.y, expectVy, 1e-4) << c.y;
        EXPECT_EQ(anim().flag("JUMP"), c.jumps) << c.y;
        EXPECT_FALSE(run->motion.ActionWasClicked) << c.y;
    }
}

TEST_F(RunTickTest, TwoPressesBeforeATickGiveOneJump) {
    player->setLocalPosition({0, 1, 0});
    // Two presses whose calls have run (step 7 of an earlier frame) before the next tick.
    for (int i = 0; i < 2; ++i)
        rt.scene().callByName(run->object().ref(), "CallTheAction", CallReach::Object, "test");
    rt.scene().runQueuedCalls();
    rt.step(0);
    // Two requests count as one: the speed is that of a single jump, about 3.47, and not the sum
    // of two.
    EXPECT_NEAR(run->motion.playerVelocity.y, std::sqrt(20.0f) - 1, 1e-4);
    // Gives the controller time to enter the jump state, where the flag is cleared. A further jump
    // depends on that.
    frames(3);
    ASSERT_FALSE(anim().flag("JUMP"));
    run->motion.playerVelocity = Vec3(0);
    press(Key::Space);
    release(Key::Space);
    press(Key::Space);
    release(Key::Space);
    rt.step(0);
    EXPECT_NEAR(run->motion.playerVelocity.y, std::sqrt(20.0f) - 1, 1e-4);
    // Pad button 0 is a jump request too, once the jump state has cleared the flag.
    frames(3);
    EXPECT_FALSE(anim().flag("JUMP"));
    // This time the speed is kept instead of zeroed, because a jump adds to whatever vertical
    // speed the runner has.
    const float vy = run->motion.playerVelocity.y;
    pad(0);
    rt.step(0);
    EXPECT_NEAR(run->motion.playerVelocity.y, vy + std::sqrt(20.0f) - 1, 1e-4);
}

TEST_F(RunTickTest, SoundCuesFollowTheStateTags) {
    player->setLocalPosition({0, 1000, 0});  // no ground: high enough never to fall out of the run
    AudioSource& fx = run->FXAudio.get();
    AudioSource& voice = run->PlayerAudio.get();
    // Jump: plays once, only while the voice is silent.
    anim().setFlag("JUMP", true);
    // The first frame brings the controller into the state, and the tick of the second sees its
    // tag and plays the cue.
    frames(2);
    EXPECT_EQ(anim().currentTag(), "JUMP");
    EXPECT_EQ(voice.clip, run->ListAudioClips[1]);
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_FALSE(anim().flag("JUMP"));
    frames(10);  // clip and state over

    // Attack: restarts the effects source even while it plays.
    fx.clip = run->ListAudioClips[2];
    fx.play();
    anim().setFlag("ATTACK", true);
    frames(2);
    EXPECT_EQ(fx.clip, run->ListAudioClips[3]);
    EXPECT_FALSE(anim().flag("ATTACK"));
    frames(10);

    // Hurt: the flag is cleared at once, the sound does not depend on it.
    voice.stop();
    anim().setFlag("HURT", true);
    frames(2);
    EXPECT_EQ(anim().currentTag(), "HURT");
    EXPECT_FALSE(anim().flag("HURT"));
    EXPECT_EQ(voice.clip, run->ListAudioClips[0]);
    EXPECT_TRUE(voice.isPlaying());
    expectNoFailures();
}

TEST_F(RunTickTest, EscapeOrPadNineQuits) {
    press(Key::Escape);
    rt.step(0);
    EXPECT_FALSE(rt.quitRequested());  // released, not pressed
    release(Key::Escape);
    rt.step(0);
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(RunTickTest, PadNineQuits) {
    pad(9);
    rt.step(0);
    EXPECT_TRUE(rt.quitRequested());
}

// A throw costs 10 power and is refused only at exactly zero, so -5 drops to -15. Holding Down
// repeats the throw once the 0.5 s pause is over.
TEST_F(RunTickTest, ThrowTriggerNeedsPowerAndThePause) {
    auto& bullet = run->templates.Bullet;
    bullet = makeTemplate("Bullet", [&](SceneObject& o) {
        o.add<PhysicsBody>().useGravity = false;
        rt.content().prototypes().create("a", &o);
        rt.content().prototypes().create("trail", &o).add<Trail>();
    });
    press(Key::Down);
    run->score.Points = 0;
    // These frames also let the trigger, which reads the input one tick late, see Down as held.
    // The single step after power is set therefore throws at once.
    frames(3);
    EXPECT_FALSE(anim().flag("ATTACK"));
    run->score.Points = -5;  // any non-zero power throws
    rt.step(0);
    EXPECT_EQ(run->score.Points, -15);
    const float next = run->motion.youCanShootNow;
    EXPECT_NEAR(next, rt.clock().time() + 0.5f, 1e-5);
    // Four frames make 0.4 s, still inside the pause. The next two reach 0.6 s, which leaves room
    // for rounding around 0.5 s and is too short for a second throw.
    frames(4);
    EXPECT_EQ(run->score.Points, -15);
    frames(2);
    EXPECT_EQ(run->score.Points, -25);
}

}  // namespace
}  // namespace vr::testing
