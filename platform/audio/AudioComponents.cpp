// How content describes the audio source.
#include "platform/audio/AudioSource.h"
#include "platform/content/ComponentParsers.h"
#include "platform/content/ContentLibrary.h"

namespace vr {

VR_COMPONENT_PARSER(AudioSource, r, ctx) {
    auto c = std::make_unique<AudioSource>();
    readAssetName(r, "clip", [&](const std::string& n) { c->clip = ctx.library.findClip(n); });
    c->loop = r.boolean("loop", false);
    c->volume = r.real("volume", 1.0f);
    c->playWhenCreated = r.boolean("playWhenCreated", false);
    c->music = r.boolean("music", false);
    // The position of the matched word in this list is cast straight to SoundClock, so the list
    // has to follow the enum's order: "menus" is at 1, which is SoundClock::Menus.
    c->clock = SoundClock(r.choice("clock", {"game", "menus", "ui"}, int(SoundClock::Game)));
    return c;
}

}  // namespace vr
