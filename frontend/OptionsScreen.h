#pragma once
// The options screen, from the title scene ("OpenOptions", bound to its OPTIONS button) and
// from the pause menu. One row per option; accepting a row (Return, Space, the pad's south
// button, a tap) moves it to its next value, and Left / Right (keys or D-pad) step it down or up.
// Every change is saved to the options file at once and put in force
// (GameHost::applyPlayerOptions). BACK, Escape or the pad's east button close it. While it is open
// the game is paused, and its menu is modal, so the keys and the touches are the screen's alone.
#include <functional>
#include <string>

#include "frontend/MenuPanel.h"
#include "platform/scene/Schema.h"

namespace vr {

struct PlayerOptions;

class OptionsScreen : public BehaviourOf<OptionsScreen> {
public:
    static constexpr const char* kTypeName = "OptionsScreen";
    static const BehaviourType* registeredType;

    enum class Row {
        MusicVolume,
        EffectsVolume,
        FullScreen,
        ReducedFlashing,
        ReducedMotion,
        TouchControls,
        ControlsSize,
        ControlsSide,
        RenderScale,
        Back,
        Count
    };
    // The label a row shows for these options.
    static std::string label(Row row, const PlayerOptions& o);
    // Moves a row's option a step up (+1) or down (-1); volumes and sizes stop at their ends,
    // choices go round.
    static void step(Row row, PlayerOptions& o, int direction);

    // Opens the screen; `closed` runs when it closes.
    void open(std::function<void()> closed = {});
    bool isOpen() const { return panel.shown(); }

    void OpenOptions();
    void CloseOptions();
    void ChangeMusicVolume();
    void ChangeEffectsVolume();
    void ChangeFullScreen();
    void ChangeReducedFlashing();
    void ChangeReducedMotion();
    void ChangeTouchControls();
    void ChangeControlsSize();
    void ChangeControlsSide();
    void ChangeRenderScale();

    void whenCreated() override;
    void menuTick(float realSeconds) override;

private:
    void change(Row row, int direction);
    void refreshLabels();

    MenuPanel panel;
    std::function<void()> onClose;
    bool pausedHere = false;
};

}  // namespace vr
