#pragma once
// The run's pause menu. P, the pad's start button or the on-screen pause button (its operation
// "PauseGame") pause the run and open the menu; so does the window losing the focus, so that the
// player comes back to the menu rather than to a run already moving. The menu offers Resume
// (focused first), Restart the level (the run scene loaded again; the stored level is left as
// it is, unless the run was already won or lost: see PlayerScriptPlatformer::whenLeaving),
// Options, How to play (the card that says the run's goal, HowToPlay) and Quit to title. Resuming
// counts 3-2-1 on screen before the run moves again; P or start during the count (or the focus
// lost) opens the menu again.
//
// While it is open or counting, the run is paused (GameHost::pause, PauseReason::Menu), so no tick
// of the game reads a key; the menu is modal, so only its buttons answer, and the on-screen
// controls are put away. Escape and the pad's east and back buttons go back one page, as in
// every menu: from the options to the menu, from the menu to the run (resuming); any input
// closes the how-to-play page. Only the run
// itself quits on Escape, and only for a press it saw begin (Input::claimPresses).
#include <functional>

#include "frontend/MenuPanel.h"
#include "platform/scene/Schema.h"

namespace vr {

class PauseMenu : public BehaviourOf<PauseMenu> {
public:
    static constexpr const char* kTypeName = "PauseMenu";
    static const BehaviourType* registeredType;

    ObjectRef SceneLoader;  // carries the scene loader
    ObjectRef Options;      // carries the OptionsScreen
    ObjectRef Controls;     // the on-screen controls, put away while the menu is up
    ObjectRef HowToPlay;    // carries the HowToPlay card
    std::string TitleScene = "IntroScene";
    float CountSeconds = 0.7f;  // each of the three numbers of the count

    enum class State { Running, Open, InOptions, InHowToPlay, Counting, Leaving };
    State state() const { return current; }
    // What the count shows now ("3", "2", "1"), "" when not counting.
    std::string countText() const;

    void PauseGame();
    void ResumeGame();
    void RestartRun();
    void ShowOptions();
    void ShowHowToPlay();
    void QuitToTitle();

    void whenCreated() override;
    void menuTick(float realSeconds) override;

private:
    void open();
    void leave(const std::string& scene);
    void showControls(bool on);
    // Leaves the menu for one of its pages; what it gives, called when the page closes, brings
    // the menu back.
    std::function<void()> openPage(State page);

    MenuPanel panel;
    ObjectRef countRef;
    State current = State::Running;
    float countLeft = 0;
    unsigned awaySeen = 0;
};

}  // namespace vr
