#pragma once
// The title's attract mode: after `Seconds` of the title running without any input, the best
// kept run plays back as RunKind::Attract; the runtime brings the title back at the first input,
// as a new title scene whose wait starts again from nothing. The wait counts the game clock, so
// it stands while a menu, the QUIT? question or an advert card holds the title, and a press
// that closes one of those starts it over.
#include "platform/scene/Schema.h"

namespace vr {

class AttractMode : public BehaviourOf<AttractMode> {
public:
    static constexpr const char* kTypeName = "AttractMode";
    static const BehaviourType* registeredType;

    float Seconds = 20;

    void frameTick() override;
    void menuTick(float realSeconds) override;

    // Seconds of the title without input so far.
    float waited() const { return idle; }
    bool started() const { return playing; }

private:
    // Anything the player did this frame: a key or button going down, a pointer, a stick.
    bool inputCame() const;

    float idle = 0;
    bool playing = false;
};

}  // namespace vr
