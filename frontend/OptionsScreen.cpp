/*
 * Shows the player's options as a column of buttons and changes them in place. A press reaches
 * change() in one of two ways: the focused button calls its Change operation, which passes
 * direction 0, or menuTick reads Left or Right for the focused row and passes -1 or 1. There
 * step() works on the host's own values, and if they differ afterwards they are saved, applied and
 * shown in new labels. Row is also the index into the panel's rows and their operations, so these
 * must keep one order.
 */
#include "frontend/OptionsScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/GameHost.h"
#include "platform/store/OptionsFile.h"
#include "platform/ui/UiButton.h"

namespace vr {

VR_BEHAVIOUR(OptionsScreen, s) {
    s.op("OpenOptions", &OptionsScreen::OpenOptions)
        .op("CloseOptions", &OptionsScreen::CloseOptions)
        .op("ChangeMusicVolume", &OptionsScreen::ChangeMusicVolume)
        .op("ChangeEffectsVolume", &OptionsScreen::ChangeEffectsVolume)
        .op("ChangeFullScreen", &OptionsScreen::ChangeFullScreen)
        .op("ChangeReducedFlashing", &OptionsScreen::ChangeReducedFlashing)
        .op("ChangeReducedMotion", &OptionsScreen::ChangeReducedMotion)
        .op("ChangeTouchControls", &OptionsScreen::ChangeTouchControls)
        .op("ChangeControlsSize", &OptionsScreen::ChangeControlsSize)
        .op("ChangeControlsSide", &OptionsScreen::ChangeControlsSide)
        .op("ChangeRenderScale", &OptionsScreen::ChangeRenderScale);
}

namespace {

constexpr float kVolumeStep = 0.1f;
constexpr float kSizeStep = 0.25f;

const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}

std::string percent(float v) {
    // Rounded rather than cut, so that a product just under 70 still reads 70%.
    return std::to_string(int(std::lround(v * 100))) + "%";
}

// Steps `v` by `step` within lo..hi, on the grid of steps (so float error never piles up).
float stepped(float v, float step, int direction, float lo, float hi) {
    // Rounding to a whole count of steps also brings a stray value back onto the grid: 0.73 with
    // step 0.1 and direction 1 gives round(8.3) = 8, so 0.8.
    const float next = std::round(v / step + float(direction)) * step;
    return std::clamp(next, lo, hi);
}

// Accepting a row goes round: past the top it starts again at the bottom.
float cycled(float v, float step, float lo, float hi) {
    // The half step of slack lets a value a hair under `hi` count as the top: with step 0.1 and
    // top 1, 0.96 goes to 0, while 0.9 goes on to 1.
    return v >= hi - step * 0.5f ? lo : stepped(v, step, 1, lo, hi);
}

// The render scale's choices in the order the row goes round: automatic, then largest first.
int renderScaleIndex(float scale) {
    for (int i = 0; i < 3; ++i)
        if (scale == PlayerOptions::kRenderScales[i]) return i + 1;
    // A scale that equals no table entry counts as automatic, so the row can still move on from
    // it.
    return 0;
}

float renderScaleAt(int index) {
    // The inverse of renderScaleIndex, for an index from 0 to 3: 0 is automatic, and the table's
    // entries sit one place later.
    return index == 0 ? PlayerOptions::kAutoRenderScale : PlayerOptions::kRenderScales[index - 1];
}

}  // namespace

std::string OptionsScreen::label(Row row, const PlayerOptions& o) {
    switch (row) {
        case Row::MusicVolume:
            return "MUSIC VOLUME: " + percent(o.musicVolume);
        case Row::EffectsVolume:
            return "EFFECTS VOLUME: " + percent(o.effectsVolume);
        case Row::FullScreen:
            return std::string("FULL SCREEN: ") + onOff(o.fullScreen);
        case Row::ReducedFlashing:
            return std::string("REDUCED FLASHING: ") + onOff(o.reducedFlashing);
        case Row::ReducedMotion:
            return std::string("REDUCED MOTION: ") + onOff(o.reducedMotion);
        case Row::TouchControls: {
            std::string name = touchControlsName(o.touchControls);
            std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            return "TOUCH CONTROLS: " + name;
        }
        case Row::ControlsSize:
            return "CONTROLS SIZE: " + percent(o.controlsScale);
        case Row::ControlsSide:
            return std::string("CONTROLS SIDE: ") + (o.leftHanded ? "LEFT HAND" : "RIGHT HAND");
        case Row::RenderScale:
            return "RENDER SCALE: " +
                   (o.renderScale > 0 ? percent(o.renderScale) : std::string("AUTO"));
        case Row::Back:
        case Row::Count:
            break;
    }
    return "BACK";
}

