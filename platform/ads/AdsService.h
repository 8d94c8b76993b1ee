#pragma once
// The seam between the game and whatever serves its full-screen adverts. The game asks for an
// interstitial by ad-unit identifier, loads it with a request, asks whether it has arrived and
// shows it; it never hears when an advert closes. The embedded default is the house-ads service
// (HouseAds.h); a phone build puts an ad network's client behind the same interface.
#include <functional>
#include <memory>
#include <string>

namespace vr {

enum class AdsStatus { Ready, Off };

// When a shown advert's close control first answers a press.
enum class AdClosing {
    // After the service's close delay: an advert that breaks into play, whose player still has
    // their hands on the game's keys.
    AfterDelay,
    // At the next press: an advert that a menu's own press brought up, whose player is waiting
    // to go on. The press that showed it never closes it either way.
    AtOnce,
};

// What a load asks the network for. The game sends no keywords, extras or mediation settings;
// `closing` is the house card's to follow, and a network's own advert keeps its own rule.
struct AdRequest {
    AdClosing closing = AdClosing::AfterDelay;
};

// One interstitial of one ad unit, owned by whoever asked for it. Loading finishes later, on the
// main thread; showing clears the loaded state.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class AdsService {
public:
    virtual ~AdsService() = default;
    // Starts the service; `done` is called later from the main thread, never inside this call.
    virtual void initialise(std::function<void(AdsStatus)> done) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    // The ad unit the project configured for its interstitials.
    virtual const std::string& interstitialUnit() const = 0;
};

// What the ads service needs of the application it runs in; the app layer implements it.
class AdsHost {
public:
    virtual ~AdsHost() = default;
    virtual void pauseForAdvert() = 0;
    virtual void resumeAfterAdvert() = 0;
};

}  // namespace vr
