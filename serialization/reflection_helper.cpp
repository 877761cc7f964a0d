// Reflection helpers over rt, with the entity metadata's hash index for entity classes.
#include "serialization/reflection_helper.h"

#include "model/entity_metadata.h"
#include "model/bo_attributes.h"
#include "platform/rt/type_registry.h"
#include "platform/rt/value.h"

namespace dral {

// A null object gives nullptr; otherwise the address of the object's own run-time class, never one
// of its bases.
const rt::ClassType* GetType(const rt::Object* object) { return object ? &object->rtClass() : nullptr; }

bool TryGetType(const rt::Object* object, const rt::ClassType*& type) {
    type = GetType(object);
    return type != nullptr;
}

const rt::Field* GetField(const rt::Object* object, std::string_view name) {
    if (!object) return nullptr;
    // The entity metadata's index is used only when the metadata describes exactly this class, not
    // a base of it; in that case a name it lacks yields nullptr, and rt's own lookup is not asked.
    if (const EntityMetadata* entity = MetadataOf(object); entity && &entity->type() == &object->rtClass())
        return entity->field(name);
    return object->rtClass().fieldByName(name);
}

std::vector<const rt::Field*> GetFields(const rt::Object* object) {
    return object ? object->rtClass().allFields() : std::vector<const rt::Field*>{};
}

const rt::Property* GetProperty(const rt::Object* object, std::string_view name) {
    if (!object) return nullptr;
    // Same rule as GetField: an exact class match goes to the metadata's property index, with no
    // fallback to rt on a miss.
    if (const EntityMetadata* entity = MetadataOf(object); entity && &entity->type() == &object->rtClass())
        return entity->property(name);
    return object->rtClass().propertyByName(name);
}

std::vector<const rt::Property*> GetProperties(const rt::Object* object) {
    return object ? object->rtClass().allProperties() : std::vector<const rt::Property*>{};
}

const rt::Method* GetMethod(const rt::Object* object, std::string_view name) {
    if (!object) return nullptr;
    // Of all the methods with that name, the first one rt lists, whatever its parameters.
    auto found = object->rtClass().methodsByName(name);
    return found.empty() ? nullptr : found.front();
}

std::vector<const rt::Method*> GetMethods(const rt::Object* object) {
    return object ? object->rtClass().allMethods() : std::vector<const rt::Method*>{};
}

bool TryCallParameterlessMethod(rt::Object* object, std::string_view name) {
    if (!object) return false;
    // Only the first overload with no parameters that is not a constructor is invoked, through the
    // object's instance of the method's class; the loop ends after that one call.
    for (const rt::Method* method : object->rtClass().methodsByName(name)) {
        if (!method->params().empty() || method->isConstructor()) continue;
        rt::Value result;
        method->invoke(method->instanceOf(*object), {}, result);
        return true;
    }
    return false;
}

bool IsGenericTypeOf(const rt::Type& type, std::string_view name) {
    std::string_view typeName = type.name();
    // With name "TList" (5 chars), "TList<X>" (8 > 6) starts with it, has '<' at index 5 and ends
    // with '>', so it matches. The length test keeps that index in range and puts '<' and '>' on
    // different characters, so "TList<" fails.
    return typeName.size() > name.size() + 1 && typeName.starts_with(name) && typeName[name.size()] == '<' &&
           typeName.ends_with('>');
}

std::vector<const rt::Attribute*> GetAllCustomAttributes(const rt::ClassType& type) { return type.allAttributes(); }

const rt::Type* FindTypeBySimpleName(std::string_view name) {
    // A linear scan in registry order, so each call costs one pass over every registered type.
    for (const rt::Type* type : rt::TypeRegistry::instance().types())
        if (type->name() == name) return type;
    return nullptr;
}

const rt::ClassType* GetAnchorClass() {
    const rt::ClassType* anchor = nullptr;
    // Every type is checked and a later match overwrites an earlier one, so the last qualifying
    // class in registry order wins.
    for (const rt::Type* type : rt::TypeRegistry::instance().types())
        if (const auto* c = type->as<rt::ClassType>())
            if (c->findAttribute<EntityAttribute>() && c->findAttribute<AnchorAttribute>()) anchor = c;
    return anchor;
}

}  // namespace dral
