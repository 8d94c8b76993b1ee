/*
 * Serves interstitials from a built-in list of cards, with no network behind them. A handle's load
 * and the start-up callbacks just record work; update() does it later, running callbacks first,
 * then loads, then the card on screen. Handles and service point at each other, and whichever dies
 * first unlinks itself from the other. One card is shared by all handles: open() fills it and
 * pauses the host, close() clears it and resumes the host, and appendCard() draws it without
 * changing it.
 */
#include "platform/ads/HouseAds.h"

#include <algorithm>

#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/input/Input.h"
#include "platform/ui/ScreenLayout.h"

namespace vr {

// One advert handle, owned by the caller while the service keeps a plain pointer to it. A null
// service means the service has gone: load() and show() then do nothing.
class HouseAds::Interstitial final : public InterstitialAd {
public:
    Interstitial(HouseAds& service, std::string unit) : service(&service), unit(std::move(unit)) {}
    ~Interstitial() override {
        if (service) service->detach(this);
    }

    void load(const AdRequest& request) override {
        // One load per handle: a second one while the first is under way or done changes nothing.
        if (!service || state != State::Idle) return;
        closing = request.closing;
        if (service->trace.on()) service->trace.event("ad_request", {{"unit", unit}});
        state = State::Loading;
        remaining = service->settings.loadSeconds;
    }
    bool isLoaded() const override { return state == State::Loaded; }
    void show() override {
        if (!service || state != State::Loaded) return;
        // open() refuses while another card is up. The handle then stays Loaded, so the caller can
        // show it later.
        if (service->open(unit, closing)) state = State::Shown;
    }

    // Moves forward only, from Idle through Loading to Loaded or Failed, and from Loaded to Shown.
    // Nothing returns to Idle, so another advert, or another try after a failure, needs a new
    // handle.
    enum class State { Idle, Loading, Loaded, Failed, Shown };
    HouseAds* service;
    std::string unit;
    State state = State::Idle;
    float remaining = 0;
    AdClosing closing = AdClosing::AfterDelay;

