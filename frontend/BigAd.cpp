#include "frontend/BigAd.h"

#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/Progress.h"

namespace vr {

VR_BEHAVIOUR(BigAd, s) {
    s.op("RequestInterstitial", &BigAd::RequestInterstitial).op("ShowBigAd", &BigAd::ShowBigAd);
}

void initialiseAds(AdsService& ads) {
    // The status is of no use to the game: a service that cannot serve just never loads.
    ads.initialise([](AdsStatus) {});
}

std::unique_ptr<InterstitialAd> requestInterstitial(AdsService& ads, const AdRequest& request) {
    std::unique_ptr<InterstitialAd> ad = ads.createInterstitial(ads.interstitialUnit());
    ad->load(request);
    return ad;
}

void showIfLoaded(InterstitialAd* ad) {
    if (ad && ad->isLoaded()) ad->show();
}

void BigAd::whenCreated() {
    initialiseAds(service<AdsService>());
    // Before any level is stored the next run is the first, which sees no advert either.
    if (storedLevel(service<SettingsStore>()) > 1) RequestInterstitial();
}

void BigAd::RequestInterstitial() {
    Interstitial = requestInterstitial(service<AdsService>());
}

void BigAd::ShowBigAd() {
    showIfLoaded(Interstitial.get());
}

}  // namespace vr
