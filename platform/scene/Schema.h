#pragma once
// What content can reach on a behaviour: its fields (with defaults, from a default-built
// instance) and its operations by name. Each behaviour declares its schema once, in its own file:
//
//   VR_BEHAVIOUR(Platformer, s) {
//       s.field("FirstPlatformer", &Platformer::FirstPlatformer);
//       s.internal("IsBehind", &Platformer::IsBehind);
//   }
//
// A behaviour that keeps its state in parts names a field inside a member struct with two
// member pointers; content and the flight recorder still see one flat name:
//
//   s.field("PlayerLife", &PlayerScriptPlatformer::score, &RunScore::PlayerLife);
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/ResponseCurve.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/ComponentRef.h"

namespace vr {

enum class FieldType {
    Int,
    Real,
    Bool,
    Text,
    Vec2,
    Vec3,
    Vec4,
    Color,
    Enum,
    Object,
    Component,
    Template,
    Material,
    Texture,
    AudioClip,
    Curve
};
const char* fieldTypeName(FieldType t);

struct FieldDecl {
    std::string name;
    FieldType type = FieldType::Int;
    bool list = false;
    // Internal fields are part of the record (traced, remapped) but content cannot set them.
    bool internal = false;
    // Enumerations: the names of the values 0, 1, 2, ...
    std::vector<std::string> enumNames;
    // Component references: the component class name content must find on the object.
    std::string componentType;
    // The field's storage in a behaviour of the declaring class.
    std::function<void*(Behaviour&)> address;
    // Component references: whether an object carries the component class.
    std::function<bool(const SceneObject&)> hasComponent;
    // Lists: length, resize and the address of one element. A component reference's storage
    // is its object handle (ComponentRef is a standard-layout wrapper of one ObjectRef).
    std::function<size_t(Behaviour&)> size;
    std::function<void(Behaviour&, size_t)> resize;
    std::function<void*(Behaviour&, size_t)> element;
};

struct OperationDecl {
    std::string name;
    std::function<void(Behaviour&)> call;
};

struct BehaviourType {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> make;
    std::vector<FieldDecl> fields;
    std::vector<OperationDecl> operations;
    // Which of the frame's walks the class takes part in: those whose call it overrides, found
    // at registration, so the walks pass over the rest without calling them.
    bool frameTicks = true;
    bool menuTicks = true;
    bool physicsTicks = true;

    const FieldDecl* field(const std::string& fieldName) const;
    const OperationDecl* operation(const std::string& opName) const;
};

template <class T>
struct FieldTraits;
#define VR_FIELD_TRAIT(CppType, Kind)                      \
    template <>                                            \
    struct FieldTraits<CppType> {                          \
        static constexpr FieldType type = FieldType::Kind; \
    };
VR_FIELD_TRAIT(int, Int)
VR_FIELD_TRAIT(float, Real)
VR_FIELD_TRAIT(bool, Bool)
VR_FIELD_TRAIT(std::string, Text)
VR_FIELD_TRAIT(Vec2, Vec2)
VR_FIELD_TRAIT(Vec3, Vec3)
VR_FIELD_TRAIT(Vec4, Vec4)
VR_FIELD_TRAIT(ObjectRef, Object)
VR_FIELD_TRAIT(TemplateRef, Template)
VR_FIELD_TRAIT(MaterialRef, Material)
VR_FIELD_TRAIT(TextureRef, Texture)
VR_FIELD_TRAIT(AudioClipRef, AudioClip)
VR_FIELD_TRAIT(ResponseCurve, Curve)
#undef VR_FIELD_TRAIT

template <class B>
class SchemaBuilder {
public:
    explicit SchemaBuilder(BehaviourType& t) : type(t) {}

    // A field content may set; its default is whatever a default-built behaviour holds.
    // Members of a base class of B are fine too.
    template <class T, class C>
    SchemaBuilder& field(const char* name, T C::*member) {
        add(name, member, false);
        return *this;
    }
    // A field of the record that content cannot set.
    template <class T, class C>
    SchemaBuilder& internal(const char* name, T C::*member) {
        add(name, member, true);
        return *this;
    }
    // The same two, for a field of a struct the behaviour holds as a member.
    template <class T, class S, class C>
    SchemaBuilder& field(const char* name, S C::*part, T S::*member) {
        addPart(name, part, member, false);
        return *this;
    }
    template <class T, class S, class C>
    SchemaBuilder& internal(const char* name, S C::*part, T S::*member) {
        addPart(name, part, member, true);
        return *this;
    }
    SchemaBuilder& color(const char* name, Color B::*member, bool isInternal = false) {
        FieldDecl& f = add(name, member, isInternal);
        f.type = FieldType::Color;
        return *this;
    }
    SchemaBuilder& colors(const char* name, std::vector<Color> B::*member) {
        FieldDecl& f = add(name, member, false);
        f.type = FieldType::Color;
        return *this;
    }
    template <class E>
    SchemaBuilder& enumeration(const char* name, E B::*member, std::vector<std::string> names,
                               bool isInternal = false) {
        static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(int));
        FieldDecl f;
        f.name = name;
        f.type = FieldType::Enum;
        f.internal = isInternal;
        f.enumNames = std::move(names);
        f.address = [member](Behaviour& b) -> void* { return &(static_cast<B&>(b).*member); };
        type.fields.push_back(std::move(f));
        return *this;
    }
    // A list of enumeration values, each stored as an int-sized enum.
    template <class E>
    SchemaBuilder& enumerations(const char* name, std::vector<E> B::*member,
                                std::vector<std::string> names) {
        static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(int));
        FieldDecl& f = add(name, member, false);
        f.type = FieldType::Enum;
        f.enumNames = std::move(names);
        return *this;
    }
    SchemaBuilder& op(const char* name, void (B::*method)()) {
        type.operations.push_back(
            {name, [method](Behaviour& b) { (static_cast<B&>(b).*method)(); }});
        return *this;
    }

