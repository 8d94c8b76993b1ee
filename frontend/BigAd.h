#pragma once
// The run scene's advert holder: past level 1 it asks for one interstitial when the scene is
// created, and shows it when the run's outcome asks, if it has arrived by then. It never hears
// when an advert closes and never asks again; the next creation of the scene starts afresh.
#include <memory>

#include "platform/ads/AdsService.h"
#include "platform/scene/Schema.h"

namespace vr {

// An advert holder's own handle. A copy (a clone of the holder) starts without one, as a fresh
// creation does, so two holders never share an advert.
class OwnedInterstitial {
public:
    OwnedInterstitial() = default;
    OwnedInterstitial(const OwnedInterstitial&) {}
    OwnedInterstitial& operator=(const OwnedInterstitial&) {
        ad.reset();
        return *this;
    }
    OwnedInterstitial& operator=(std::unique_ptr<InterstitialAd> fresh) {
        ad = std::move(fresh);
        return *this;
    }
    InterstitialAd* get() const { return ad.get(); }

private:
    std::unique_ptr<InterstitialAd> ad;
};

class BigAd : public BehaviourOf<BigAd> {
public:
    static constexpr const char* kTypeName = "BigAd";
    static const BehaviourType* registeredType;

    // Absent until RequestInterstitial; owned here and released with the behaviour.
    OwnedInterstitial Interstitial;

    void whenCreated() override;
    void RequestInterstitial();
    // Returns at once; shows only an advert that has finished loading.
    void ShowBigAd();
};

// What both advert holders do, so the two cannot drift apart.
void initialiseAds(AdsService& ads);
std::unique_ptr<InterstitialAd> requestInterstitial(AdsService& ads, const AdRequest& request = {});
void showIfLoaded(InterstitialAd* ad);

}  // namespace vr
