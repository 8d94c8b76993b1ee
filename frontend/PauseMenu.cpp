#include "frontend/PauseMenu.h"

#include <cmath>

#include "frontend/HowToPlay.h"
#include "frontend/OptionsScreen.h"
#include "platform/input/Input.h"
#include "platform/loader/SceneLoader.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Scene.h"
#include "run/DailyRun.h"
#include "run/RunKinds.h"

namespace vr {

VR_BEHAVIOUR(PauseMenu, s) {
    s.field("SceneLoader", &PauseMenu::SceneLoader)
        .field("Options", &PauseMenu::Options)
        .field("Controls", &PauseMenu::Controls)
        .field("HowToPlay", &PauseMenu::HowToPlay)
        .field("TitleScene", &PauseMenu::TitleScene)
        .field("CountSeconds", &PauseMenu::CountSeconds)
        .op("PauseGame", &PauseMenu::PauseGame)
        .op("ResumeGame", &PauseMenu::ResumeGame)
        .op("RestartRun", &PauseMenu::RestartRun)
        .op("ShowOptions", &PauseMenu::ShowOptions)
        .op("ShowHowToPlay", &PauseMenu::ShowHowToPlay)
        .op("QuitToTitle", &PauseMenu::QuitToTitle);
}

namespace {
constexpr int kCountFrom = 3;
}  // namespace

void PauseMenu::whenCreated() {
    panel.build(object(), {"PAUSED",
                           {{"RESUME", "ResumeGame"},
                            {"RESTART LEVEL", "RestartRun"},
                            {"OPTIONS", "ShowOptions"},
                            {"HOW TO PLAY", "ShowHowToPlay"},
                            {"QUIT TO TITLE", "QuitToTitle"}},
                           "ResumeGame"});
    SceneObject& count = scene().create("Count", &object());
    ScreenImage& digits = count.add<ScreenImage>();
    digits.size = {240, 200};
    digits.color = {0, 0, 0, 0};
    digits.textSize = 150;
    digits.textColor = {1.0f, 0.92f, 0.5f, 1.0f};
    digits.layer = 51;
    count.setActive(false);
    countRef = count.ref();
    awaySeen = service<GameHost>().timesAway();
}

std::string PauseMenu::countText() const {
    if (current != State::Counting) return "";
    // With 0.7 seconds a number, 2.1 left shows 3, 1.4 shows 2 and 0.1 shows 1. The clamp keeps a
    // rounding error at the start from showing 4.
    const int n = std::clamp(int(std::ceil(countLeft / CountSeconds)), 1, kCountFrom);
    return std::to_string(n);
}

void PauseMenu::menuTick(float realSeconds) {
    GameHost& host = service<GameHost>();
    const Input& in = input();
    // An advert card has the screen and its own keys.
    if (host.pausedFor(PauseReason::Advert)) return;
    // A remote's Menu and play/pause keys pause as P does; its Back key opens the menu from the
    // run (in the menu the UI layer takes it as back, one page).
    const bool toggle = in.keyPressed(Key::P) || in.padButtonPressed(kPadStart) ||
                        in.keyPressed(Key::Menu) || in.keyPressed(Key::PlayPause);
    const bool back = in.keyPressed(Key::Back);
    // Away now, or away and back since the last frame (a hidden window runs no frames).
    const bool away = host.pausedFor(PauseReason::Away) || host.timesAway() != awaySeen;
    awaySeen = host.timesAway();
    switch (current) {
        case State::Running:
            if ((toggle || back || away) && !host.loadUnderway()) open();
            break;
        case State::Open:
            if (toggle) ResumeGame();
            break;
        case State::Counting:
            if (toggle || back || away) {
                open();
                break;
            }
            countLeft -= realSeconds;
            if (countLeft <= 0) {
                countRef->setActive(false);
                current = State::Running;
                host.resume(PauseReason::Menu);
                break;
            }
            countRef->get<ScreenImage>().text = countText();
            break;
        case State::InOptions:
        case State::InHowToPlay:
        case State::Leaving:
            break;
    }
}

void PauseMenu::open() {
    service<GameHost>().pause(PauseReason::Menu);
    current = State::Open;
    countRef->setActive(false);
    showControls(false);
    panel.show(true);
}

void PauseMenu::PauseGame() {
    if (current == State::Running || current == State::Counting) open();
}

void PauseMenu::ResumeGame() {
    if (current != State::Open) return;
    panel.show(false);
    showControls(true);
    // The run stays paused here even though the controls are back; menuTick resumes it when the
    // count ends.
    current = State::Counting;
    countLeft = CountSeconds * kCountFrom;
    countRef->get<ScreenImage>().text = countText();
    countRef->setActive(true);
}

void PauseMenu::RestartRun() {
    if (current != State::Open) return;
    // The day's run starts again as the day's run, on the same seed; a plain load would make
    // it the player's own.
    RunPlays* plays = runPlaysOf(scene());
    if (plays && plays->runKind() == RunKind::Daily) {
        const std::string date = plays->dailyDate();
        if (!plays->startDailyRun(date, dailySeed(date))) return;
        current = State::Leaving;
        panel.show(false);
        return;
    }
    leave(scene().name());
}

void PauseMenu::QuitToTitle() {
    if (current == State::Open) leave(TitleScene);
}

void PauseMenu::leave(const std::string& name) {
    // The run stays paused until the loaded scene replaces it, which ends the menu's pause.
    if (!SceneLoader->get<vr::SceneLoader>().load(name)) return;
    // Set only once the loader has accepted the request; if it refuses, the state stays Open and
    // the menu stays up.
    current = State::Leaving;
    panel.show(false);
}

void PauseMenu::ShowOptions() {
    if (current == State::Open) Options->get<OptionsScreen>().open(openPage(State::InOptions));
}

std::function<void()> PauseMenu::openPage(State page) {
    current = page;
    panel.show(false);
    // The page may outlive the menu (a scene load), so it comes back by handle.
    const ObjectRef self = object().ref();
    return [self, page] {
        SceneObject* o = self.get();
        PauseMenu* menu = o ? o->find<PauseMenu>() : nullptr;
        if (!menu || menu->current != page) return;
        // The page may have lifted a pause it set before the menu opened: the menu's holds.
        menu->service<GameHost>().pause(PauseReason::Menu);
        menu->current = State::Open;
        menu->panel.show(true);
    };
}

void PauseMenu::ShowHowToPlay() {
    if (current == State::Open) HowToPlay->get<vr::HowToPlay>().show(openPage(State::InHowToPlay));
}

void PauseMenu::showControls(bool on) {
    // A scene without on-screen controls can leave the reference unset.
    if (SceneObject* c = Controls.get()) c->setActive(on);
}

}  // namespace vr
