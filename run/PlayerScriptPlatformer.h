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

    // ----- the run record, in declaration order -----
    ComponentRef<CharacterMover> controller;  // internal; found
    Vec3 playerVelocity{0, 0, 0};             // internal
    bool groundedPlayer = false;              // internal
    float playerSpeed = 10;
    int PlayerLevel = 0;
    int ChosenFruit = 0;
    int ChosenTree = 0;          // drawn at set-up
    int PlayerLevelTarget = 10;  // replaced at set-up
    float jumpHeight = 2;        // internal
    float gravityValue = -10;    // internal
    int PlayerLife = 100;
    int ChosenDiffuseInt = 0;  // drawn at set-up
    ComponentRef<OnScreenJoystick> onScreenStick;
    float inputX = 0;
    float inputZ = 0;
    int PointsTarget = 10;
    bool restartLevel = false;  // internal
    int Points = 0;
    int chosenPlayer = 0;  // read at set-up
    std::vector<TemplateRef> newPlatformer;
    std::vector<AudioClipRef> ListAudioClips;   // at least 4
    std::vector<AudioClipRef> MusicAudioClips;  // at least 1
    ObjectRef LifeText;                         // found
    ObjectRef PointsText;                       // found
    ObjectRef LevelText;                        // found
    ObjectRef MainCamera;                       // found
    TemplateRef HurtObject = nullptr;
    TemplateRef Bullet = nullptr;
    std::vector<TemplateRef> BigFire;  // at least 1
    ObjectRef DummyObject;
    ObjectRef BigAd;
    bool ActionWasClicked = false;           // internal
    std::vector<TextureRef> textureLists;    // at least 1
    ComponentRef<AudioSource> FXAudio;       // found
    ComponentRef<AudioSource> PlayerAudio;   // found
    ComponentRef<AudioSource> AmbientAudio;  // found
    ComponentRef<AudioSource> MusicAudio;    // found
    ObjectRef Sounds;                        // found
    TemplateRef Platform = nullptr;
    // The segment the run starts on, at z = 0; Platform where the scene sets none. The run scene
    // gives one that places nothing, so that the first seconds are clear.
    TemplateRef FirstPlatform = nullptr;
    std::vector<ObjectRef> GetGrounds;
    std::vector<ObjectRef> GetMount;
    std::vector<ObjectRef> GetPlane;
    std::vector<ObjectRef> GetSoil;
    float shootcoolTime = 0.5f;
    float youCanShootNow = 0;
    int ChosenCountry = 0;  // internal; drawn at set-up
    ObjectRef SceneLoader;
    TemplateRef RunPuffObject = nullptr;
    std::vector<TemplateRef> Environment;
    std::vector<TemplateRef> Trees;  // at least 1
    std::vector<TemplateRef> GroundObjects;
    std::vector<TemplateRef> Obstacles;
    std::vector<TemplateRef> Flowers;
    std::vector<TemplateRef> RandomObjects;
    std::vector<TemplateRef> Clouds;
    std::vector<TemplateRef> Projectiles;  // at least 1
    bool CanSendProjectile = false;        // internal
    int ChosenProjectile = 0;              // internal; drawn at set-up
    std::vector<MaterialRef> Skybox;       // at least 1
    std::vector<MaterialRef> TreeMat;      // at least 1
    std::vector<MaterialRef> DiffuseMat;   // at least 1
    std::vector<ObjectRef> GetOne;         // found
    std::vector<ObjectRef> GetTwo;
    std::vector<ObjectRef> GetThree;
    std::vector<ObjectRef> GetFour;
    std::vector<ObjectRef> GetFive;
    std::vector<ObjectRef> ChosenPlayers;  // found
    MaterialRef ChosenDiffuseMat;          // drawn at set-up
    MaterialRef ChosenTreeMat;             // drawn at set-up
    Vec2 ChosenVectorOne{0};               // drawn at set-up
    Vec2 ChosenVectorTwo{0};
    Vec2 ChosenVectorThree{0};
    Vec2 ChosenVectorFour{0};
    Vec2 ChosenVectorFive{0};
    bool PlayerWon = false;
    std::vector<ObjectRef> respawns;
    int CurrentLevelInt = 0;                // read at set-up
    std::vector<float> CameraVectors;       // built at set-up
    std::vector<float> CameraVectorsY;      // built at set-up
    Vec3 ChosenCameraVectors{0};            // drawn at set-up
    std::vector<Vec3> PlayerCameraVectors;  // at least 1
    Vec3 ChosenPlayerCameraAngle{0};        // drawn at set-up
    int CameraYAdjust = 0;                  // drawn at set-up
    float CameraFloatYAdjust = 0;
    std::vector<std::string> playerNames;    // built at set-up
    std::vector<std::string> winningQuotes;  // built at set-up
    std::vector<std::string> locationNames;  // built at set-up
    std::string ToBeUsedWinningQuotes;       // internal; drawn at set-up
    bool ChangedIsDone = false;              // internal
    ObjectRef YouWin;
    ObjectRef DirectionalLight;
    ObjectRef YouLose;
    ObjectRef HurtLight;
    ObjectRef LookAtTarget;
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

    // What the score texts last showed, and where: they are built again only when it changes.
    struct ShownTexts {
        const TextDisplay *lifeText = nullptr, *powerText = nullptr, *levelText = nullptr;
        int life = 0, points = 0, storedLevel = 0, level = 0, levelTarget = 0;
        std::string place;
    };
    std::optional<ShownTexts> shownTexts;
    // A scene change of this run has stored its level; leaving adds nothing to it.
    bool levelStored = false;
};

}  // namespace vr
