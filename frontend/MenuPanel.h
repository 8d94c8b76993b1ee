#pragma once
// The look the game's own menus share (the pause menu, the options): a dimmed screen, a title
// and one column of buttons, built in code under the menu's object, inactive until shown. The
// panel's menu is modal, so the buttons behind it rest while it is up (UiMenu.h).
#include <string>
#include <vector>

#include "platform/scene/ObjectRef.h"

namespace vr {

class Scene;
class SceneObject;
class UiButton;

struct MenuRow {
    std::string label;
    std::string operation;  // called by name on the menu's object
};

struct MenuPanelDef {
    std::string title;
    std::vector<MenuRow> rows;
    std::string cancel;  // the operation Escape or the pad's east button calls; none when empty
};

class MenuPanel {
public:
    // Builds the panel as an inactive child of `owner`; the rows call their operations on it.
    void build(SceneObject& owner, const MenuPanelDef& def);
    void show(bool on);
    bool shown() const;
    UiButton& row(size_t i) const;
    size_t rows() const { return rowRefs.size(); }
    // The row that has the focus, or -1.
    int focusedRow() const;

private:
    ObjectRef panel;
    ObjectRef titleRef;
    std::vector<ObjectRef> rowRefs;
};

}  // namespace vr
