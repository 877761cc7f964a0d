// Member registration and the own-then-inherited member queries of records and classes.
#include "platform/rt/structured_type.h"

#include <cstring>

#include "platform/ascii_case.h"
#include "platform/rt/object.h"

namespace dral::rt {

// Registration sets each member's owner before the declaring type stores it, and
// Member::instanceOf later relies on that owner. Record lookups scan only declared members. Class
// lookups walk from this class up the parent chain, so own members come first. A single-result
// lookup therefore finds a derived member before an ancestor's member of the same name, while
// methodsByName collects every match from all levels. Names compare with ASCII case ignored, and
// class instance access and creation raise Error when the object or the factory does not fit.
Field& StructuredType::addField(std::unique_ptr<Field> field) {
    field->setOwner(this);
    fields_.push_back(std::move(field));
    // Returns the stored member so registration can go on to add attributes or mark a default
    // property. The reference survives later additions because the vector holds pointers, not
    // members.
    return *fields_.back();
}

Property& StructuredType::addProperty(std::unique_ptr<Property> property) {
    property->setOwner(this);
    properties_.push_back(std::move(property));
    return *properties_.back();
}

Method& StructuredType::addMethod(std::unique_ptr<Method> method) {
    method->setOwner(this);
    methods_.push_back(std::move(method));
    return *methods_.back();
}

const Field* RecordType::fieldByName(std::string_view name) const {
    for (const auto& field : fields())
        if (SameAsciiText(field->name(), name)) return field.get();
    return nullptr;
}

std::vector<const Method*> RecordType::methodsByName(std::string_view name) const {
    std::vector<const Method*> found;
    for (const auto& method : methods())
        if (SameAsciiText(method->name(), name)) found.push_back(method.get());
    return found;
}

// A class-typed slot holds a bare object pointer: construct zero-fills it to nil, copy and move
// are bit copies, and destroy does nothing, so the slot never owns or frees the object.
TypeOps ClassType::pointerOps() {
    TypeOps ops;
    ops.size = sizeof(Object*);
    ops.align = alignof(Object*);
    ops.construct = [](void* at) { std::memset(at, 0, sizeof(Object*)); };
    ops.copy = [](void* at, const void* from) { std::memcpy(at, from, sizeof(Object*)); };
    ops.move = [](void* at, void* from) { std::memcpy(at, from, sizeof(Object*)); };
    ops.destroy = [](void*) {};
    return ops;
}

const ClassType* ClassType::parent() const {
    const Type* parent = parent_.get();
    return parent ? static_cast<const ClassType*>(parent) : nullptr;
}

bool ClassType::isA(const ClassType& other) const {
    for (const ClassType* c = this; c; c = c->parent())
        if (c == &other) return true;
    return false;
}

void* ClassType::instanceData(Object& object) const {
    // isInstance runs first, so the hook only ever sees objects of this class or a descendant.
    if (!isInstance(object)) throw Error("object is not a " + name());
    return hooks_.instanceData(object);
}

std::unique_ptr<Object> ClassType::create() const {
    if (!hooks_.create) throw Error("class " + name() + " cannot be created");
    return hooks_.create();
}

namespace {

// Shared walk for the all* queries, where Get returns one class's declared list. Results are
// appended level by level, so for C derived from B, C's members precede B's.
template <class M, class Get>
std::vector<const M*> gather(const ClassType* start, Get members) {
    std::vector<const M*> all;
    for (const ClassType* c = start; c; c = c->parent())
        for (const auto& member : members(*c)) all.push_back(member.get());
    return all;
}

}  // namespace

std::vector<const Field*> ClassType::allFields() const {
    return gather<Field>(this, [](const ClassType& c) -> const auto& { return c.fields(); });
}

std::vector<const Property*> ClassType::allProperties() const {
    return gather<Property>(this, [](const ClassType& c) -> const auto& { return c.properties(); });
}

std::vector<const Method*> ClassType::allMethods() const {
    return gather<Method>(this, [](const ClassType& c) -> const auto& { return c.methods(); });
}

std::vector<const Attribute*> ClassType::allAttributes() const {
    std::vector<const Attribute*> all;
    for (const ClassType* c = this; c; c = c->parent())
        for (const auto& attribute : c->attributes()) all.push_back(attribute.get());
    return all;
}

const Field* ClassType::fieldByName(std::string_view name) const {
    for (const ClassType* c = this; c; c = c->parent())
        for (const auto& field : c->fields())
            if (SameAsciiText(field->name(), name)) return field.get();
    return nullptr;
}

const Property* ClassType::propertyByName(std::string_view name) const {
    for (const ClassType* c = this; c; c = c->parent())
        for (const auto& property : c->properties())
            if (SameAsciiText(property->name(), name)) return property.get();
    return nullptr;
}

// The first property marked default on the way up is returned, so a descendant's default wins over
// an inherited one.
const Property* ClassType::defaultProperty() const {
    for (const ClassType* c = this; c; c = c->parent())
        for (const auto& property : c->properties())
            if (property->isDefault()) return property.get();
    return nullptr;
}

std::vector<const Method*> ClassType::methodsByName(std::string_view name) const {
    std::vector<const Method*> found;
    for (const ClassType* c = this; c; c = c->parent())
        for (const auto& method : c->methods())
            if (SameAsciiText(method->name(), name)) found.push_back(method.get());
    return found;
}

}  // namespace dral::rt
