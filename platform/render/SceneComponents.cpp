#include "platform/render/SceneComponents.h"

#include "platform/app/Runtime.h"
#include "platform/scene/Scene.h"

namespace vr {

void Camera::onEnable() {
    const Screen& screen = object().runtime().graphics().screen;
    if (screen.width > 0 && screen.height > 0) aspect = float(screen.width) / float(screen.height);
}

}  // namespace vr
