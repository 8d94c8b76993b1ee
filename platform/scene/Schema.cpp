/*
 * Looks up behaviour types, and their fields and operations, by name. Registration adds each type
 * to the one global registry at start-up. Lookups give nullptr for an unknown name, so the caller
 * decides what that means.
 */
#include "platform/scene/Schema.h"

namespace vr {

const char* fieldTypeName(FieldType t) {
    switch (t) {
        case FieldType::Int: return "integer";
        case FieldType::Real: return "real";
        case FieldType::Bool: return "boolean";
        case FieldType::Text: return "text";
        case FieldType::Vec2: return "2-vector";
        case FieldType::Vec3: return "3-vector";
        case FieldType::Vec4: return "4-vector";
        case FieldType::Color: return "colour";
        case FieldType::Enum: return "enumeration";
        case FieldType::Object: return "object reference";
        case FieldType::Component: return "component reference";
        case FieldType::Template: return "template";
        case FieldType::Material: return "material";
        case FieldType::Texture: return "texture";
        case FieldType::AudioClip: return "audio clip";
        case FieldType::Curve: return "response curve";
    }
    return "?";
}

const FieldDecl* BehaviourType::field(const std::string& fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationDecl* BehaviourType::operation(const std::string& opName) const {
    for (const auto& o : operations)
        if (o.name == opName) return &o;
    return nullptr;
}

// Built on first use, so registrations made by static initialisers in other source files find it
// ready whatever order they run in.
BehaviourRegistry& BehaviourRegistry::global() {
    static BehaviourRegistry registry;
    return registry;
}

const BehaviourType* BehaviourRegistry::find(const std::string& name) const {
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second.get();
}

const BehaviourType& BehaviourRegistry::add(std::unique_ptr<BehaviourType> type) {
    // The name is read here, before the move below empties `type`. Names must be unique, since a
    // second type under the same name replaces and frees the first. The returned reference
    // survives later adds of other names, as the map holds pointers.
    auto& slot = types[type->name];
    slot = std::move(type);
    return *slot;
}

std::vector<std::string> BehaviourRegistry::names() const {
    std::vector<std::string> out;
    // The map is ordered, so the names come out sorted, not in order of registration.
    for (auto& [n, t] : types) out.push_back(n);
    return out;
}

}  // namespace vr
