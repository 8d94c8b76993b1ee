#include "platform/ui/UiMenu.h"

#include "platform/content/ComponentParsers.h"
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

// ---- content

VR_COMPONENT_PARSER(UiMenu, r, ctx) {
    auto c = std::make_unique<UiMenu>();
    c->cancel = r.text("cancel");
    const std::string target = r.text("target");
    if (!target.empty()) {
        if (c->cancel.empty()) r.fail("target", "a target needs a cancel operation to call");
        ctx.deferRef(&c->target, target, r.pathOf("target"));
    }
    return c;
}

}  // namespace vr
