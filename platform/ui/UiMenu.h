#pragma once
// What a group of menu buttons shares: the operation that Escape, the pad's east button or its
// back button calls. The buttons are the menu's object's descendants; a menu without a cancel
// operation (or no menu at all) lets cancel go unanswered, which is no fault.
//
// A modal menu takes the screen while it is live: the buttons outside it are neither drawn,
// focused nor pressed, the on-screen controls are hidden and take no presses, and cancel goes to
// it. When several are live the one that became active last is in charge.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

namespace vr {

class Scene;
class UiButton;

class UiMenu : public ComponentOf<UiMenu> {
public:
    static constexpr const char* kTypeName = "UiMenu";
    // Called by name on the behaviours of `target`, or with no target on those of the nearest
    // of this object and its parents that offers it; nothing when empty.
    std::string cancel;
    ObjectRef target;
    bool modal = false;

    // Calls the cancel operation, as a cancel press does.
    void cancelled();

    void remapRefs(const RefRemap& remap) override;
};

// The menu a cancel goes to: the nearest live one on the focused button's object or its parents,
// else the one that became active last; nullptr when there is none.
UiMenu* menuForCancel(const Scene& scene, const UiButton* focused);

// The live modal menu in charge, or nullptr when none is live.
UiMenu* modalMenu(const Scene& scene);
// Whether `button` belongs to `menu` (sits on its object or below it).
bool inMenu(const UiButton& button, const UiMenu& menu);

}  // namespace vr
