/*
 * Asks for confirmation before the game quits, and decides whether the quit button is offered at
 * all. AskQuit pauses the game and shows the panel; YES quits through the host, while NO or cancel
 * closes the panel and lifts the pause.
 */
#include "frontend/QuitQuestion.h"

#include "platform/core/Screen.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiButton.h"

namespace vr {

VR_BEHAVIOUR(QuitQuestion, s) {
    s.field("QuitButton", &QuitQuestion::QuitButton)
        .op("AskQuit", &QuitQuestion::AskQuit)
        .op("QuitGame", &QuitQuestion::QuitGame)
        .op("CloseQuestion", &QuitQuestion::CloseQuestion);
}

namespace {
constexpr size_t kYesRow = 0;
constexpr size_t kNoRow = 1;
}  // namespace

bool QuitQuestion::offersQuitButton(const Screen& screen) {
#if defined(__EMSCRIPTEN__)
    (void)screen;
    // A browser build never offers the button, whatever the screen.
    return false;
#else
    return screen.formFactor == FormFactor::Desktop;
#endif
}

void QuitQuestion::whenCreated() {
    panel.build(object(),
                {"QUIT?", {{"YES", "QuitGame"}, {"NO", "CloseQuestion"}}, "CloseQuestion"});
    // YES reads first, but NO comes first in the focus order, so the question opens on it.
    panel.row(kNoRow).order = 0;
    panel.row(kYesRow).order = 1;
    if (SceneObject* button = QuitButton.get())
        button->setActive(offersQuitButton(service<GameHost>().screen()));
}

void QuitQuestion::AskQuit() {
    GameHost& host = service<GameHost>();
    // A second ask must stop here: it would find the question's own pause and clear pausedHere,
    // and closing would then leave the game paused.
    if (asking() || host.loadUnderway()) return;
    pausedHere = !host.pausedFor(PauseReason::Menu);
    if (pausedHere) host.pause(PauseReason::Menu);
    panel.show(true);
}

void QuitQuestion::QuitGame() {
    if (asking()) service<GameHost>().quit();
}

void QuitQuestion::CloseQuestion() {
    if (!asking()) return;
    panel.show(false);
    // A Menu pause that was there before the question stays in force.
    if (pausedHere) service<GameHost>().resume(PauseReason::Menu);
    pausedHere = false;
}

}  // namespace vr
