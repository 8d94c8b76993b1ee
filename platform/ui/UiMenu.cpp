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
    if (focused)
        for (SceneObject* o = &focused->object(); o; o = o->parent())
            for (UiMenu* m : o->findAll<UiMenu>())
                if (m->isLive()) return m;
    UiMenu* last = nullptr;
    scene.forEachLive<UiMenu>([&](UiMenu& m) { last = &m; });
    return last;
}

}  // namespace vr
