// A small, uniform way to look at objects through run-time type information: an object's type,
// fields, properties and methods by name, calling a parameterless method, attribute lookups
// with inheritance, generic-list detection, a type lookup by exact simple name, and the anchor
// class of the local data. The one shared type context is rt's type registry.
#pragma once

#include <string_view>
#include <vector>

#include "platform/rt/structured_type.h"

namespace dral {

// --- operations on any object; a nil object has no type, so every lookup yields none --------
// Member names are compared without regard to ASCII case, own members before inherited ones.

const rt::ClassType* GetType(const rt::Object* object);
bool TryGetType(const rt::Object* object, const rt::ClassType*& type);

const rt::Field* GetField(const rt::Object* object, std::string_view name);
std::vector<const rt::Field*> GetFields(const rt::Object* object);
const rt::Property* GetProperty(const rt::Object* object, std::string_view name);
std::vector<const rt::Property*> GetProperties(const rt::Object* object);
const rt::Method* GetMethod(const rt::Object* object, std::string_view name);
std::vector<const rt::Method*> GetMethods(const rt::Object* object);

inline bool HasField(const rt::Object* object, std::string_view name) { return GetField(object, name); }
inline bool HasProperty(const rt::Object* object, std::string_view name) { return GetProperty(object, name); }
inline bool HasMethod(const rt::Object* object, std::string_view name) { return GetMethod(object, name); }

template <class M>
bool TryFound(const M* found, const M*& member) {
    member = found;
    return found != nullptr;
}
inline bool TryGetField(const rt::Object* object, std::string_view name, const rt::Field*& field) {
    return TryFound(GetField(object, name), field);
}
inline bool TryGetProperty(const rt::Object* object, std::string_view name, const rt::Property*& property) {
    return TryFound(GetProperty(object, name), property);
}
inline bool TryGetMethod(const rt::Object* object, std::string_view name, const rt::Method*& method) {
    return TryFound(GetMethod(object, name), method);
}

// Calls the object's method of that name that takes no parameters (its result is dropped) and
// answers True; False, calling nothing, for nil or when there is no such method. Exceptions
// of the called method reach the caller.
bool TryCallParameterlessMethod(rt::Object* object, std::string_view name);

// --- operations on type information ----------------------------------------------------------

// The type's name is `name` + "<" ... ">": "TList<X>" is a generic of "TList", "TObjectList<X>"
// and "TList" alone are not.
bool IsGenericTypeOf(const rt::Type& type, std::string_view name);
inline bool IsGenericTList(const rt::Type& type) { return IsGenericTypeOf(type, "TList"); }

// The class's own attributes, then its parent's, up to the root.
std::vector<const rt::Attribute*> GetAllCustomAttributes(const rt::ClassType& type);

// The attributes of a class (with inheritance, own first) or of a member (own only) that are
// an A or derive from it.
template <class A>
std::vector<const A*> GetCustomAttributes(const rt::ClassType& type) {
    std::vector<const A*> found;
    for (const rt::Attribute* attribute : GetAllCustomAttributes(type))
        if (const auto* match = dynamic_cast<const A*>(attribute)) found.push_back(match);
    return found;
}
template <class A>
std::vector<const A*> GetCustomAttributes(const rt::Member& member) {
    std::vector<const A*> found;
    for (const auto& attribute : member.attributes())
        if (const auto* match = dynamic_cast<const A*>(attribute.get())) found.push_back(match);
    return found;
}
template <class A, class On>
const A* GetCustomAttribute(const On& on) {
    auto found = GetCustomAttributes<A>(on);
    return found.empty() ? nullptr : found.front();
}
template <class A, class On>
bool IsDefined(const On& on) {
    return GetCustomAttribute<A>(on) != nullptr;
}

// The first registered type whose unqualified name is exactly `name` (case matters); nullptr
// when there is none.
const rt::Type* FindTypeBySimpleName(std::string_view name);

// The entity class carrying AnchorAttribute (own or inherited); of several, the last one
// registered; nullptr when there is none.
const rt::ClassType* GetAnchorClass();

}  // namespace dral
