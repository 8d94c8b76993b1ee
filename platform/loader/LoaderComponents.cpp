// How content describes the loader layer's component.
#include "platform/content/ComponentParsers.h"
#include "platform/loader/SceneLoader.h"

namespace vr {

// Content: {"type": "SceneLoader"}; the loader has no settings of its own.
VR_COMPONENT_PARSER(SceneLoader, r, ctx) {
    return std::make_unique<SceneLoader>();
}

}  // namespace vr
