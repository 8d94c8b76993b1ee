/*
 * Builds a hidden text panel at creation, then fills and shows it before the first tick if the
 * options hold no record of hints for the device in use. `left`, the game seconds still to show,
 * links the rest: while it is positive, frameTick spends it and menuTick hides or restores the
 * panel around pauses and the how-to-play card.
 */
#include "frontend/FirstRunHints.h"

#include "frontend/HowToPlay.h"
#include "platform/input/Input.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Scene.h"

namespace vr {

VR_BEHAVIOUR(FirstRunHints, s) {
    s.field("Seconds", &FirstRunHints::Seconds).field("HowToPlay", &FirstRunHints::HowToPlay);
}

PlayDevice FirstRunHints::deviceOf(Input::Device d) {
    switch (d) {
        case Input::Device::Pad:
            return PlayDevice::Pad;
        case Input::Device::Pointer:
            return PlayDevice::Touch;
        case Input::Device::Keys:
            break;
    }
    return PlayDevice::Keys;
}

std::string FirstRunHints::hintText(PlayDevice device, bool leftHanded) {
    // One control a line: short enough for a portrait phone's width.
    switch (device) {
        case PlayDevice::Pad:
            return "STEER: LEFT STICK OR D-PAD\nJUMP: BOTTOM BUTTON\n"
                   "THROW: PULL THE STICK BACK\nPAUSE: START";
        case PlayDevice::Touch:
            return std::string("STEER: THE STICK, BOTTOM ") + (leftHanded ? "RIGHT" : "LEFT") +
                   "\nJUMP: THE JUMP BUTTON\nTHROW: PULL THE STICK DOWN\nPAUSE: II, TOP CORNER";
        case PlayDevice::Keys:
            break;
    }
    return "STEER: LEFT / RIGHT OR A / D\nJUMP: SPACE\nTHROW: DOWN OR S\nPAUSE: P    QUIT: ESC";
}

void FirstRunHints::whenCreated() {
    SceneObject& o = scene().create("Hint", &object());
    TextDisplay& text = o.add<TextDisplay>();
    text.size = 22;
    text.place.anchor = {0.5f, 0.36f};
    text.panelColor = {0.05f, 0.06f, 0.1f, 0.72f};
    text.color = {1.0f, 0.95f, 0.7f, 1.0f};
    o.setActive(false);
    hint = o.ref();
}

void FirstRunHints::beforeFirstTick() {
    OptionsFile& options = service<GameHost>().options();
    const PlayDevice device = deviceOf(input().lastDevice());
    // Returning here leaves `left` at 0, which keeps both ticks from showing the empty panel.
    if (options.values.hintsSeen(device)) return;
    hint->get<TextDisplay>().text = hintText(device, options.values.leftHanded);
    hint->setActive(true);
    left = Seconds;
    // Remembered as soon as they show: a run left early has still shown them.
    options.values.setHintsSeen(device);
    options.save();
}

bool FirstRunHints::waiting() const {
    const SceneObject* card = HowToPlay.get();
    // The vr:: is needed because the member HowToPlay hides the class of that name here. An empty
    // reference or an object without the card means no waiting.
    const vr::HowToPlay* h = card ? card->find<vr::HowToPlay>() : nullptr;
    return h && h->showing();
}

void FirstRunHints::frameTick() {
    if (left <= 0) return;
    // Checked here too, so that a card shown in the same frame as the hints hides them at once.
    const bool cardFirst = waiting();
    hint->setActive(!cardFirst);
    if (cardFirst) return;
    // Reached only when no card is in the way, so waiting costs no time: 6 seconds at 1/60 s a
    // frame last about 360 ticks.
    left -= frameTime();
    if (left <= 0) hint->setActive(false);
}

void FirstRunHints::menuTick(float) {
    // Once `left` has run out, closing a later menu does not bring the hints back.
    if (left > 0) hint->setActive(!service<GameHost>().paused() && !waiting());
}

bool FirstRunHints::showing() const {
    const SceneObject* o = hint.get();
    return o && o->activeInHierarchy();
}

}  // namespace vr
