// Record and class descriptors: types with declared fields, properties and methods. A class
// also has a parent, an instance test and a factory; its member queries answer own members
// first, then inherited ones.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rt/member.h"

namespace dral::rt {

class StructuredType : public Type {
public:
    using Type::Type;

    // Declared members, in declaration order.
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    const std::vector<std::unique_ptr<Property>>& properties() const { return properties_; }
    const std::vector<std::unique_ptr<Method>>& methods() const { return methods_; }
    const AttributeList& attributes() const { return attributes_; }

    // Registration only.
    Field& addField(std::unique_ptr<Field> field);
    Property& addProperty(std::unique_ptr<Property> property);
    Method& addMethod(std::unique_ptr<Method> method);
    void addAttribute(std::unique_ptr<const Attribute> attribute) { attributes_.push_back(std::move(attribute)); }

private:
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<std::unique_ptr<Property>> properties_;
    std::vector<std::unique_ptr<Method>> methods_;
    AttributeList attributes_;
};

class RecordType : public StructuredType {
public:
    RecordType(std::string name, std::string unitName, TypeOps ops)
        : StructuredType(Kind::Record, std::move(name), std::move(unitName), ops) {}

    const Field* fieldByName(std::string_view name) const;
    // Methods of that name (ASCII case ignored), in declaration order.
    std::vector<const Method*> methodsByName(std::string_view name) const;
};

class ClassType : public StructuredType {
public:
    struct Hooks {
        bool (*isInstance)(const Object& object) = nullptr;
        void* (*instanceData)(Object& object) = nullptr;
        std::unique_ptr<Object> (*create)() = nullptr;  // null for classes without a factory
    };

    ClassType(std::string name, std::string unitName, TypeRef parent, Hooks hooks)
        : StructuredType(Kind::Class, std::move(name), std::move(unitName), pointerOps()),
          parent_(parent), hooks_(hooks) {}

    const ClassType* parent() const;
    // This class or one of its ancestors is `other`.
    bool isA(const ClassType& other) const;
    bool isInstance(const Object& object) const { return hooks_.isInstance(object); }
    // The object as this class's own C++ type sees it; raises Error for an object of another class.
    void* instanceData(Object& object) const;
    bool canCreate() const { return hooks_.create != nullptr; }
    std::unique_ptr<Object> create() const;

    // Own members first (declaration order), then those of each ancestor in turn.
    std::vector<const Field*> allFields() const;
    std::vector<const Property*> allProperties() const;
    std::vector<const Method*> allMethods() const;
    // Class attributes gathered with inheritance: own first, then the ancestors'.
    std::vector<const Attribute*> allAttributes() const;
    template <class A>
    const A* findAttribute() const {
        for (const ClassType* c = this; c; c = c->parent())
            if (const A* found = rt::findAttribute<A>(c->attributes())) return found;
        return nullptr;
    }

    // Lookups by name (ASCII case ignored), own members before inherited ones.
    const Field* fieldByName(std::string_view name) const;
    const Property* propertyByName(std::string_view name) const;
    const Property* defaultProperty() const;
    std::vector<const Method*> methodsByName(std::string_view name) const;

private:
    static TypeOps pointerOps();

    TypeRef parent_;
    Hooks hooks_;
};

}  // namespace dral::rt
