#pragma once
// The title scene's advert holder: asks for one interstitial whenever the scene is created, at
// any level, and shows it when the start control asks, if it has arrived by then.
#include "frontend/BigAd.h"

namespace vr {

class BigAdTwo : public BehaviourOf<BigAdTwo> {
public:
    static constexpr const char* kTypeName = "BigAdTwo";
    static const BehaviourType* registeredType;

    // Absent until RequestInterstitial; owned here and released with the behaviour.
    OwnedInterstitial Interstitial;

    void whenCreated() override;
    void RequestInterstitial();
    // Returns at once; shows only an advert that has finished loading.
    void ShowBigAd();
};

}  // namespace vr
