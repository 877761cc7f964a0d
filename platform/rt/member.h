// Members of record and class descriptors: fields, properties (plain and indexed) and methods,
// each with a name, a visibility and attributes. Accessors work on an instance pointer: the
// record data, or the object as its declaring class sees it (see ClassType::instanceData).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/rt/object.h"
#include "platform/rt/type.h"

namespace dral::rt {

// Base of attribute classes; attributes are matched with their C++ class hierarchy (isA).
class Attribute {
public:
    virtual ~Attribute() = default;
};

using AttributeList = std::vector<std::unique_ptr<const Attribute>>;

template <class A>
const A* findAttribute(const AttributeList& list) {
    for (const auto& attribute : list)
        if (const auto* found = dynamic_cast<const A*>(attribute.get())) return found;
    return nullptr;
}

class Member {
public:
    Member(std::string name, Visibility visibility) : name_(std::move(name)), visibility_(visibility) {}
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    virtual ~Member() = default;

    const std::string& name() const { return name_; }
    Visibility visibility() const { return visibility_; }
    // The record or class type that declares the member.
    const Type* owner() const { return owner_; }
    const AttributeList& attributes() const { return attributes_; }
    template <class A>
    const A* attribute() const { return findAttribute<A>(attributes_); }
    template <class A>
    bool hasAttribute() const { return attribute<A>() != nullptr; }

    // The instance pointer this member's accessors expect, for an object of the owner class
    // (or a descendant). Raises Error when the object is not one.
    void* instanceOf(Object& object) const;

    // Registration only.
    void setOwner(const Type* owner) { owner_ = owner; }
    void addAttribute(std::unique_ptr<const Attribute> attribute) { attributes_.push_back(std::move(attribute)); }

private:
    std::string name_;
    Visibility visibility_;
    const Type* owner_ = nullptr;
    AttributeList attributes_;
};

struct Param {
    std::string name;
    TypeRef type;
    ParamFlag flag = ParamFlag::None;

    bool byReference() const { return flag == ParamFlag::Var || flag == ParamFlag::Out; }
};

class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual void get(void* instance, Value& out) const = 0;
    virtual void set(void* instance, const Value& in) const = 0;
};

class Field : public Member {
public:
    Field(std::string name, Visibility visibility, TypeRef type, std::unique_ptr<FieldAccess> access)
        : Member(std::move(name), visibility), type_(type), access_(std::move(access)) {}

    const Type* type() const { return type_.get(); }
    void get(void* instance, Value& out) const { access_->get(instance, out); }
    void set(void* instance, const Value& in) const { access_->set(instance, in); }

private:
    TypeRef type_;
    std::unique_ptr<FieldAccess> access_;
};

// Reads and writes one property; indexes arrive typed (one value per index parameter).
class PropertyAccess {
public:
    virtual ~PropertyAccess() = default;
    virtual bool readable() const = 0;
    virtual bool writable() const = 0;
    virtual void get(void* instance, std::span<const Value> indexes, Value& out) const = 0;
    virtual void set(void* instance, std::span<const Value> indexes, const Value& in) const = 0;
};

class Property : public Member {
public:
    Property(std::string name, Visibility visibility, TypeRef type, std::vector<Param> indexes,
             std::unique_ptr<PropertyAccess> access)
        : Member(std::move(name), visibility), type_(type), indexes_(std::move(indexes)),
          access_(std::move(access)) {}

    const Type* type() const { return type_.get(); }
    const std::vector<Param>& indexes() const { return indexes_; }
    bool isIndexed() const { return !indexes_.empty(); }
    bool isDefault() const { return isDefault_; }
    bool readable() const { return access_->readable(); }
    bool writable() const { return access_->writable(); }

    void get(void* instance, Value& out) const { access_->get(instance, {}, out); }
    void set(void* instance, const Value& in) const { access_->set(instance, {}, in); }
    void get(void* instance, std::span<const Value> indexes, Value& out) const;
    void set(void* instance, std::span<const Value> indexes, const Value& in) const;

    void setDefault() { isDefault_ = true; }

private:
    TypeRef type_;
    std::vector<Param> indexes_;
    std::unique_ptr<PropertyAccess> access_;
    bool isDefault_ = false;
};

class Invoker {
public:
    virtual ~Invoker() = default;
    // Calls on `instance` (ignored by class methods) with exactly typed arguments; by-reference
    // arguments are updated in place; a function writes `result`.
    virtual void invoke(void* instance, std::span<Value> args, Value& result) const = 0;
    // Constructors only: a new object made from the arguments.
    virtual std::unique_ptr<Object> construct(std::span<Value> args) const { return nullptr; }
};

class Method : public Member {
public:
    Method(std::string name, Visibility visibility, MethodKind kind, std::vector<Param> params,
           TypeRef result, std::unique_ptr<Invoker> invoker)
        : Member(std::move(name), visibility), kind_(kind), params_(std::move(params)), result_(result),
          invoker_(std::move(invoker)) {}

    MethodKind kind() const { return kind_; }
    bool isConstructor() const { return kind_ == MethodKind::Constructor; }
    bool isClassMethod() const {
        return kind_ == MethodKind::ClassProcedure || kind_ == MethodKind::ClassFunction;
    }
    const std::vector<Param>& params() const { return params_; }
    // Null for procedures. A constructor's result is its class.
    const Type* resultType() const { return result_.get(); }

    // Checks the argument count; see Invoker::invoke.
    void invoke(void* instance, std::span<Value> args, Value& result) const;
    std::unique_ptr<Object> construct(std::span<Value> args) const;

private:
    MethodKind kind_;
    std::vector<Param> params_;
    TypeRef result_;
    std::unique_ptr<Invoker> invoker_;
};

}  // namespace dral::rt
