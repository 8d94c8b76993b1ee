#include "platform/ui/UiLayer.h"

#include "platform/ui/OnScreenControls.h"

namespace vr {

void updateUiLayer(Scene& scene, const Input& input, const Screen& screen, float) {
    updateOnScreenControls(scene, input, screen);
}

}  // namespace vr
