// The runtime's runs: recording each run from its start, playing one back, and the RunPlays
// service (see the block above Runtime in Runtime.h and docs/REPLAYS.md).
#include <algorithm>
#include <cmath>

#include "platform/app/RuntimeRuns.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/store/OptionsFile.h"
#include "platform/store/RunStore.h"
#include "platform/store/SettingsStore.h"

namespace vr {

namespace {
// How long an ended play-back stays on its last picture before the title comes back.
constexpr double kPlaybackAfterEnd = 2.0;
// A frame time the clock would cap anyway; it keeps infinities out of the file.
constexpr double kLongestFrameTime = 1e6;

bool anyPress(const std::vector<InputEvent>& events) {
    return std::any_of(events.begin(), events.end(), [](const InputEvent& e) {
        using K = InputEvent::Kind;
        return e.kind == K::KeyDown || e.kind == K::PadDown || e.kind == K::PointerDown;
    });
}

// About the bytes a frame record takes in the file, never less.
size_t frameBytes(const ReplayFrame& f) {
    size_t n = 24;
    for (const InputEvent& e : f.events) n += 16 + e.operation.size();
    return n;
}
}  // namespace

uint64_t Runtime::contentId() {
    if (!contentHash) contentHash = contentIdentity(contentService->root());
    return *contentHash;
}

void Runtime::setRunStore(std::shared_ptr<RunStore> store) {
    runStore = std::move(store);
    serviceTable.provide<RunStore>(runStore.get());
}

ReplayStart Runtime::runStart(const std::string& scene, uint64_t seed) {
    ReplayStart s;
    s.gameVersion = VR_VERSION;
    s.content = contentId();
    s.seed = seed;
    s.scene = scene;
    s.dailyDate = kind == RunKind::Daily ? daily : "";
    s.width = screenService.width;
    s.height = screenService.height;
    s.renderWidth = screenService.renderWidth;
    s.renderHeight = screenService.renderHeight;
    s.fullScreen = screenService.fullScreen;
    s.formFactor = int(screenService.formFactor);
    s.frame = frame;
    s.gameTime = clockService.timePrecise();
    s.realTime = clockService.realTimePrecise();
    s.lastFrameTime = clockService.frameTime();
    s.lastRealFrameTime = clockService.realFrameTime();
    s.physicsDebt = physicsDebt;
    s.nextMemoryLine = nextMemoryLine;
    s.lastObjectId = objectTable.lastId();
    s.effectRandom = effectRandom.position();
    s.pauseReasons = pauseReasons;
    s.timesAway = awayCount;
    s.adsEnabled = adsService.settings.enabled;
    s.adAutoCloseSeconds = adsService.settings.autoCloseSeconds;
    const HouseAds::Carried card = adsService.carried();
    s.cardShown = card.shown;
    s.cardAtOnce = card.atOnce;
    s.cardShownThisFrame = card.shownThisFrame;
    s.cardIndex = card.index;
    s.nextCard = card.nextCard;
    s.cardAge = card.age;
    s.input = inputService->carry();
    s.templates = contentService->builtTemplates();
    s.progress = storeService->allValues();
    s.options = OptionsFile::toText(optionsService->values);
    return s;
}

void Runtime::restoreStart(const ReplayStart& s) {
    screenService.width = s.width;
    screenService.height = s.height;
    screenService.renderWidth = s.renderWidth;
    screenService.renderHeight = s.renderHeight;
    screenService.fullScreen = s.fullScreen;
    screenService.formFactor = FormFactor(s.formFactor);
    frame = s.frame;
    clockService.restore(s.gameTime, s.realTime, s.lastFrameTime, s.lastRealFrameTime);
    physicsDebt = s.physicsDebt;
    nextMemoryLine = s.nextMemoryLine;
    objectTable.continueIdsAfter(s.lastObjectId);
    effectRandom = EffectRandom(s.effectRandom);
    // The window's focus is the recorded one from here on.
    liveAway = pausedFor(PauseReason::Away);
    pauseReasons = s.pauseReasons;
    awayCount = s.timesAway;
    clockService.setPaused(paused());
    pauseSounds();
    adsService.settings.enabled = s.adsEnabled;
    adsService.settings.autoCloseSeconds = s.adAutoCloseSeconds;
    adsService.carry({s.cardShown, s.cardAtOnce, s.cardShownThisFrame, size_t(s.cardIndex),
                      size_t(s.nextCard), s.cardAge});
    inputService->takeQueued();
    inputService->restore(s.input);
    if (auto* seeded = dynamic_cast<SeededRandom*>(randomService.get())) seeded->reseed(s.seed);
    traceService.setFrame(frame, clockService.timePrecise());

    // The recorded progress and options, in memory only: a play-back never writes the player's.
    Playback& p = *playback;
    auto store = std::make_unique<SettingsStore>();
    for (const auto& [key, value] : s.progress) store->setInt(key, value);
    store->observer = storeService->observer;
    auto options = std::make_unique<OptionsFile>();
    OptionsFile::fromText(s.options, options->values);
    // What only the picture and the sound read stays the player's.
    const PlayerOptions& own = optionsService->values;
    options->values.fullScreen = own.fullScreen;
    options->values.musicVolume = own.musicVolume;
    options->values.effectsVolume = own.effectsVolume;
    options->values.renderScale = own.renderScale;
    options->muteThisLaunch = optionsService->muteThisLaunch;
    options->fullScreenThisLaunch = optionsService->fullScreenThisLaunch;
    p.playerStore = std::exchange(storeService, std::move(store));
    p.playerOptions = std::exchange(optionsService, std::move(options));
    serviceTable.provide<SettingsStore>(storeService.get());
    serviceTable.provide<OptionsFile>(optionsService.get());
    p.width = s.width;
    p.height = s.height;
    p.frameTime = s.lastFrameTime;
}

void Runtime::restorePlayerFiles() {
    Playback& p = *playback;
    if (!p.playerStore) return;
    storeService = std::move(p.playerStore);
    optionsService = std::move(p.playerOptions);
    serviceTable.provide<SettingsStore>(storeService.get());
    serviceTable.provide<OptionsFile>(optionsService.get());
}

void Runtime::beforeLoad(const std::string& name) {
    if (playback && playback->pending && name == settings.runScene) {
        // The play-back's own load: its start, then the recorded frames.
        playback->pending = false;
        kind = playback->kind;
        restoreStart(playback->replay.start);
        return;
    }
    if (playback) {
        // Another scene: the play-back is over and the player's files and focus come back.
        restorePlayerFiles();
        playback.reset();
        kind = RunKind::Play;
        if (liveAway != pausedFor(PauseReason::Away))
            liveAway ? pause(PauseReason::Away) : resume(PauseReason::Away);
    }
    // A scene replaced without being left first ends its run here.
    endRecording();
    const bool first = !sceneLoadedBefore;
    sceneLoadedBefore = true;
    const std::optional<uint64_t> given = std::exchange(nextRunSeed, std::nullopt);
    const RunKind asked = std::exchange(nextRunKind, std::nullopt).value_or(RunKind::Play);
    if (name != settings.runScene) {
        kind = RunKind::Play;
        daily.clear();
        return;
    }
    auto* seeded = dynamic_cast<SeededRandom*>(randomService.get());
    uint64_t seed = 0;
    if (given) {
        seed = *given;
    } else if (first && launchSeed) {
        seed = *launchSeed;
    } else if (seeded) {
        // A run started from another scene plays on a seed of its own, so that it can be
        // played again from the seed alone.
        seed = seeded->drawSeed();
        if (traceService.on()) traceService.event("run_seed", {{"seed", seed}});
    }
    if (seeded) seeded->reseed(seed);
    kind = asked;
    if (kind != RunKind::Daily) daily.clear();
    recording = std::make_unique<Recording>();
    recording->kind = kind;
    recording->date = daily;
    recording->replay.start = runStart(name, seed);
    recording->away = pausedFor(PauseReason::Away);
    recording->width = screenService.width;
    recording->height = screenService.height;
}

double Runtime::runFrame(double realSeconds) {
    if (playback && !playback->pending) {
        Playback& p = *playback;
        const std::vector<InputEvent> live = inputService->takeQueued();
        // The recorded drawable, whatever the window's is.
        screenService.width = p.width;
        screenService.height = p.height;
        if (p.leaving) return p.frameTime;
        if (!p.quitsAtEnd && anyPress(live)) {
            leavePlayback();
            return p.frameTime;
        }
        if (p.frame >= p.replay.frameCount) {
            if (!p.quitsAtEnd &&
                double(++p.framesAfterEnd) * std::max(p.frameTime, 1e-3) >= kPlaybackAfterEnd)
                leavePlayback();
            return p.frameTime;
        }
        ++p.frame;
        if (p.next < p.replay.frames.size() && p.replay.frames[p.next].frame == p.frame) {
            const ReplayFrame& f = p.replay.frames[p.next++];
            if (f.frameTime) p.frameTime = *f.frameTime;
            if (f.away) applyAway(*f.away);
            if (f.screen) {
                p.width = screenService.width = f.screen->first;
                p.height = screenService.height = f.screen->second;
            }
            for (const InputEvent& e : f.events) inputService->push(e);
        }
        return p.frameTime;
    }
    if (!recording || recording->tooLong) return realSeconds;
    Recording& r = *recording;
    // As the clock takes it.
    double dt = clockService.fixed() > 0 ? clockService.fixed() : realSeconds;
    if (!(dt >= 0)) dt = 0;
    dt = std::min(dt, kLongestFrameTime);
    ReplayFrame f;
    f.frame = frame + 1 - r.replay.start.frame;
    if (!r.frameTime || *r.frameTime != dt) r.frameTime = f.frameTime = dt;
    if (const bool away = pausedFor(PauseReason::Away); away != r.away) r.away = *(f.away = away);
    if (screenService.width != r.width || screenService.height != r.height) {
        r.width = screenService.width;
        r.height = screenService.height;
        f.screen = std::pair<int, int>(r.width, r.height);
    }
    f.events = inputService->queuedEvents();
    r.replay.frameCount = f.frame;
    if (f.frameTime || f.away || f.screen || !f.events.empty()) {
        r.bytes += frameBytes(f);
        if (r.bytes > Replay::kMaxBytes || f.events.size() > Replay::kMaxEventsPerFrame ||
            f.frame >= Replay::kMaxFrames) {
            r.tooLong = true;
            reportService.notice("this run is too long to record; it will not be kept");
            return realSeconds;
        }
        r.replay.frames.push_back(std::move(f));
    }
    return realSeconds;
}

void Runtime::applyAway(bool away) {
    Playback& p = *playback;
    p.applyingAway = true;
    away ? pause(PauseReason::Away) : resume(PauseReason::Away);
    p.applyingAway = false;
}

void Runtime::endRecording() {
    if (!recording) return;
    const std::unique_ptr<Recording> r = std::move(recording);
    if (r->tooLong) return;
    recorded = writeReplay(r->replay);
    if (recordingDone) recordingDone(recorded);
    if (r->result && keepRun) keepRun(KeptRun{*r->result, r->kind, r->date, recorded});
}

void Runtime::runEnded(const RunResult& result) {
    reported = result;
    if (playback) return;
    if (recording) recording->result = result;
}

std::string Runtime::dailyDate() const {
    if (kind == RunKind::Daily) return daily;
    // A daily run played back is still that day's run.
    if (playback && !playback->pending) return playback->replay.start.dailyDate;
    return "";
}

const RunStore& Runtime::keptRuns() const {
    static const RunStore none;
    return runStore ? *runStore : none;
}

bool Runtime::startDailyRun(const std::string& date, uint64_t seed) {
    if (loadUnderway()) return false;
    nextRunSeed = seed;
    nextRunKind = RunKind::Daily;
    if (!requestSceneLoad(settings.runScene)) {
        nextRunSeed.reset();
        nextRunKind.reset();
        return false;
    }
    daily = date;
    return true;
}

namespace {
// The replay in `bytes` if it can be played with this content, else nullopt with the reason.
// The templates its run found built are built now.
std::optional<Replay> playableReplay(const std::vector<uint8_t>& bytes, ContentLibrary& content,
                                     uint64_t contentId, const std::string& runScene,
                                     std::string& why) {
    ReplayReading read = readReplay(bytes, contentId);
    if (!read.replay) {
        why = read.error;
        return std::nullopt;
    }
    PlayerOptions options;
    if (const std::string bad = OptionsFile::fromText(read.replay->start.options, options);
        !bad.empty()) {
        why = "damaged: its options: " + bad;
        return std::nullopt;
    }
    if (read.replay->start.scene != runScene) {
        why = "it is not a run of the run scene \"" + runScene + "\"";
        return std::nullopt;
    }
    for (const std::string& name : read.replay->start.templates) {
        try {
            content.findTemplate(name);
        } catch (const ContentError& e) {
            why = "damaged: it names a template the content cannot build: " + e.problem;
            return std::nullopt;
        }
    }
    return std::move(read.replay);
}
}  // namespace

bool Runtime::startPlayback(const std::vector<uint8_t>& bytes, RunKind as) {
    if (loadUnderway() || (as != RunKind::Replay && as != RunKind::Attract)) return false;
    std::string why;
    std::optional<Replay> replay =
        playableReplay(bytes, *contentService, contentId(), settings.runScene, why);
    if (!replay) {
        reportService.notice("cannot play the recorded run: " + why);
        return false;
    }
    // The scene now running is left as for any load; the run scene then starts as recorded.
    auto p = std::make_unique<Playback>();
    p->replay = std::move(*replay);
    p->kind = as;
    if (!requestSceneLoad(settings.runScene)) return false;
    endRecording();
    playback = std::move(p);
    return true;
}

std::string Runtime::playReplayNow(const std::vector<uint8_t>& bytes) {
    std::string why;
    std::optional<Replay> replay =
        playableReplay(bytes, *contentService, contentId(), settings.runScene, why);
    if (!replay) return why;
    endRecording();
    // One play-back after another (a benchmark's): the first gives the player's files back,
    // and the load its run asked for at its end is forgotten.
    if (playback) restorePlayerFiles();
    pendingScene.clear();
    playback = std::make_unique<Playback>();
    playback->replay = std::move(*replay);
    playback->quitsAtEnd = true;
    const bool midFrame = playback->replay.start.frame > 0;
    if (!loadSceneNow(settings.runScene)) {
        restorePlayerFiles();
        playback.reset();
        return "the run scene \"" + settings.runScene + "\" cannot be loaded";
    }
    // A run started from another scene was loaded at the end of a frame: that frame's end
    // follows, as it did when it was recorded.
    if (midFrame) closeFrame();
    return "";
}

bool Runtime::playbackOver() const {
    return playback && playback->quitsAtEnd && !playback->pending &&
           playback->frame >= playback->replay.frameCount;
}

uint64_t Runtime::playedBackFrames() const {
    return playback ? playback->frame : 0;
}

double Runtime::playedBackTime() const {
    return playback ? clockService.timePrecise() - playback->replay.start.gameTime : 0;
}

void Runtime::leavePlayback() {
    Playback& p = *playback;
    if (p.leaving) return;
    p.leaving = true;
    // Whatever the run was doing, the title comes back (requestSceneLoad sends a play-back's
    // loads there).
    requestSceneLoad(settings.launchScene);
}

}  // namespace vr
