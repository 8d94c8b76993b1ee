/*
 * Gives a camera the screen's aspect when enabled; with no screen registered, or an empty one, the
 * earlier value stays.
 */
#include "platform/render/SceneComponents.h"

#include "platform/core/Screen.h"
#include "platform/scene/Scene.h"

namespace vr {

void Camera::onEnable() {
    if (const Screen* screen = object().scene().services().find<Screen>())
        if (screen->width > 0 && screen->height > 0) aspect = screen->aspect();
}

}  // namespace vr
