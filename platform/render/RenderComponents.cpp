// How content describes the render components.
#include "platform/content/ComponentParsers.h"
#include "platform/content/ContentLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/ui/ScreenLayout.h"

namespace vr {

VR_COMPONENT_PARSER(MeshRenderer, r, ctx) {
    auto c = std::make_unique<MeshRenderer>();
    readAssetName(r, "mesh", [&](const std::string& n) { c->mesh = ctx.library.findMesh(n); });
    // The material is read before the tint further down, which copies whatever has been set here.
    readAssetName(r, "material",
                  [&](const std::string& n) { c->setSharedMaterial(ctx.library.findMaterial(n)); });
    c->castShadow = r.boolean("castShadow", true);
    // A tint gives this renderer its own copy of the material in that colour, so generated
    // content (the characters) can colour parts without a material per colour.
    if (r.has("color")) {
        // The copy below dereferences the material, so a tint without one has to stop here.
        if (!c->sharedMaterial()) r.fail("color", "a tint needs a material");
        const Color tint = r.color("color", Color(1));
        auto own = std::make_shared<Material>(*c->sharedMaterial());
        // The colour is changed on the fresh copy, so the library's material keeps its own for the
        // renderers that share it.
        own->color = tint;
        // The copy is set as a shared material, so hasOwnMaterial() stays false. Clones of this
        // renderer share the tinted copy, and ownMaterial() would still make another before
        // changing it.
        c->setSharedMaterial(std::move(own));
    }
    return c;
}

VR_COMPONENT_PARSER(Light, r, ctx) {
    auto c = std::make_unique<Light>();
    // The index of the chosen word is cast straight to Light::Kind, so the words must stay in the
    // enum's order. The default, 1, is Point.
    c->kind = Light::Kind(r.choice("kind", {"directional", "point"}, 1));
    // Passing the field's present value as the fallback keeps the defaults in one place, the class
    // itself.
    c->color = r.color("color", c->color);
    c->intensity = r.real("intensity", c->intensity);
    c->range = r.real("range", c->range);
    c->lightOn = r.boolean("on", true);
    c->flashes = r.boolean("flashes", c->flashes);
    return c;
}

VR_COMPONENT_PARSER(Camera, r, ctx) {
    auto c = std::make_unique<Camera>();
    // The aspect is not read from content: the camera takes it from the screen when it is enabled.
    c->fieldOfView = r.real("fieldOfView", c->fieldOfView);
    c->nearPlane = r.real("near", c->nearPlane);
    c->farPlane = r.real("far", c->farPlane);
    return c;
}

VR_COMPONENT_PARSER(LensDistortion, r, ctx) {
    auto c = std::make_unique<LensDistortion>();
    // 0 leaves the picture unchanged, so the effect does nothing until content gives an amount.
    c->amount = r.real("amount", 0);
    return c;
}

VR_COMPONENT_PARSER(Trail, r, ctx) {
    auto c = std::make_unique<Trail>();
    c->startColor = r.color("startColor", c->startColor);
    c->endColor = r.color("endColor", c->endColor);
    // Only the settings are read; the points are run-time state, which onEnable() empties.
    c->time = r.real("time", c->time);
    c->width = r.real("width", c->width);
    return c;
}

VR_COMPONENT_PARSER(Particles, r, ctx) {
    auto c = std::make_unique<Particles>();
    c->startColor = r.color("startColor", c->startColor);
    c->endColor = r.color("endColor", c->endColor);
    c->rate = r.real("rate", c->rate);
    // The burst is separate from the steady rate and is due once per enabling. The live particles,
    // the carry and the burst flag are run-time state and have no keys here.
    c->burst = r.integer("burst", c->burst);
    c->lifetime = r.real("lifetime", c->lifetime);
    c->speed = r.real("speed", c->speed);
    c->spread = r.real("spread", c->spread);
    c->startSize = r.real("startSize", c->startSize);
    c->endSize = r.real("endSize", c->endSize);
    c->gravity = r.real("gravity", c->gravity);
    c->emitting = r.boolean("emitting", true);
    return c;
}

VR_COMPONENT_PARSER(TextDisplay, r, ctx) {
    auto c = std::make_unique<TextDisplay>();
    c->text = r.text("text");
    c->size = r.real("size", c->size);
    c->color = r.color("color", c->color);
    // The anchor is read from the same reader, so its keys stand beside the display's own and must
    // not clash with them.
    c->place = readAnchor(r);
    c->panel = r.boolean("panel", true);
    c->panelColor = r.color("panelColor", c->panelColor);
    return c;
}

VR_COMPONENT_PARSER(ScreenImage, r, ctx) {
    auto c = std::make_unique<ScreenImage>();
    c->place = readAnchor(r);
    // Here the size is a width and a height, while a TextDisplay's is a single number for its
    // text; the caption therefore has its own textSize.
    c->size = r.vec2("size", c->size);
    c->color = r.color("color", c->color);
    readAssetName(r, "texture",
                  [&](const std::string& n) { c->texture = ctx.library.findTexture(n); });
    c->text = r.text("text");
    c->textSize = r.real("textSize", c->textSize);
    c->textColor = r.color("textColor", c->textColor);
    // Images that give no layer share layer 0; a negative one draws beneath them.
    c->layer = r.integer("layer", 0);
    return c;
}

}  // namespace vr