// Changes only the values it is given, with no saving or applying. Direction 0 means the row was
// accepted: volumes and sizes then wrap from top to bottom, where -1 and 1 stop at the ends.
void OptionsScreen::step(Row row, PlayerOptions& o, int direction) {
    const float lo = PlayerOptions::kMinControlsScale, hi = PlayerOptions::kMaxControlsScale;
    switch (row) {
        case Row::MusicVolume:
            o.musicVolume = direction == 0 ? cycled(o.musicVolume, kVolumeStep, 0, 1)
                                           : stepped(o.musicVolume, kVolumeStep, direction, 0, 1);
            break;
        case Row::EffectsVolume:
            o.effectsVolume = direction == 0
                                  ? cycled(o.effectsVolume, kVolumeStep, 0, 1)
                                  : stepped(o.effectsVolume, kVolumeStep, direction, 0, 1);
            break;
        case Row::FullScreen:
            // With two values, either direction is the same flip.
            o.fullScreen = !o.fullScreen;
            break;
        case Row::ReducedFlashing:
            o.reducedFlashing = !o.reducedFlashing;
            break;
        case Row::ReducedMotion:
            o.reducedMotion = !o.reducedMotion;
            break;
        case Row::TouchControls: {
            // Adding 2 modulo 3 steps back without a negative remainder: from 0, Left gives 2;
            // from 2, Right or accepting gives 0.
            const int n = (int(o.touchControls) + (direction < 0 ? 2 : 1)) % 3;
            o.touchControls = TouchControls(n);
            break;
        }
        case Row::ControlsSize:
            o.controlsScale = direction == 0
                                  ? cycled(o.controlsScale, kSizeStep, lo, hi)
                                  : stepped(o.controlsScale, kSizeStep, direction, lo, hi);
            break;
        case Row::ControlsSide:
            o.leftHanded = !o.leftHanded;
            break;
        case Row::RenderScale:
            // The same way round with four choices, where adding 3 steps back: from automatic (0),
            // Left gives 3, the table's last entry, and Right gives 1, its first.
            o.renderScale =
                renderScaleAt((renderScaleIndex(o.renderScale) + (direction < 0 ? 3 : 1)) % 4);
            break;
        case Row::Back:
        case Row::Count:
            break;
    }
}

void OptionsScreen::whenCreated() {
    // Indexed by Row, one entry for each value before Count; a new row needs its operation at the
    // same place here.
    static const char* const kOperations[] = {
        "ChangeMusicVolume",   "ChangeEffectsVolume", "ChangeFullScreen",   "ChangeReducedFlashing",
        "ChangeReducedMotion", "ChangeTouchControls", "ChangeControlsSize", "ChangeControlsSide",
        "ChangeRenderScale",   "CloseOptions"};
    MenuPanelDef def{"OPTIONS", {}, "CloseOptions"};
    // The labels built from these defaults only fill the rows; open() rewrites them from the
    // stored options before the panel shows.
    const PlayerOptions defaults;
    for (int r = 0; r < int(Row::Count); ++r)
        def.rows.push_back({label(Row(r), defaults), kOperations[r]});
    panel.build(object(), def);
}

void OptionsScreen::open(std::function<void()> closed) {
    if (isOpen()) {
        // Asked again while open (from the pause menu, say): every asker hears the close, or
        // one of them would wait for it, holding its pause, for good.
        if (closed)
            onClose = [earlier = std::move(onClose), closed = std::move(closed)] {
                if (earlier) earlier();
                closed();
            };
        return;
    }
    onClose = std::move(closed);
    GameHost& host = service<GameHost>();
    // Over the title the game runs on; the screen pauses it so that no key reaches it.
    pausedHere = !host.pausedFor(PauseReason::Menu);
    if (pausedHere) host.pause(PauseReason::Menu);
    refreshLabels();
    panel.show(true);
}

void OptionsScreen::OpenOptions() {
    open();
}

void OptionsScreen::CloseOptions() {
    if (!isOpen()) return;
    // The panel is hidden, the pause settled and the flag cleared before the callback runs, so it
    // finds the screen fully closed and may open it again.
    panel.show(false);
    // Opened from the pause menu, the screen found the Menu pause already set, so pausedHere is
    // false and the run stays paused.
    if (pausedHere) service<GameHost>().resume(PauseReason::Menu);
    pausedHere = false;
    if (auto closed = std::move(onClose)) closed();
}

void OptionsScreen::menuTick(float) {
    if (!isOpen()) return;
    const Input& in = input();
    const int row = panel.focusedRow();
    // No focused row gives -1, which must not be cast to a Row; BACK has no value to step.
    if (row < 0 || Row(row) == Row::Back) return;
    const bool left = in.keyPressed(Key::Left) || in.padButtonPressed(kPadLeft);
    const bool right = in.keyPressed(Key::Right) || in.padButtonPressed(kPadRight);
    // Left and Right pressed in the same frame cancel out.
    if (left != right) change(Row(row), right ? 1 : -1);
}

void OptionsScreen::change(Row row, int direction) {
    GameHost& host = service<GameHost>();
    OptionsFile& file = host.options();
    const PlayerOptions before = file.values;
    step(row, file.values, direction);
    // A step against an end, such as Right at full volume, changes nothing, so the file is not
    // written again.
    if (file.values == before) return;
    // The player's own choice ends what --fullscreen asked for this launch.
    if (row == Row::FullScreen) file.fullScreenThisLaunch = false;
    file.save();
    host.applyPlayerOptions();
    refreshLabels();
}

void OptionsScreen::refreshLabels() {
    const PlayerOptions& o = service<GameHost>().options().values;
    // Rewrites every row, which relies on the panel's rows standing in Row order.
    for (size_t r = 0; r < panel.rows(); ++r) panel.row(r).label = label(Row(r), o);
}

void OptionsScreen::ChangeMusicVolume() {
    change(Row::MusicVolume, 0);
}
void OptionsScreen::ChangeEffectsVolume() {
    change(Row::EffectsVolume, 0);
}
void OptionsScreen::ChangeFullScreen() {
    change(Row::FullScreen, 0);
}
void OptionsScreen::ChangeReducedFlashing() {
    change(Row::ReducedFlashing, 0);
}
void OptionsScreen::ChangeReducedMotion() {
    change(Row::ReducedMotion, 0);
}
void OptionsScreen::ChangeTouchControls() {
    change(Row::TouchControls, 0);
}
void OptionsScreen::ChangeControlsSize() {
    change(Row::ControlsSize, 0);
}
void OptionsScreen::ChangeControlsSide() {
    change(Row::ControlsSide, 0);
}
void OptionsScreen::ChangeRenderScale() {
    change(Row::RenderScale, 0);
}

}  // namespace vr
