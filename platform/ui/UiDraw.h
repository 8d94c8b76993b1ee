#pragma once
// What the UI layer hands the renderer to draw over the picture, in drawing order: generic
// primitives in drawable pixels, so the renderer needs to know nothing of joysticks, buttons or
// menus. Built once per frame, after the frame's steps, from the scene's UI components.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Assets.h"
#include "platform/ui/ScreenLayout.h"

namespace vr {

struct UiPrimitive {
    enum class Kind {
        Rect,      // a filled rectangle in `color`
        Image,     // `texture` (or a soft disc when none) stretched over `rect`, tinted by `color`
        Text,      // `text` at `textSize` pixels, centred in `rect`
        FocusRing  // the outline that marks the focused element, `thickness` pixels wide
    };
    Kind kind = Kind::Rect;
    ScreenRect rect;
    Color color{1, 1, 1, 1};
    TextureRef texture;
    std::string text;
    float textSize = 0;
    float thickness = 0;
};

using UiDrawList = std::vector<UiPrimitive>;

class Scene;
class Input;

// This frame's UI of `scene`, replacing what `out` held: the on-screen controls while the
// pointer was used last, and the menus' elements with the focused one marked.
void buildUiDrawList(const Scene& scene, const Input& input, const Screen& screen, UiDrawList& out);

// `text` broken into lines ("\n") at spaces so that no line is wider than `width` pixels at
// `textSize`, judged by the font's widest typical advance (0.7 of the size) so that the guess
// errs towards shorter lines. A single word longer than a line stays whole.
std::string wrapText(const std::string& text, float textSize, float width);

}  // namespace vr
