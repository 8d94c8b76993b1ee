#include "frontend/HowToPlay.h"

#include "frontend/FirstRunHints.h"
#include "platform/input/Input.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

VR_BEHAVIOUR(HowToPlay, s) {
    s.field("Seconds", &HowToPlay::Seconds);
}

namespace {
// Over the HUD and the hints, and over the pause menu whose page it is.
constexpr int kCardLayer = 54;
}  // namespace

std::string HowToPlay::cardText(PlayDevice device, int target, int life) {
    const std::string n = std::to_string(target);
    const char* pull = device == PlayDevice::Pad     ? "PULL THE STICK BACK TO THROW"
                       : device == PlayDevice::Touch ? "PULL THE STICK DOWN TO THROW"
                                                     : "PRESS DOWN OR S TO THROW";
    const char* goOn = device == PlayDevice::Pad     ? "PRESS ANY BUTTON"
                       : device == PlayDevice::Touch ? "TAP TO GO ON"
                                                     : "PRESS ANY KEY";
    return "HOW TO PLAY\n\nDESTROY " + n + " OBSTACLES WITH VOLLEYS\nTO CLEAR THE LEVEL: 0/" + n +
           " COUNTS THEM\n\n" + pull +
           "\nEACH VOLLEY COSTS POWER: POWER PICKUPS\nAND EVERY HIT BRING IT BACK\n\n"
           "PLAYER : " +
           std::to_string(life) + " IS YOUR LIFE\nOBSTACLES TAKE IT, FOOD GIVES IT BACK\n\n" + goOn;
}

void HowToPlay::whenCreated() {
    Scene& sc = scene();
    SceneObject& root = sc.create("HowToPlayCard", &object());
    root.setActive(false);
    SceneObject& dim = sc.create("Veil", &root);
    ScreenImage& backdrop = dim.add<ScreenImage>();
    backdrop.size = {8000, 8000};
    backdrop.layer = kCardLayer;
    SceneObject& text = sc.create("Words", &root);
    ScreenImage& panel = text.add<ScreenImage>();
    // Below the HUD's top row on every shape, the runner still in sight beneath.
    panel.size = {500, 320};
    panel.place.anchor = {0.5f, 0.6f};
    // A TV's HUD is larger: the card sits lower, still inside the edges a TV may cut.
    panel.place.tv = ScreenAnchor::Shaped{{0.5f, 0.72f}, {0, 0}, 1.0f};
    panel.color = {0.05f, 0.06f, 0.1f, 0.86f};
    panel.textSize = 19;
    panel.textColor = {1.0f, 0.95f, 0.7f, 1.0f};
    panel.layer = kCardLayer + 1;
    card = root.ref();
    veil = dim.ref();
    words = text.ref();
}

void HowToPlay::beforeFirstTick() {
    OptionsFile& options = service<GameHost>().options();
    if (options.values.howToPlaySeen) return;
    show(nullptr);
    left = Seconds;
    // Remembered as soon as it shows: a run left early has still said how to play.
    options.values.howToPlaySeen = true;
    options.save();
}

void HowToPlay::show(std::function<void()> done) {
    whenDone = std::move(done);
    int target = 10, life = 100;
    if (const ObjectRef player = findWithTag("Player"))
        if (const auto* run = player->find<PlayerScriptPlatformer>()) {
            target = run->score.PlayerLevelTarget;
            life = run->score.PlayerLife;
        }
    words->get<ScreenImage>().text =
        cardText(FirstRunHints::deviceOf(input().lastDevice()), target, life);
    // As a page of the pause menu it hides the run like the menu does; over a running game it
    // lets the track show through.
    veil->get<ScreenImage>().color = {0.02f, 0.03f, 0.06f,
                                      service<GameHost>().paused() ? 0.88f : 0.35f};
    left = 0;
    card->setActive(true);
    up = true;
}

bool HowToPlay::showing() const {
    const SceneObject* o = card.get();
    return o && o->activeInHierarchy();
}

void HowToPlay::frameTick() {
    if (!up || left <= 0) return;
    left -= frameTime();
    if (left <= 0) hide();
}

void HowToPlay::menuTick(float) {
    if (!up) return;
    const GameHost& host = service<GameHost>();
    const bool asPage = left <= 0;
    // The first-run card steps aside for a menu or an advert card and comes back after.
    if (!asPage) card->setActive(!host.paused());
    // The press that asked for the page went down a frame before: it is not seen again here.
    if (host.pausedFor(PauseReason::Advert) || (!asPage && host.paused())) return;
    if (input().anyPressed()) hide();
}

void HowToPlay::hide() {
    up = false;
    left = 0;
    card->setActive(false);
    if (auto done = std::move(whenDone)) done();
}

}  // namespace vr
