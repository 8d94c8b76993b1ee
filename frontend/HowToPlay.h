#pragma once
// The card that says what the run is about: destroy the level's obstacles with volleys (the
// HUD's "n/10" counts them), what life and power are, and how to throw. It shows once, on the
// player's first run (the options file remembers it was shown), and again whenever the pause
// menu's HOW TO PLAY page asks for it. The HUD's own texts are left as the run writes them.
//
// On the first run it does not hold the run up: the track is clear for the first seconds (the
// run scene's first segment is left empty), so the card stays `Seconds` of game time or until
// any key, button or tap, over a light veil that lets the track show, and is hidden while a
// menu or a card is up. As the pause menu's page it stays until any input.
#include <functional>
#include <string>

#include "platform/scene/Schema.h"
#include "platform/store/OptionsFile.h"

namespace vr {

class HowToPlay : public BehaviourOf<HowToPlay> {
public:
    static constexpr const char* kTypeName = "HowToPlay";
    static const BehaviourType* registeredType;

    float Seconds = 6;  // of game time, on the first run

    // The card's words for a run whose target is `target` obstacles, with `life` as the HUD
    // shows it, played with `device`.
    static std::string cardText(PlayDevice device, int target, int life);

    // Shows the card now; `done` runs once it is dismissed.
    void show(std::function<void()> done);
    bool showing() const;

    void whenCreated() override;
    void beforeFirstTick() override;
    void frameTick() override;
    void menuTick(float realSeconds) override;

private:
    void hide();

    ObjectRef card;
    ObjectRef veil;
    ObjectRef words;
    std::function<void()> whenDone;
    float left = 0;   // game time the first-run card has still to stay; 0 as a page
    bool up = false;  // shown and not dismissed
};

}  // namespace vr
