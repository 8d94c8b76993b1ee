/*
 * Sets up the advert service, then requests an interstitial with no level check, through helpers
 * shared with BigAd.
 */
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
    // A repeat request frees the advert already held, even a loaded one.
    Interstitial = requestInterstitial(service<AdsService>());
}

void BigAdTwo::ShowBigAd() {
    showIfLoaded(Interstitial.get());
}

}  // namespace vr