    // Moves a load on by `seconds`; reports how it ended.
    void advance(float seconds) {
        if (state != State::Loading) return;
        const HouseAdsSettings& s = service->settings;
        // A refused load fails on the first frame after it was asked for, never inside load().
        if (!s.enabled || s.failLoads) {
            state = State::Failed;
            if (service->trace.on())
                service->trace.event("ad_failed",
                                     {{"unit", unit}, {"why", s.enabled ? "no fill" : "ads off"}});
            return;
        }
        // With loadSeconds at 1 and frames of 0.25, the fourth call finds 0 left and the advert is
        // loaded. A load time of zero ends on the first call.
        remaining -= seconds;
        if (remaining > 0) return;
        state = State::Loaded;
        if (service->trace.on()) service->trace.event("ad_loaded", {{"unit", unit}});
    }
};

HouseAds::HouseAds(AdsHost& host, Trace& trace) : host(host), trace(trace) {}

HouseAds::~HouseAds() {
    // Handles may outlive the service, so each is cut loose here; otherwise its destructor would
    // call detach() on a dead object.
    for (Interstitial* ad : ads) ad->service = nullptr;
}

void HouseAds::initialise(std::function<void(AdsStatus)> done) {
    // An empty callback is dropped here, so update() can call each entry without a test.
    if (done) initialising.push_back(std::move(done));
}

std::unique_ptr<InterstitialAd> HouseAds::createInterstitial(const std::string& adUnitId) {
    auto ad = std::make_unique<Interstitial>(*this, adUnitId);
    ads.push_back(ad.get());
    return ad;
}

void HouseAds::detach(Interstitial* ad) {
    ads.erase(std::remove(ads.begin(), ads.end(), ad), ads.end());
}

bool HouseAds::open(const std::string& adUnitId, AdClosing closing) {
    if (card.shown) return false;
    // Cards take turns: with three of them, successive adverts get 0, 1, 2, 0. With no cards the
    // index is 0 and nextCard stays put, which also avoids a remainder by zero.
    card = Card{true, settings.cards.empty() ? 0 : nextCard++ % settings.cards.size(), 0, closing,
                true};
    if (trace.on()) trace.event("ad_show", {{"unit", adUnitId}});
    host.pauseForAdvert();
    return true;
}

// A snapshot of the card and its place in the rotation. Handles, their loads and waiting callbacks
// are not part of it.
HouseAds::Carried HouseAds::carried() const {
    return {
        card.shown, card.closing == AdClosing::AtOnce, card.shownThisFrame, card.index, nextCard,
        card.age};
}

// Restores the snapshot without a trace event or a call to the host's pause.
void HouseAds::carry(const Carried& c) {
    card = Card{c.shown, c.index, c.age, c.atOnce ? AdClosing::AtOnce : AdClosing::AfterDelay,
                c.shownThisFrame};
    nextCard = c.nextCard;
}

void HouseAds::close(const char* by) {
    // Cleared before the host is told, so an advert shown from within the resume call finds the
    // place free.
    card.shown = false;
    if (trace.on()) trace.event("ad_closed", {{"by", by}});
    host.resumeAfterAdvert();
}

// Loads run on frameSeconds, but the card's age runs on realSeconds, so its close delay and
// timeout don't depend on the frame time passed in.
void HouseAds::update(const Input& input, const Screen& screen, float frameSeconds,
                      float realSeconds) {
    // Callbacks may start more work; take this frame's list first.
    auto done = std::move(initialising);
    // A callback that calls initialise() again adds to this emptied list and is answered at the
    // next update.
    initialising.clear();
    for (auto& f : done) f(settings.enabled ? AdsStatus::Ready : AdsStatus::Off);

    // A handle freed by a callback leaves the list, so walk a copy.
    const std::vector<Interstitial*> loading = ads;
    for (Interstitial* ad : loading)
        if (std::find(ads.begin(), ads.end(), ad) != ads.end()) ad->advance(frameSeconds);

    if (!card.shown) return;
    // Decided before this frame moves the card on, so the press that showed it never closes it.
    const bool accepting = closeAnswers();
    card.shownThisFrame = false;
    card.age += realSeconds;
    if (accepting) {
        if (input.keyPressed(Key::Return) || input.keyPressed(Key::Space) ||
            input.keyPressed(Key::Escape) || input.keyPressed(Key::Back) ||
            input.padButtonPressed(kPadSouth) || input.padButtonPressed(kPadEast) ||
            input.padButtonPressed(kPadBack))
            return close("button");
        const ScreenRect button = closeButton(screen);
        for (const InputEvent& e : input.pointerEvents())
            if (e.kind == InputEvent::Kind::PointerUp && button.contains(e.position))
                return close("pointer");
    }
    // Zero or less turns the timeout off. It does not wait for closeAnswers().
    if (settings.autoCloseSeconds > 0 && card.age >= settings.autoCloseSeconds) close("timeout");
}

// Shared by update() and appendCard(), so the button lights up after the update that reaches the
// delay, and presses count from the next one.
bool HouseAds::closeAnswers() const {
    if (card.shownThisFrame) return false;
    return card.closing == AdClosing::AtOnce || card.age >= settings.closeDelaySeconds;
}

ScreenRect HouseAds::closeButton(const Screen& screen) {
    // Sizes are reference pixels, as the rest of the UI layer's.
    const float k = screenScale(screen);
    const Vec2 size{220 * k, 64 * k};
    // Input and drawing both take the rectangle from here, so they agree. With k at 1 the button's
    // top is 120 above the bottom edge and its foot 56 above it.
    return ScreenRect{Vec2{(float(screen.width) - size.x) * 0.5f, float(screen.height) - 120 * k},
                      size};
}

void HouseAds::appendCard(const Screen& screen, UiDrawList& out) const {
    if (!card.shown) return;
    const float k = screenScale(screen);
    const float w = float(screen.width);
    const float h = float(screen.height);
    // The remainder is taken again because carry() can bring an index from a longer list: index 4
    // with three cards gives card 1.
    const AdCard shown = settings.cards.empty()
                             ? AdCard{"Volley Run", ""}
                             : settings.cards[card.index % settings.cards.size()];
    UiPrimitive back;
    back.rect = ScreenRect{Vec2{0}, Vec2{w, h}};
    back.color = Color{0.05f, 0.07f, 0.12f, 1};
    out.push_back(back);
    UiPrimitive title;
    title.kind = UiPrimitive::Kind::Text;
    // Both texts wrap to the screen's width less a margin, so a portrait card keeps every word.
    const float textWidth = w - 48 * k;
    title.textSize = 48 * k;
    title.text = wrapText(shown.title, title.textSize, textWidth);
    const float titleLines = float(std::count(title.text.begin(), title.text.end(), '\n') + 1);
    title.rect = ScreenRect{Vec2{0, h * 0.25f}, Vec2{w, 80 * k * titleLines}};
    out.push_back(title);
    UiPrimitive line = title;
    line.textSize = 26 * k;
    line.text = wrapText(shown.text, line.textSize, textWidth);
    const float lineCount = float(std::count(line.text.begin(), line.text.end(), '\n') + 1);
    // The text starts 30 reference pixels below the title's box, however many lines that has: at k
    // = 1 a two-line title is 160 high, so the text begins 190 below the quarter mark.
    line.rect =
        ScreenRect{Vec2{0, h * 0.25f + 30 * k + 80 * k * titleLines}, Vec2{w, 36 * k * lineCount}};
    line.color = Color{0.85f, 0.88f, 0.95f, 1};
    out.push_back(line);

    // The close button always has the focus: it is the card's only element. It looks dimmed
    // until presses count.
    const bool accepting = closeAnswers();
    const ScreenRect r = closeButton(screen);
    UiPrimitive face;
    face.rect = r;
    face.color = accepting ? Color{0.30f, 0.38f, 0.58f, 0.95f} : Color{0.16f, 0.18f, 0.24f, 0.9f};
    out.push_back(face);
    UiPrimitive ring;
    ring.kind = UiPrimitive::Kind::FocusRing;
    ring.rect = r;
    ring.thickness = 3 * k;
    out.push_back(ring);
    UiPrimitive label;
    label.kind = UiPrimitive::Kind::Text;
    label.rect = r;
    label.text = "Close";
    label.textSize = 28 * k;
    out.push_back(label);
}

}  // namespace vr
