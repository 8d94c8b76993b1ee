/*
 * Gives game logic its way to the scene's services and turns operation names into timed calls. The
 * accessors all go through the owning object to its scene, so they need a behaviour that is
 * attached to an object. Scheduled calls come back through Scene::invoke, and remapRefs uses the
 * type's field table to redirect references after a clone.
 */
#include "platform/scene/Behaviour.h"

#include "platform/core/Clock.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"

namespace vr {

Scene& Behaviour::scene() const {
    return object().scene();
}
RandomStream& Behaviour::random() const {
    return scene().service<RandomStream>();
}
// Input lives in a layer above this one; the service table hands it over by type alone.
Input& Behaviour::input() const {
    return scene().service<Input>();
}
float Behaviour::time() const {
    return scene().clock().time();
}
float Behaviour::frameTime() const {
    return scene().clock().frameTime();
}
ObjectRef Behaviour::findWithTag(const std::string& tag) const {
    return scene().findWithTag(tag);
}

namespace {
// The name is looked up now, so the stored call carries the declaration and needs no lookup when
// it fires. A negative delay counts as 0: at time 12.5 a delay of 2 is due at 14.5, a delay of -1
// at 12.5.
void scheduleCall(Behaviour& b, const std::string& operation, float firstDelay, float period) {
    Scene& scene = b.scene();
    const OperationDecl* op = b.type().operation(operation);
    if (!op) {
        scene.reports().contentFailure(b.typeName(), b.object().name(), "schedule",
                                       "no operation named \"" + operation + "\"",
                                       b.object().templateName());
        return;
    }
    Behaviour* self = &b;
    scene.scheduler().add(
        b, operation, [self, op] { self->scene().invoke(*self, *op, "schedule"); },
        scene.clock().timePrecise() + double(firstDelay > 0 ? firstDelay : 0),
        period > 0 ? double(period) : 0.0);
}
}  // namespace

void Behaviour::schedule(const std::string& operation, float delay) {
    scheduleCall(*this, operation, delay, 0);
}

void Behaviour::scheduleRepeating(const std::string& operation, float firstDelay, float period) {
    scheduleCall(*this, operation, firstDelay, period);
}

void Behaviour::remapRefs(const RefRemap& remap) {
    for (const FieldDecl& f : type().fields) {
        if (f.type != FieldType::Object && f.type != FieldType::Component) continue;
        // Component fields are rewritten as plain ObjectRefs. That works only while the handle is
        // the first member of a standard-layout ComponentRef, which puts both at the same address.
        static_assert(std::is_standard_layout_v<ComponentRef<Behaviour>>);
        if (f.list) {
            const size_t n = f.size(*this);
            for (size_t i = 0; i < n; ++i) {
                auto* r = static_cast<ObjectRef*>(f.element(*this, i));
                *r = remap.map(*r);
            }
        } else {
            auto* r = static_cast<ObjectRef*>(f.address(*this));
            *r = remap.map(*r);
        }
    }
}

}  // namespace vr
