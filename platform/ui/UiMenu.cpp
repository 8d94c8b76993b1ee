/*
 * Decides which menu answers a cancel and which buttons belong to a menu, by walking up the
 * parents and over the scene's live menus.
 */
#include "platform/ui/UiMenu.h"

#include "platform/scene/Scene.h"
#include "platform/ui/ButtonCall.h"
#include "platform/ui/UiButton.h"

namespace vr {

void UiMenu::cancelled() {
    callFromScreen(object(), target, cancel, "menu cancel");
}

void UiMenu::remapRefs(const RefRemap& remap) {
    target = remap.map(target);
}

UiMenu* menuForCancel(const Scene& scene, const UiButton* focused) {
    // A modal menu wins even when the focused button sits under another menu.
    if (UiMenu* modal = modalMenu(scene)) return modal;
    if (focused)
        for (SceneObject* o = &focused->object(); o; o = o->parent())
            for (UiMenu* m : o->findAll<UiMenu>())
                if (m->isLive()) return m;
    UiMenu* last = nullptr;
    // Each visit overwrites the last, so the final menu in the scene's order remains.
    scene.forEachLive<UiMenu>([&](UiMenu& m) { last = &m; });
    return last;
}

UiMenu* modalMenu(const Scene& scene) {
    UiMenu* last = nullptr;
    scene.forEachLive<UiMenu>([&](UiMenu& m) {
        if (m.modal) last = &m;
    });
    return last;
}

bool inMenu(const UiButton& button, const UiMenu& menu) {
    for (const SceneObject* o = &button.object(); o; o = o->parent())
        if (o == &menu.object()) return true;
    return false;
}

}  // namespace vr
