/*
 * Binds the run's state and operations to names, sets the run up once, then drives it frame by
 * frame. The state is split into parts (motion, score, dressing, camera, templates, outcome) held
 * by one object. The frame's steps take no arguments and hand nothing back here, so they meet
 * through that shared state. Order is therefore the main rule: a step sees what earlier steps
 * left, and what a later step writes waits for the next frame.
 */
#include "run/PlayerScriptPlatformer.h"

#include "platform/scene/Graphics.h"
#include "platform/scene/Scene.h"

namespace vr {

// An entry with two member pointers reaches into a part: "PlayerLife" goes through P::score to
// RunScore::PlayerLife. The name itself carries no part, so a member can move to another part by
// changing its pointers while the string stays the same. Names must therefore differ across all
// the parts. The compiler checks the pointers but not the strings, so a misspelt name still
// builds.
VR_BEHAVIOUR(PlayerScriptPlatformer, s) {
    using P = PlayerScriptPlatformer;
    s.internal("controller", &P::motion, &RunMotion::controller)
        .internal("playerVelocity", &P::motion, &RunMotion::playerVelocity)
        .internal("groundedPlayer", &P::motion, &RunMotion::groundedPlayer)
        .field("playerSpeed", &P::motion, &RunMotion::playerSpeed)
        .field("PlayerLevel", &P::score, &RunScore::PlayerLevel)
        .field("ChosenFruit", &P::dressing, &RunDressing::ChosenFruit)
        .field("ChosenTree", &P::dressing, &RunDressing::ChosenTree)
        .field("PlayerLevelTarget", &P::score, &RunScore::PlayerLevelTarget)
        .internal("jumpHeight", &P::motion, &RunMotion::jumpHeight)
        .internal("gravityValue", &P::motion, &RunMotion::gravityValue)
        .field("PlayerLife", &P::score, &RunScore::PlayerLife)
        .field("ChosenDiffuseInt", &P::dressing, &RunDressing::ChosenDiffuseInt)
        .field("onScreenStick", &P::motion, &RunMotion::onScreenStick)
        .field("inputX", &P::motion, &RunMotion::inputX)
        .field("inputZ", &P::motion, &RunMotion::inputZ)
        .field("PointsTarget", &P::score, &RunScore::PointsTarget)
        .internal("restartLevel", &P::outcome, &RunOutcome::restartLevel)
        .field("Points", &P::score, &RunScore::Points)
        .field("chosenPlayer", &P::chosenPlayer)
        .field("newPlatformer", &P::templates, &RunTemplates::newPlatformer)
        .field("ListAudioClips", &P::ListAudioClips)
        .field("MusicAudioClips", &P::MusicAudioClips)
        .field("LifeText", &P::LifeText)
        .field("PointsText", &P::PointsText)
        .field("LevelText", &P::LevelText)
        .field("MainCamera", &P::camera, &RunCameraRig::MainCamera)
        .field("HurtObject", &P::templates, &RunTemplates::HurtObject)
        .field("Bullet", &P::templates, &RunTemplates::Bullet)
        .field("BigFire", &P::templates, &RunTemplates::BigFire)
        .field("DummyObject", &P::DummyObject)
        .field("BigAd", &P::BigAd)
        .internal("ActionWasClicked", &P::motion, &RunMotion::ActionWasClicked)
        .field("textureLists", &P::dressing, &RunDressing::textureLists)
        .field("FXAudio", &P::FXAudio)
        .field("PlayerAudio", &P::PlayerAudio)
        .field("AmbientAudio", &P::AmbientAudio)
        .field("MusicAudio", &P::MusicAudio)
        .field("Sounds", &P::Sounds)
        .field("Platform", &P::templates, &RunTemplates::Platform)
        .field("FirstPlatform", &P::templates, &RunTemplates::FirstPlatform)
        .field("GetGrounds", &P::GetGrounds)
        .field("GetMount", &P::GetMount)
        .field("GetPlane", &P::GetPlane)
        .field("GetSoil", &P::GetSoil)
        .field("shootcoolTime", &P::motion, &RunMotion::shootcoolTime)
        .field("youCanShootNow", &P::motion, &RunMotion::youCanShootNow)
        .internal("ChosenCountry", &P::ChosenCountry)
        .field("SceneLoader", &P::SceneLoader)
        .field("RunPuffObject", &P::templates, &RunTemplates::RunPuffObject)
        .field("Environment", &P::templates, &RunTemplates::Environment)
        .field("Trees", &P::templates, &RunTemplates::Trees)
        .field("GroundObjects", &P::templates, &RunTemplates::GroundObjects)
        .field("Obstacles", &P::templates, &RunTemplates::Obstacles)
        .field("Flowers", &P::templates, &RunTemplates::Flowers)
        .field("RandomObjects", &P::templates, &RunTemplates::RandomObjects)
        .field("Clouds", &P::templates, &RunTemplates::Clouds)
        .field("Projectiles", &P::templates, &RunTemplates::Projectiles)
        .internal("CanSendProjectile", &P::CanSendProjectile)
        .internal("ChosenProjectile", &P::ChosenProjectile)
        .field("Skybox", &P::dressing, &RunDressing::Skybox)
        .field("TreeMat", &P::dressing, &RunDressing::TreeMat)
        .field("DiffuseMat", &P::dressing, &RunDressing::DiffuseMat)
        .field("GetOne", &P::GetOne)
        .field("GetTwo", &P::GetTwo)
        .field("GetThree", &P::GetThree)
        .field("GetFour", &P::GetFour)
        .field("GetFive", &P::GetFive)
        .field("ChosenPlayers", &P::ChosenPlayers)
        .field("ChosenDiffuseMat", &P::dressing, &RunDressing::ChosenDiffuseMat)
        .field("ChosenTreeMat", &P::dressing, &RunDressing::ChosenTreeMat)
        .field("ChosenVectorOne", &P::dressing, &RunDressing::ChosenVectorOne)
        .field("ChosenVectorTwo", &P::dressing, &RunDressing::ChosenVectorTwo)
        .field("ChosenVectorThree", &P::dressing, &RunDressing::ChosenVectorThree)
        .field("ChosenVectorFour", &P::dressing, &RunDressing::ChosenVectorFour)
        .field("ChosenVectorFive", &P::dressing, &RunDressing::ChosenVectorFive)
        .field("PlayerWon", &P::outcome, &RunOutcome::PlayerWon)
        .field("respawns", &P::respawns)
        .field("CurrentLevelInt", &P::outcome, &RunOutcome::CurrentLevelInt)
        .field("CameraVectors", &P::camera, &RunCameraRig::CameraVectors)
        .field("CameraVectorsY", &P::camera, &RunCameraRig::CameraVectorsY)
        .field("ChosenCameraVectors", &P::camera, &RunCameraRig::ChosenCameraVectors)
        .field("PlayerCameraVectors", &P::camera, &RunCameraRig::PlayerCameraVectors)
        .field("ChosenPlayerCameraAngle", &P::camera, &RunCameraRig::ChosenPlayerCameraAngle)
        .field("CameraYAdjust", &P::camera, &RunCameraRig::CameraYAdjust)
        .field("CameraFloatYAdjust", &P::camera, &RunCameraRig::CameraFloatYAdjust)
        .field("playerNames", &P::playerNames)
        .field("winningQuotes", &P::winningQuotes)
        .field("locationNames", &P::locationNames)
        .internal("ToBeUsedWinningQuotes", &P::ToBeUsedWinningQuotes)
        .internal("ChangedIsDone", &P::outcome, &RunOutcome::ChangedIsDone)
        .field("YouWin", &P::YouWin)
        .field("DirectionalLight", &P::DirectionalLight)
        .field("YouLose", &P::YouLose)
        .field("HurtLight", &P::HurtLight)
        .field("LookAtTarget", &P::camera, &RunCameraRig::LookAtTarget)
        .field("anim", &P::anim)
        .internal("m_Body", &P::m_Body)
        .field("m_Thrust", &P::m_Thrust);
    // Operations are reached by these strings, so renaming a method leaves its callers working as
    // long as the string is kept. RestartLevel here is a method, while restartLevel above is a
    // value in the outcome part; the two names differ only in the case of the first letter.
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

void PlayerScriptPlatformer::whenCreated() {
    // The steps keep this order: it is also the order of the run's random draws.
    chooseProjectile();
    // The name has to match the operation registered above; the compiler cannot tell when the two
    // drift apart.
    scheduleRepeating("ChangePlayerCameraAngle", 5, 5);
    // The tree templates live in another part, so dressing is told how many there are instead of
    // looking at the list itself.
    dressing.drawTree(random(), templates.Trees.size());
    // Each draw moves the generator on, so a draw added or removed here changes what every later
    // one gets from the same seed, down to the materials and offsets.
    camera.drawYAdjust(random());
    camera.buildTables();
    camera.drawFirstView(random());
    hideBanners();
    buildTextTables();
    // The drawn sky is handed back because it belongs to the scene's graphics, not to this object;
    // it replaces the sky material set there before.
    scene().graphics().skyMaterial = dressing.drawSky(random());
    // This is also a registered field, so whatever value it held before is dropped here.
    motion.youCanShootNow = 0;
    readStartLevel();
    drawFog();
    capResolution();
    dressing.drawMaterials(random());
    dressing.drawOffsets(random());
    // Replaces whatever the registered GetOne field held with the objects tagged "One" at this
    // moment; objects tagged later are not picked up by this line.
    GetOne = scene().findAllWithTag("One");
    // The character steps come after the material and offset draws, so whatever they take from
    // dressing is already chosen.
    showCharacter();
    dressCharacter();
    findMoverAndBody();
    findTextsAndCamera();
    placeCamera();
    startSounds();
    placeFirstSegments();
}

// No step can end the frame early: there is no return between them and no result is looked at.
// When win() acts, for example, lossByFalling(), readInput() and jump() still run in the same
// frame, so a step that must stay quiet after the end of a run has to check that for itself.
void PlayerScriptPlatformer::frameTick() {
    // The camera steps run ahead of this frame's movement, so they work from where the previous
    // frame left the runner.
    aimCamera();
    throwTrigger();
    easeCamera();
    leanAndDrop();
    stateEffects();
    // Life is checked before the win, so in a frame where both could apply the loss gets the first
    // say.
    lossByLife();
    win();
    // Stands before the moves below, so a drop made by this frame's gravityMove() is judged in the
    // next frame.
    lossByFalling();
    deathState();
    // Steps above this line that use the stored input see the previous frame's values, and on the
    // first frame the initial ones; the movement below gets the fresh ones.
    readInput();
    showTexts();
    // Contact is settled before the jump, so what it finds can count for a jump in the same frame.
    groundContact();
    forwardMove();
    jump();
    // Follows the jump so that a velocity set there can take effect at once; swapped, it would
    // wait a frame.
    gravityMove();
    // The cue comes after the movement, so it can answer a jump begun in this frame.
    jumpStateCue();
    quitKeys();
    attackStateCue();
    hurtStateCue();
}

}  // namespace vr
