#include "frontend/MenuSounds.h"

#include "platform/audio/AudioSource.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiLayer.h"

namespace vr {

VR_BEHAVIOUR(MenuSounds, s) {
    s.field("FocusSound", &MenuSounds::FocusSound)
        .field("StepSound", &MenuSounds::StepSound)
        .field("AcceptSound", &MenuSounds::AcceptSound)
        .field("BackSound", &MenuSounds::BackSound);
}

void MenuSounds::whenCreated() {
    AudioSource& source = object().get<AudioSource>();
    // Menus are up while the game is paused, and must be heard then.
    source.clock = SoundClock::Ui;
    source.music = false;
    source.loop = false;
    // What the layer did before this scene was there is not this scene's to answer.
    if (const UiFeedback* ui = scene().services().find<UiFeedback>()) heard = ui->update;
}

void MenuSounds::menuTick(float) {
    const UiFeedback* ui = scene().services().find<UiFeedback>();
    if (!ui || ui->update == heard) return;
    heard = ui->update;
    const AudioClipRef* sound = ui->cancels        ? &BackSound
                                : ui->accepts      ? &AcceptSound
                                : ui->focusMoves   ? &FocusSound
                                : ui->unmovedSteps ? &StepSound
                                                   : nullptr;
    if (!sound || !*sound) return;
    AudioSource& source = object().get<AudioSource>();
    source.clip = *sound;
    source.play();
}

}  // namespace vr
