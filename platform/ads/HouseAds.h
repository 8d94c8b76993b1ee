#pragma once
// The house-ads service: the embedded default behind AdsService. A load "arrives" after a delay
// counted in frame time, so a seeded headless run repeats exactly; a shown advert is a
// full-screen card of the game's own (a title and a line from content) that pauses the game
// until its close button is used. The card owns no scene object: it survives scene loads and
// adds its own primitives to the UI draw list, so the renderer needs nothing new.
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/AdsService.h"
#include "platform/content/ProjectSettings.h"
#include "platform/ui/UiDraw.h"

namespace vr {

class Input;
class Trace;
struct Screen;

struct HouseAdsSettings {
    bool enabled = true;     // off: every load fails and the game goes on
    bool failLoads = false;  // every load fails, for tests
    float loadSeconds = 1.5f;
    std::string adUnitId;
    // Close presses count only this long after the card appears, so a held key or a double tap
    // meant for the game does not close it at once; a card requested with AdClosing::AtOnce
    // does without it.
    float closeDelaySeconds = 1.0f;
    // Headless runs close the card by themselves after this long; 0 keeps it up until closed.
    float autoCloseSeconds = 0;
    // Shown in turn; an empty list shows a card with the game's name.
    std::vector<AdCard> cards;
};

class HouseAds final : public AdsService {
public:
    HouseAds(AdsHost& host, Trace& trace);
    ~HouseAds() override;
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    HouseAdsSettings settings;

    void initialise(std::function<void(AdsStatus)> done) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    const std::string& interstitialUnit() const override { return settings.adUnitId; }

    // Once per frame, after the frame's steps: finishes loads by `frameSeconds` (game time),
    // and moves the card by `realSeconds` and closes it on a close press: Return, Space,
    // Escape, the pad's south, east or back button, or a release on the close button. A press
    // counts only if the card was shown before this frame (the press that showed it is this
    // frame's) and, unless its request said AdClosing::AtOnce, once the close delay is over.
    void update(const Input& input, const Screen& screen, float frameSeconds, float realSeconds);
    bool cardShown() const { return card.shown; }
    // What a scene load leaves of the service for the next scene: the card up, if any, and
    // whose turn the next card is. A replay puts it back as its run found it.
    struct Carried {
        bool shown = false, atOnce = false, shownThisFrame = false;
        size_t index = 0, nextCard = 0;
        float age = 0;
    };
    Carried carried() const;
    void carry(const Carried& c);
    // The card's primitives, drawn over everything else; nothing while no card is up.
    void appendCard(const Screen& screen, UiDrawList& out) const;

    class Interstitial;

private:
    friend class Interstitial;
    struct Card {
        bool shown = false;
        size_t index = 0;
        float age = 0;  // real seconds since it appeared
        AdClosing closing = AdClosing::AfterDelay;
        // Shown since the last update, i.e. during this frame, by one of its presses.
        bool shownThisFrame = false;
    };
    void detach(Interstitial* ad);
    bool open(const std::string& adUnitId, AdClosing closing);
    // Whether a close press counts now.
    bool closeAnswers() const;
    void close(const char* by);
    static ScreenRect closeButton(const Screen& screen);

    AdsHost& host;
    Trace& trace;
    std::vector<Interstitial*> ads;
    std::vector<std::function<void(AdsStatus)>> initialising;
    Card card;
    size_t nextCard = 0;
};

}  // namespace vr
