// How content describes colliders, physics bodies and the character mover.
#include "platform/content/ComponentParsers.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"

namespace vr {

namespace {

// Reads a number that must be above zero; the default passes through the same check when it is
// used.
float positive(JsonReader& r, const char* key, float dflt) {
    const float v = r.real(key, dflt);
    // Negated so that NaN fails too; v <= 0 would let it through.
    if (!(v > 0)) r.fail(key, "must be above 0");
    return v;
}

// Shared by the three collider parsers: reads the common keys, then those of the given shape,
// leaving the other dimensions at their defaults.
std::unique_ptr<Component> collider(JsonReader& r, ColliderShape shape) {
    auto c = std::make_unique<Collider>();
    c->shape = shape;
    c->center = r.vec3("center", Vec3(0));
    c->isTrigger = r.boolean("trigger", false);
    switch (shape) {
        case ColliderShape::Box:
            c->size = r.vec3("size", Vec3(1));
            // Zero is allowed: the world raises each half extent to at least 0.001 when it builds
            // the box.
            if (!(c->size.x >= 0 && c->size.y >= 0 && c->size.z >= 0))
                r.fail("size", "must not be negative");
            break;
        case ColliderShape::Sphere:
            c->radius = positive(r, "radius", 0.5f);
            break;
        case ColliderShape::Capsule:
            c->radius = positive(r, "radius", 0.5f);
            // Not checked against the radius: scaledShape lifts a short height to two radii, so
            // radius 0.5 with height 0.6 acts as height 1 at unit scale.
            c->height = positive(r, "height", 2.0f);
            break;
    }
    return c;
}

}  // namespace

VR_COMPONENT_PARSER(BoxCollider, r, ctx) {
    return collider(r, ColliderShape::Box);
}
VR_COMPONENT_PARSER(SphereCollider, r, ctx) {
    return collider(r, ColliderShape::Sphere);
}
VR_COMPONENT_PARSER(CapsuleCollider, r, ctx) {
    return collider(r, ColliderShape::Capsule);
}

VR_COMPONENT_PARSER(PhysicsBody, r, ctx) {
    auto b = std::make_unique<PhysicsBody>();
    // Required above zero for a kinematic body too, though the world builds that one with mass 0.
    b->mass = positive(r, "mass", 1.0f);
    b->useGravity = r.boolean("useGravity", true);
    b->isKinematic = r.boolean("kinematic", false);
    return b;
}

VR_COMPONENT_PARSER(CharacterMover, r, ctx) {
    auto m = std::make_unique<CharacterMover>();
    // These three are the inherited Collider fields, from which the world sizes the mover's
    // capsule.
    m->radius = positive(r, "radius", 0.5f);
    m->height = positive(r, "height", 2.0f);
    m->center = r.vec3("center", Vec3(0));
    m->skinWidth = r.real("skinWidth", 0.08f);
    if (!(m->skinWidth >= 0)) r.fail("skinWidth", "must not be negative");
    m->slopeLimit = r.real("slopeLimit", 45.0f);
    // Both ends are allowed, and NaN fails.
    if (!(m->slopeLimit >= 0 && m->slopeLimit <= 90))
        r.fail("slopeLimit", "must be 0 to 90 degrees");
    m->stepOffset = r.real("stepOffset", 0.3f);
    if (!(m->stepOffset >= 0)) r.fail("stepOffset", "must not be negative");
    return m;
}

}  // namespace vr
