#include "frontend/BigAdTwo.h"

#include "platform/scene/Scene.h"

namespace vr {

VR_BEHAVIOUR(BigAdTwo, s) {
    s.op("RequestInterstitial", &BigAdTwo::RequestInterstitial)
        .op("ShowBigAd", &BigAdTwo::ShowBigAd);
}

void BigAdTwo::whenCreated() {
    initialiseAds(service<AdsService>());
    RequestInterstitial();
}

void BigAdTwo::RequestInterstitial() {
    // START shows it: the player is waiting to run, so the next press closes it. The run's
    // cards keep the delay, since they break into play.
    Interstitial = requestInterstitial(service<AdsService>(), {.closing = AdClosing::AtOnce});
}

void BigAdTwo::ShowBigAd() {
    showIfLoaded(Interstitial.get());
}

}  // namespace vr
