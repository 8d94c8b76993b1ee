#pragma once
// The run behaviour on the player object, and the run record: the run-wide state that the track,
// dressing, hazard and collectible behaviours read through the object tagged "Player".
// Fields keep their declaration order; internal ones cannot be set from the scene.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/AnimationController.h"
#include "platform/scene/Assets.h"
#include "platform/scene/ComponentRef.h"
#include "platform/scene/Schema.h"
#include "platform/ui/OnScreenControls.h"
#include "run/RunCameraRig.h"
#include "run/RunDressing.h"
#include "run/RunMotion.h"
#include "run/RunOutcome.h"
#include "run/RunScore.h"
#include "run/RunTemplates.h"

namespace vr {

class TextDisplay;

// One shot of a toss's volley: where it leaves the player (along the player's own axes), the push
// it gets for one physics step, its cost in power, and the power that must be left after it for
// the next shot to follow.
struct VolleyShot {
    float forward, up, right;
    float forceForward, forceUp;
    int cost;
    int nextNeeds;
};

class PlayerScriptPlatformer final : public BehaviourOf<PlayerScriptPlatformer> {
public:
    static constexpr const char* kTypeName = "PlayerScriptPlatformer";
    static const BehaviourType* registeredType;
    // The player object's first children are the characters, the title scene's 99 in its order.
    static constexpr int kCharacterCount = 99;

    // ----- the run record -----
    // Content and the flight recorder see one flat list of fields, in the order of the schema
    // in PlayerScriptPlatformer.cpp; the state itself lives in the parts below. Other behaviours
    // read the parts and change them only through their calls.
    RunMotion motion;
    RunScore score;
    RunDressing dressing;
    RunTemplates templates;
    RunCameraRig camera;
    RunOutcome outcome;

    std::vector<AudioClipRef> ListAudioClips;   // at least 4
    std::vector<AudioClipRef> MusicAudioClips;  // at least 1
    ObjectRef LifeText;                         // found
    ObjectRef PointsText;                       // found
    ObjectRef LevelText;                        // found
    ObjectRef DummyObject;
    ObjectRef BigAd;
    ComponentRef<AudioSource> FXAudio;       // found
    ComponentRef<AudioSource> PlayerAudio;   // found
    ComponentRef<AudioSource> AmbientAudio;  // found
    ComponentRef<AudioSource> MusicAudio;    // found
    ObjectRef Sounds;                        // found
    std::vector<ObjectRef> GetGrounds;
    std::vector<ObjectRef> GetMount;
    std::vector<ObjectRef> GetPlane;
    std::vector<ObjectRef> GetSoil;
    int chosenPlayer = 0;   // read at set-up
    int ChosenCountry = 0;  // internal; drawn at set-up
    ObjectRef SceneLoader;
    bool CanSendProjectile = false;  // internal
    int ChosenProjectile = 0;        // internal; drawn at set-up
    std::vector<ObjectRef> GetOne;   // found
    std::vector<ObjectRef> GetTwo;
    std::vector<ObjectRef> GetThree;
    std::vector<ObjectRef> GetFour;
    std::vector<ObjectRef> GetFive;
    std::vector<ObjectRef> ChosenPlayers;  // found
    std::vector<ObjectRef> respawns;
    std::vector<std::string> playerNames;    // built at set-up
    std::vector<std::string> winningQuotes;  // built at set-up
    std::vector<std::string> locationNames;  // built at set-up
    std::string ToBeUsedWinningQuotes;       // internal; drawn at set-up
    ObjectRef YouWin;
    ObjectRef DirectionalLight;
    ObjectRef YouLose;
    ObjectRef HurtLight;
    ComponentRef<AnimationController> anim;  // found
    ComponentRef<PhysicsBody> m_Body;        // internal; found
    float m_Thrust = 20;

    // ----- operations reached by name -----
    void ChangetheView();
    void ChangePlayerCameraAngle();
    void CallTheAction();
    void ActivateShield();
    void RunPuff();
    void Toss();
    void ShowHurtLight();
    void TurnOffHurtLight();
    void AnticipateRestart();
    void RestartLevel();
    void AnticipatedChangeLevel();
    void ChangeLevel();
    void ShowBigInt();

    // Set-up, once, when the run scene creates the behaviour.
    void whenCreated() override;
    // The run's main loop.
    void frameTick() override;
    // The player's contacts with obstacles and pickups.
    void triggerEntered(Collider& other) override;
    // However the player leaves the run (the pause menu, the quit key, closing the window), an
    // outcome already decided is stored as its scene change would have stored it: the next
    // level after a win, level 1 after a loss.
    void whenLeaving() override;

    // The tables set-up builds.
    static const std::vector<std::string>& winningQuoteTable();
    static const std::vector<std::string>& playerNameTable();
    static const std::vector<std::string>& locationNameTable();
    // The bullets of one toss, in the order they are fired.
    static std::span<const VolleyShot> volleyTable();

private:
    // Set-up steps beyond the parts' own draws, in the order whenCreated runs them.
    void chooseProjectile();
    void hideBanners();
    void buildTextTables();
    void readStartLevel();
    void drawFog();
    void capResolution();
    void showCharacter();
    void dressCharacter();
    void findMoverAndBody();
    void findTextsAndCamera();
    void placeCamera();
    void startSounds();
    void placeFirstSegments();
    // The active object with the tag; a content failure when there is none.
    ObjectRef foundWithTag(const char* tag);

    // Frame-tick steps, in the order the tick runs them.
    void aimCamera();
    void throwTrigger();
    void easeCamera();
    void leanAndDrop();
    void stateEffects();
    void lossByLife();
    void win();
    void lossByFalling();
    void deathState();
    void readInput();
    void showTexts();
    void groundContact();
    void forwardMove();
    void jump();
    void gravityMove();
    void jumpStateCue();
    void quitKeys();
    void attackStateCue();
    void hurtStateCue();

    void easeCameraToward(Vec3 target, float rate);
    // The store halves of ChangeLevel and RestartLevel: store the level and flush.
    void storeNextLevel();
    void storeFirstLevel();
    // Asks the run scene's advert holder for its interstitial; it answers on the next call round.
    void askForBigAd();
    // Tells the runtime how the run ended (RunPlays::runEnded), once, as the scene is left.
    void tellRunEnded();

    // Where and when the run began, and at which level: what its result is measured from.
    float startTime = 0;
    float startZ = 0;
    int startedAtLevel = 1;
    bool endTold = false;

    // What the score texts last showed, and where: they are built again only when it changes.
    struct ShownTexts {
        const TextDisplay *lifeText = nullptr, *powerText = nullptr, *levelText = nullptr;
        int life = 0, points = 0, storedLevel = 0, level = 0, levelTarget = 0;
        std::string place;
    };
    std::optional<ShownTexts> shownTexts;
};

}  // namespace vr
