#include "run/PlayerScriptPlatformer.h"
#include "run/Saturating.h"

#include <cmath>

#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/Progress.h"

namespace vr {

VR_BEHAVIOUR(PlayerScriptPlatformer, s) {
    using P = PlayerScriptPlatformer;
    s.internal("controller", &P::controller)
        .internal("playerVelocity", &P::playerVelocity)
        .internal("groundedPlayer", &P::groundedPlayer)
        .field("playerSpeed", &P::playerSpeed)
        .field("PlayerLevel", &P::PlayerLevel)
        .field("ChosenFruit", &P::ChosenFruit)
        .field("ChosenTree", &P::ChosenTree)
        .field("PlayerLevelTarget", &P::PlayerLevelTarget)
        .internal("jumpHeight", &P::jumpHeight)
        .internal("gravityValue", &P::gravityValue)
        .field("PlayerLife", &P::PlayerLife)
        .field("ChosenDiffuseInt", &P::ChosenDiffuseInt)
        .field("onScreenStick", &P::onScreenStick)
        .field("inputX", &P::inputX)
        .field("inputZ", &P::inputZ)
        .field("PointsTarget", &P::PointsTarget)
        .internal("restartLevel", &P::restartLevel)
        .field("Points", &P::Points)
        .field("chosenPlayer", &P::chosenPlayer)
        .field("newPlatformer", &P::newPlatformer)
        .field("ListAudioClips", &P::ListAudioClips)
        .field("MusicAudioClips", &P::MusicAudioClips)
        .field("LifeText", &P::LifeText)
        .field("PointsText", &P::PointsText)
        .field("LevelText", &P::LevelText)
        .field("MainCamera", &P::MainCamera)
        .field("HurtObject", &P::HurtObject)
        .field("Bullet", &P::Bullet)
        .field("BigFire", &P::BigFire)
        .field("DummyObject", &P::DummyObject)
        .field("BigAd", &P::BigAd)
        .internal("ActionWasClicked", &P::ActionWasClicked)
        .field("textureLists", &P::textureLists)
        .field("FXAudio", &P::FXAudio)
        .field("PlayerAudio", &P::PlayerAudio)
        .field("AmbientAudio", &P::AmbientAudio)
        .field("MusicAudio", &P::MusicAudio)
        .field("Sounds", &P::Sounds)
        .field("Platform", &P::Platform)
        .field("FirstPlatform", &P::FirstPlatform)
        .field("GetGrounds", &P::GetGrounds)
        .field("GetMount", &P::GetMount)
        .field("GetPlane", &P::GetPlane)
        .field("GetSoil", &P::GetSoil)
        .field("shootcoolTime", &P::shootcoolTime)
        .field("youCanShootNow", &P::youCanShootNow)
        .internal("ChosenCountry", &P::ChosenCountry)
        .field("SceneLoader", &P::SceneLoader)
        .field("RunPuffObject", &P::RunPuffObject)
        .field("Environment", &P::Environment)
        .field("Trees", &P::Trees)
        .field("GroundObjects", &P::GroundObjects)
        .field("Obstacles", &P::Obstacles)
        .field("Flowers", &P::Flowers)
        .field("RandomObjects", &P::RandomObjects)
        .field("Clouds", &P::Clouds)
        .field("Projectiles", &P::Projectiles)
        .internal("CanSendProjectile", &P::CanSendProjectile)
        .internal("ChosenProjectile", &P::ChosenProjectile)
        .field("Skybox", &P::Skybox)
        .field("TreeMat", &P::TreeMat)
        .field("DiffuseMat", &P::DiffuseMat)
        .field("GetOne", &P::GetOne)
        .field("GetTwo", &P::GetTwo)
        .field("GetThree", &P::GetThree)
        .field("GetFour", &P::GetFour)
        .field("GetFive", &P::GetFive)
        .field("ChosenPlayers", &P::ChosenPlayers)
        .field("ChosenDiffuseMat", &P::ChosenDiffuseMat)
        .field("ChosenTreeMat", &P::ChosenTreeMat)
        .field("ChosenVectorOne", &P::ChosenVectorOne)
        .field("ChosenVectorTwo", &P::ChosenVectorTwo)
        .field("ChosenVectorThree", &P::ChosenVectorThree)
        .field("ChosenVectorFour", &P::ChosenVectorFour)
        .field("ChosenVectorFive", &P::ChosenVectorFive)
        .field("PlayerWon", &P::PlayerWon)
        .field("respawns", &P::respawns)
        .field("CurrentLevelInt", &P::CurrentLevelInt)
        .field("CameraVectors", &P::CameraVectors)
        .field("CameraVectorsY", &P::CameraVectorsY)
        .field("ChosenCameraVectors", &P::ChosenCameraVectors)
        .field("PlayerCameraVectors", &P::PlayerCameraVectors)
        .field("ChosenPlayerCameraAngle", &P::ChosenPlayerCameraAngle)
        .field("CameraYAdjust", &P::CameraYAdjust)
        .field("CameraFloatYAdjust", &P::CameraFloatYAdjust)
        .field("playerNames", &P::playerNames)
        .field("winningQuotes", &P::winningQuotes)
        .field("locationNames", &P::locationNames)
        .internal("ToBeUsedWinningQuotes", &P::ToBeUsedWinningQuotes)
        .internal("ChangedIsDone", &P::ChangedIsDone)
        .field("YouWin", &P::YouWin)
        .field("DirectionalLight", &P::DirectionalLight)
        .field("YouLose", &P::YouLose)
        .field("HurtLight", &P::HurtLight)
        .field("LookAtTarget", &P::LookAtTarget)
        .field("anim", &P::anim)
        .internal("m_Body", &P::m_Body)
        .field("m_Thrust", &P::m_Thrust);
    s.op("ChangetheView", &P::ChangetheView)
        .op("ChangePlayerCameraAngle", &P::ChangePlayerCameraAngle)
        .op("CallTheAction", &P::CallTheAction)
        .op("ActivateShield", &P::ActivateShield)
        .op("RunPuff", &P::RunPuff)
        .op("Toss", &P::Toss)
        .op("ShowHurtLight", &P::ShowHurtLight)
        .op("TurnOffHurtLight", &P::TurnOffHurtLight)
        .op("AnticipateRestart", &P::AnticipateRestart)
        .op("RestartLevel", &P::RestartLevel)
        .op("AnticipatedChangeLevel", &P::AnticipatedChangeLevel)
        .op("ChangeLevel", &P::ChangeLevel)
        .op("ShowBigInt", &P::ShowBigInt);
}

namespace {
// Texture offsets that pick one tile of a 5 x 5 palette atlas.
constexpr float kTextureOffsets[5] = {0, 0.2f, 0.4f, 0.6f, 0.8f};
constexpr int kRunMaxWidth = 960;
// The inputs read every frame, named by strings made once rather than on every call.
const std::string kVerticalAxis = "Vertical";
const std::string kHorizontalAxis = "Horizontal";
const std::string kJumpButton = "Jump";

int randomIndex(RandomStream& r, size_t length) {
    return r.range(0, int(length));
}
}  // namespace

void PlayerScriptPlatformer::whenCreated() {
    RandomStream& rnd = random();
    Scene& sc = scene();

    ChosenProjectile = randomIndex(rnd, Projectiles.size());
    scheduleRepeating("ChangePlayerCameraAngle", 5, 5);
    ChosenTree = randomIndex(rnd, Trees.size());
    CameraYAdjust = rnd.range(0, 5);
    CameraVectors = {-1, -1.5f, -2, -2.5f, 1, 1.5f, 2, 2.5f};
    CameraVectorsY = {1, 1.5f, 2, 2.5f, 3};
    {
        const int a = rnd.range(0, 8);
        const int b = rnd.range(0, 5);
        const int c = rnd.range(0, 4);
        ChosenCameraVectors = {at(CameraVectors, a), at(CameraVectorsY, b), at(CameraVectors, c)};
    }
    YouWin->setActive(false);
    YouLose->setActive(false);
    HurtLight->setActive(false);
    winningQuotes = winningQuoteTable();
    ToBeUsedWinningQuotes = at(winningQuotes, rnd.range(0, 6));
    playerNames = playerNameTable();
    locationNames = locationNameTable();
    ChosenCountry = rnd.range(0, 205);
    scene().graphics().skyMaterial = at(Skybox, randomIndex(rnd, Skybox.size()), "Skybox");
    youCanShootNow = 0;

    SettingsStore& store = service<SettingsStore>();
    CurrentLevelInt = startLevel(store);
    PlayerLevelTarget = saturatingMul(CurrentLevelInt, 10);

    {
        const float r = rnd.range(0.0f, 1.1f);
        const float g = rnd.range(0.0f, 1.1f);
        const float b = rnd.range(0.0f, 1.1f);
        const float a = rnd.range(0.0f, 1.1f);
        scene().graphics().fogColor = {r, g, b, a};
    }

    {
        // Cap the render resolution at 960 wide, keeping the main camera's aspect ratio.
        const float aspect = sc.findWithTag("MainCamera")->get<Camera>().aspect;
        service<GameHost>().screen().capResolution(kRunMaxWidth, aspect);
    }

    ChosenDiffuseInt = randomIndex(rnd, DiffuseMat.size());
    ChosenDiffuseMat = at(DiffuseMat, ChosenDiffuseInt, "DiffuseMat");
    ChosenTreeMat = at(TreeMat, randomIndex(rnd, TreeMat.size()), "TreeMat");
    for (Vec2* v : {&ChosenVectorOne, &ChosenVectorTwo, &ChosenVectorThree, &ChosenVectorFour,
                    &ChosenVectorFive}) {
        v->x = kTextureOffsets[rnd.range(0, 5)];
        v->y = kTextureOffsets[rnd.range(0, 5)];
    }
    GetOne = sc.findAllWithTag("One");

    // Any other child would be the camera rig or the hurt light, or nothing at all, and the run
    // could never start.
    chosenPlayer = storedCharacter(store, kCharacterCount, sc.reports());
    SceneObject& character = object().child(chosenPlayer);
    anim = ComponentRef<AnimationController>(character.get<AnimationController>());
    character.setActive(true);

    ChosenPlayers = sc.findAllWithTag("TheChosenPlayer");
    for (const ObjectRef& part : ChosenPlayers) {
        Material& own = part->get<MeshRenderer>().ownMaterial();
        own.setTexture(Material::kMainTex,
                       at(textureLists, randomIndex(rnd, textureLists.size()), "textureLists"));
    }

    controller = ComponentRef<CharacterMover>(object().get<CharacterMover>());
    m_Body = ComponentRef<PhysicsBody>(object().get<PhysicsBody>());

    auto found = [&](const char* tag) {
        ObjectRef r = sc.findWithTag(tag);
        if (!r) failContent(std::string("no active object tagged \"") + tag + "\"");
        return r;
    };
    LifeText = found("LifeText");
    PointsText = found("PointsText");
    LevelText = found("LevelText");
    MainCamera = found("MainCamera");

    ChosenPlayerCameraAngle = at(PlayerCameraVectors, randomIndex(rnd, PlayerCameraVectors.size()),
                                 "PlayerCameraVectors");
    MainCamera->setLocalPosition(ChosenPlayerCameraAngle);

    Sounds = found("Sounds");
    FXAudio = ComponentRef<AudioSource>(Sounds->child(0).get<AudioSource>());
    PlayerAudio = ComponentRef<AudioSource>(Sounds->child(1).get<AudioSource>());
    AmbientAudio = ComponentRef<AudioSource>(Sounds->child(2).get<AudioSource>());
    MusicAudio = ComponentRef<AudioSource>(Sounds->child(3).get<AudioSource>());
    MusicAudio->clip =
        at(MusicAudioClips, randomIndex(rnd, MusicAudioClips.size()), "MusicAudioClips");
    MusicAudio->play();

    if (!Platform) failContent("Platform is not set");
    const Quat rotation = object().rotation();
    for (float z : {0.0f, 100.0f, 200.0f, 300.0f})
        sc.clone(z == 0 && FirstPlatform ? *FirstPlatform : *Platform, {0, 0, z}, rotation);
}

void PlayerScriptPlatformer::frameTick() {
    aimCamera();
    throwTrigger();
    easeCamera();
    leanAndDrop();
    stateEffects();
    lossByLife();
    win();
    lossByFalling();
    deathState();
    readInput();
    showTexts();
    groundContact();
    forwardMove();
    jump();
    gravityMove();
    jumpStateCue();
    quitKeys();
    attackStateCue();
    hurtStateCue();
}

void PlayerScriptPlatformer::throwTrigger() {
    if (inputZ <= -0.1f && Points != 0 && youCanShootNow < time()) {
        Toss();
        youCanShootNow = time() + shootcoolTime;
    }
}

void PlayerScriptPlatformer::readInput() {
    Input& in = input();
    OnScreenJoystick& stick = onScreenStick.get();
    float v = stick.vertical;
    if (stick.snapVertical) v = stick.snap(v, OnScreenJoystick::Axis::Vertical);
    inputZ = in.axis(kVerticalAxis) + v;
    float h = stick.horizontal;
    if (stick.snapHorizontal) h = stick.snap(h, OnScreenJoystick::Axis::Horizontal);
    inputX = in.axis(kHorizontalAxis) + h;
}

void PlayerScriptPlatformer::groundContact() {
    groundedPlayer = controller->isGrounded();
    if (groundedPlayer && playerVelocity.y < 0) playerVelocity.y = 0;
}

void PlayerScriptPlatformer::forwardMove() {
    const Vec3 move = restartLevel || PlayerWon ? Vec3(0) : Vec3(inputX, playerVelocity.y, 1);
    controller->move(move * frameTime() * playerSpeed);
}

void PlayerScriptPlatformer::jump() {
    Input& in = input();
    const bool request = ActionWasClicked || in.buttonReleased(kJumpButton) ||
                         in.padButtonReleased(0) || in.keyReleased(Key::Space);
    if (!request) return;
    AnimationController& a = anim.get();
    if (!a.flag("JUMP") && object().position().y <= 20.0f) {
        playerVelocity.y += std::sqrt(-(jumpHeight * gravityValue));
        a.setFlag("JUMP", true);
    }
    ActionWasClicked = false;
}

void PlayerScriptPlatformer::gravityMove() {
    playerVelocity.y += gravityValue * frameTime();
    controller->move(playerVelocity * frameTime());
}

void PlayerScriptPlatformer::jumpStateCue() {
    AnimationController& a = anim.get();
    if (!a.currentStateHasTag("JUMP")) return;
    if (!PlayerAudio->isPlaying() && a.flag("JUMP")) {
        PlayerAudio->clip = at(ListAudioClips, 1, "ListAudioClips");
        PlayerAudio->play();
    }
    a.setFlag("JUMP", false);
}

void PlayerScriptPlatformer::quitKeys() {
    if (input().keyReleased(Key::Escape) || input().padButtonReleased(9))
        service<GameHost>().quit();
}

void PlayerScriptPlatformer::attackStateCue() {
    AnimationController& a = anim.get();
    if (!a.currentStateHasTag("ATTACK")) return;
    if (a.flag("ATTACK")) {
        FXAudio->clip = at(ListAudioClips, 3, "ListAudioClips");
        FXAudio->play();
    }
    a.setFlag("ATTACK", false);
}

void PlayerScriptPlatformer::hurtStateCue() {
    AnimationController& a = anim.get();
    if (!a.currentStateHasTag("HURT")) return;
    a.setFlag("HURT", false);
    if (!PlayerAudio->isPlaying()) {
        PlayerAudio->clip = at(ListAudioClips, 0, "ListAudioClips");
        PlayerAudio->play();
    }
}

}  // namespace vr
