#pragma once
// The question between the player and leaving the game: "QUIT?" with YES and NO, the focus on
// NO, so that a press meant for something else keeps the game going. YES quits; NO, Escape and
// the pad's east or back button close the question, and the focus goes back to the button that
// had it. Whatever means "leave the game" opens it by its operation "AskQuit": on the title the
// cancel of its menu (Escape, the pad's east or back button) and its QUIT button, and later a TV
// remote's Back key.
//
// The QUIT button shows only where a player looks for one: on a desktop. On a TV box the Back
// key is the way out, a phone leaves an app its own way, and a page in a browser cannot quit.
//
// While the question is up the scene is paused (PauseReason::Menu), as the options screen does,
// and its panel is modal, so only YES and NO answer. It is not asked while a scene load is under
// way: the scene is on its way out then.
#include "frontend/MenuPanel.h"
#include "platform/scene/Schema.h"

namespace vr {

struct Screen;

class QuitQuestion : public BehaviourOf<QuitQuestion> {
public:
    static constexpr const char* kTypeName = "QuitQuestion";
    static const BehaviourType* registeredType;

    ObjectRef QuitButton;  // the scene's QUIT button, if it has one; hidden where it has no use

    // Whether a QUIT button belongs on this screen and build.
    static bool offersQuitButton(const Screen& screen);

    bool asking() const { return panel.shown(); }
    const MenuPanel& question() const { return panel; }

    void AskQuit();
    void QuitGame();
    void CloseQuestion();

    void whenCreated() override;

private:
    MenuPanel panel;
    bool pausedHere = false;
};

}  // namespace vr