private:
    template <class T, class C>
    FieldDecl& add(const char* name, T C::*member, bool isInternal) {
        static_assert(std::is_base_of_v<C, B>);
        return addAt<T>(name, isInternal,
                        [member](Behaviour& b) -> T& { return static_cast<B&>(b).*member; });
    }
    template <class T, class S, class C>
    FieldDecl& addPart(const char* name, S C::*part, T S::*member, bool isInternal) {
        static_assert(std::is_base_of_v<C, B>);
        return addAt<T>(name, isInternal, [part, member](Behaviour& b) -> T& {
            return (static_cast<B&>(b).*part).*member;
        });
    }
    // `storage` gives the field's storage in a behaviour of class B.
    template <class T, class Storage>
    FieldDecl& addAt(const char* name, bool isInternal, Storage storage) {
        FieldDecl f;
        f.name = name;
        f.internal = isInternal;
        f.address = [storage](Behaviour& b) -> void* { return &storage(b); };
        describe<T>(f);
        if constexpr (IsVector<T>::value) {
            f.size = [storage](Behaviour& b) { return storage(b).size(); };
            f.resize = [storage](Behaviour& b, size_t n) { storage(b).resize(n); };
            f.element = [storage](Behaviour& b, size_t i) -> void* { return &storage(b)[i]; };
        }
        type.fields.push_back(std::move(f));
        return type.fields.back();
    }
    template <class T>
    static void describe(FieldDecl& f) {
        if constexpr (IsVector<T>::value) {
            describe<typename T::value_type>(f);
            f.list = true;
        } else if constexpr (IsComponentRef<T>::value) {
            using C = typename T::ComponentType;
            f.type = FieldType::Component;
            f.componentType = C::kTypeName;
            f.hasComponent = [](const SceneObject& o) { return o.find<C>() != nullptr; };
        } else if constexpr (std::is_enum_v<T>) {
            f.type = FieldType::Enum;  // the names come from enumerations()
        } else {
            f.type = FieldTraits<T>::type;
        }
    }

public:
    template <class T>
    struct IsVector : std::false_type {};
    template <class T>
    struct IsVector<std::vector<T>> : std::true_type {};
    template <class T>
    struct IsComponentRef : std::false_type {};
    template <class T>
    struct IsComponentRef<ComponentRef<T>> : std::true_type {};

    BehaviourType& type;
};

class BehaviourRegistry {
public:
    // Filled once, at start-up, by each behaviour's own declaration; read-only afterwards.
    static BehaviourRegistry& global();
    const BehaviourType* find(const std::string& name) const;
    const BehaviourType& add(std::unique_ptr<BehaviourType> type);
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::unique_ptr<BehaviourType>> types;
};

// Gives a behaviour class its clone, its type and its registration. Use inside the class:
//   class Platformer : public BehaviourOf<Platformer> { ... static constexpr const char* kTypeName
//   = "Platformer"; };
template <class Derived>
class BehaviourOf : public Behaviour {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    const char* typeName() const override { return Derived::kTypeName; }
    const BehaviourType& type() const override { return *Derived::registeredType; }
};

template <class B>
const BehaviourType* registerBehaviour(void (*declare)(SchemaBuilder<B>&)) {
    auto t = std::make_unique<BehaviourType>();
    t->name = B::kTypeName;
    t->make = [] { return std::make_unique<B>(); };
    // &B::frameTick names Behaviour's own member unless B or a class between overrides it.
    t->frameTicks = !std::is_same_v<decltype(&B::frameTick), void (Behaviour::*)()>;
    t->menuTicks = !std::is_same_v<decltype(&B::menuTick), void (Behaviour::*)(float)>;
    t->physicsTicks = !std::is_same_v<decltype(&B::physicsTick), void (Behaviour::*)()>;
    SchemaBuilder<B> builder(*t);
    declare(builder);
    return &BehaviourRegistry::global().add(std::move(t));
}

// Declares the schema of behaviour `Class` and registers it at start-up. The class needs
// `static const BehaviourType* registeredType;` and `kTypeName`.
#define VR_BEHAVIOUR(Class, builder)                                    \
    static void vrDeclare_##Class(::vr::SchemaBuilder<Class>& builder); \
    const ::vr::BehaviourType* Class::registeredType =                  \
        ::vr::registerBehaviour<Class>(&vrDeclare_##Class);             \
    static void vrDeclare_##Class(::vr::SchemaBuilder<Class>& builder)

}  // namespace vr
