#include "frontend/BigAd.h"

#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"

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
    // A missing level reads 0, so a first run sees no advert either.
    if (service<SettingsStore>().getInt("CURRENTLEVEL") > 1) RequestInterstitial();
}

void BigAd::RequestInterstitial() {
    Interstitial = requestInterstitial(service<AdsService>());
}

void BigAd::ShowBigAd() {
    showIfLoaded(Interstitial.get());
}

}  // namespace vr
