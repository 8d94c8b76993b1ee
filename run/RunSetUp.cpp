// The steps of the run's set-up, in the order whenCreated runs them.
#include "platform/core/Screen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/PlayerScriptPlatformer.h"
#include "run/Progress.h"
#include "run/RunKinds.h"

namespace vr {

namespace {
constexpr int kRunMaxWidth = 960;
constexpr float kSegmentStarts[] = {0, 100, 200, 300};

int setUpIndex(RandomStream& r, size_t length) {
    return r.range(0, int(length));
}
}  // namespace

void PlayerScriptPlatformer::chooseProjectile() {
    ChosenProjectile = setUpIndex(random(), templates.Projectiles.size());
}

void PlayerScriptPlatformer::hideBanners() {
    YouWin->setActive(false);
    YouLose->setActive(false);
    HurtLight->setActive(false);
}

void PlayerScriptPlatformer::buildTextTables() {
    RandomStream& rnd = random();
    winningQuotes = winningQuoteTable();
    ToBeUsedWinningQuotes = at(winningQuotes, rnd.range(0, 6));
    playerNames = playerNameTable();
    locationNames = locationNameTable();
    ChosenCountry = rnd.range(0, 205);
}

void PlayerScriptPlatformer::readStartLevel() {
    SettingsStore& store = service<SettingsStore>();
    // The daily run is the same on every device, whatever level each player has reached.
    outcome.CurrentLevelInt = playedAs(scene()) == RunKind::Daily ? 1 : startLevel(store);
    score.aimFor(outcome.CurrentLevelInt);
    startedAtLevel = outcome.CurrentLevelInt;
    startTime = time();
    startZ = object().position().z;
}

void PlayerScriptPlatformer::drawFog() {
    RandomStream& rnd = random();
    const float r = rnd.range(0.0f, 1.1f);
    const float g = rnd.range(0.0f, 1.1f);
    const float b = rnd.range(0.0f, 1.1f);
    const float a = rnd.range(0.0f, 1.1f);
    scene().graphics().fogColor = {r, g, b, a};
}

void PlayerScriptPlatformer::capResolution() {
    // Cap the render resolution at 960 wide, keeping the main camera's aspect ratio.
    const float aspect = scene().findWithTag("MainCamera")->get<Camera>().aspect;
    service<GameHost>().screen().capResolution(kRunMaxWidth, aspect);
}

void PlayerScriptPlatformer::showCharacter() {
    // Any other child would be the camera rig or the hurt light, or nothing at all, and the run
    // could never start.
    chosenPlayer = storedCharacter(service<SettingsStore>(), kCharacterCount, scene().reports());
    SceneObject& character = object().child(chosenPlayer);
    anim = ComponentRef<AnimationController>(character.get<AnimationController>());
    character.setActive(true);
}

void PlayerScriptPlatformer::dressCharacter() {
    // Searched after the character is shown, so that its own tagged parts are among them.
    ChosenPlayers = scene().findAllWithTag("TheChosenPlayer");
    for (const ObjectRef& part : ChosenPlayers) {
        Material& own = part->get<MeshRenderer>().ownMaterial();
        own.setTexture(Material::kMainTex, dressing.drawCharacterTexture(random()));
    }
}

void PlayerScriptPlatformer::findMoverAndBody() {
    motion.controller = ComponentRef<CharacterMover>(object().get<CharacterMover>());
    m_Body = ComponentRef<PhysicsBody>(object().get<PhysicsBody>());
}

ObjectRef PlayerScriptPlatformer::foundWithTag(const char* tag) {
    ObjectRef r = scene().findWithTag(tag);
    if (!r) failContent(std::string("no active object tagged \"") + tag + "\"");
    return r;
}

void PlayerScriptPlatformer::findTextsAndCamera() {
    LifeText = foundWithTag("LifeText");
    PointsText = foundWithTag("PointsText");
    LevelText = foundWithTag("LevelText");
    camera.MainCamera = foundWithTag("MainCamera");
}

void PlayerScriptPlatformer::placeCamera() {
    // At once: the frame tick eases it from here on.
    camera.changeAngle(random());
    camera.MainCamera->setLocalPosition(camera.ChosenPlayerCameraAngle);
}

void PlayerScriptPlatformer::startSounds() {
    Sounds = foundWithTag("Sounds");
    FXAudio = ComponentRef<AudioSource>(Sounds->child(0).get<AudioSource>());
    PlayerAudio = ComponentRef<AudioSource>(Sounds->child(1).get<AudioSource>());
    AmbientAudio = ComponentRef<AudioSource>(Sounds->child(2).get<AudioSource>());
    MusicAudio = ComponentRef<AudioSource>(Sounds->child(3).get<AudioSource>());
    MusicAudio->clip =
        at(MusicAudioClips, setUpIndex(random(), MusicAudioClips.size()), "MusicAudioClips");
    MusicAudio->play();
}

void PlayerScriptPlatformer::placeFirstSegments() {
    if (!templates.Platform) failContent("Platform is not set");
    const Quat rotation = object().rotation();
    for (float z : kSegmentStarts) {
        const TemplateRef segment =
            z == 0 && templates.FirstPlatform ? templates.FirstPlatform : templates.Platform;
        scene().clone(*segment, {0, 0, z}, rotation);
    }
}

}  // namespace vr
