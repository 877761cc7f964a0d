// Immutable descriptors of host types: the base `Type` (kind, name, unit, storage operations)
// and the scalar, string, set, array and list descriptors. Records and classes, which carry
// members, live in structured_type.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/kinds.h"

namespace dral::rt {

class Value;
class Object;
class ClassType;

// Faults of the type layer itself: a value of the wrong type handed to a member, a type that
// was never registered, an argument count that does not match.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How values of a type are made, copied, moved and destroyed in raw storage. `construct`
// zero-fills before it value-initialises, so records start with every byte zero.
struct TypeOps {
    std::size_t size = 0;
    std::size_t align = 1;
    void (*construct)(void* at) = nullptr;
    void (*copy)(void* at, const void* from) = nullptr;
    void (*move)(void* at, void* from) = nullptr;
    void (*destroy)(void* at) = nullptr;
};

class Type {
public:
    Type(Kind kind, std::string name, std::string unitName, TypeOps ops)
        : kind_(kind), name_(std::move(name)), unitName_(std::move(unitName)), ops_(ops) {}
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;
    virtual ~Type() = default;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::string& unitName() const { return unitName_; }
    // "Unit.Name", or the bare name for a type without unit.
    std::string qualifiedName() const { return unitName_.empty() ? name_ : unitName_ + "." + name_; }
    const TypeOps& ops() const { return ops_; }

    template <class T>
    const T* as() const { return dynamic_cast<const T*>(this); }

private:
    Kind kind_;
    std::string name_;
    std::string unitName_;
    TypeOps ops_;
};

// A type named lazily: resolved when first asked, so members may refer to types registered
// later (classes that refer to each other, lists of a class declared further down).
struct TypeRef {
    const Type* (*resolve)() = nullptr;

    const Type* get() const { return resolve ? resolve() : nullptr; }
    explicit operator bool() const { return resolve != nullptr; }
};

// Integers, characters and (through EnumType) enumerations and Boolean.
class OrdinalType : public Type {
public:
    OrdinalType(Kind kind, std::string name, std::string unitName, TypeOps ops, OrdinalKind storage,
                std::int64_t minValue, std::int64_t maxValue)
        : Type(kind, std::move(name), std::move(unitName), ops),
          storage_(storage), min_(minValue), max_(maxValue) {}

    OrdinalKind storage() const { return storage_; }
    std::int64_t minValue() const { return min_; }
    std::int64_t maxValue() const { return max_; }

    std::int64_t read(const void* at) const;
    void write(void* at, std::int64_t value) const;

private:
    OrdinalKind storage_;
    std::int64_t min_;
    std::int64_t max_;
};

class EnumType : public OrdinalType {
public:
    EnumType(std::string name, std::string unitName, TypeOps ops, OrdinalKind storage,
             std::vector<std::string> valueNames, bool isBoolean)
        : OrdinalType(Kind::Enumeration, std::move(name), std::move(unitName), ops, storage, 0,
                      static_cast<std::int64_t>(valueNames.size()) - 1),
          names_(std::move(valueNames)), isBoolean_(isBoolean) {}

    const std::vector<std::string>& valueNames() const { return names_; }
    // The name of an ordinal, empty when out of range.
    std::string_view valueName(std::int64_t ordinal) const;
    // The ordinal of a name (ASCII case ignored), -1 when there is none.
    std::int64_t valueOf(std::string_view name) const;
    // Boolean, ByteBool, WordBool and LongBool: enumerations whose base type is Boolean.
    bool isBoolean() const { return isBoolean_; }

private:
    std::vector<std::string> names_;
    bool isBoolean_;
};

class FloatType : public Type {
public:
    FloatType(std::string name, std::string unitName, TypeOps ops, FloatKind storage)
        : Type(Kind::Float, std::move(name), std::move(unitName), ops), storage_(storage) {}

    FloatKind storage() const { return storage_; }
    double read(const void* at) const;
    void write(void* at, double value) const;

private:
    FloatKind storage_;
};

class StringType : public Type {
public:
    StringType(Kind kind, std::string name, std::string unitName, TypeOps ops, StringEncoding encoding)
        : Type(kind, std::move(name), std::move(unitName), ops), encoding_(encoding) {}

    StringEncoding encoding() const { return encoding_; }

private:
    StringEncoding encoding_;
};

// A set over an enumeration, held as a bit mask of 1, 2, 4 or 8 bytes.
class SetType : public Type {
public:
    SetType(std::string name, std::string unitName, TypeOps ops, TypeRef element)
        : Type(Kind::Set, std::move(name), std::move(unitName), ops), element_(element) {}

    const Type* elementType() const { return element_.get(); }
    std::uint64_t read(const void* at) const;
    void write(void* at, std::uint64_t mask) const;

private:
    TypeRef element_;
};

// A fixed-length array (kind Array).
class ArrayType : public Type {
public:
    ArrayType(std::string name, TypeOps ops, TypeRef element, std::size_t count)
        : Type(Kind::Array, std::move(name), "", ops), element_(element), count_(count) {}

    const Type* elementType() const { return element_.get(); }
    std::size_t count() const { return count_; }

private:
    TypeRef element_;
    std::size_t count_;
};

// What every list-like type offers a generic walker (persistence, JSON, the script binding).
struct ListView {
    std::size_t (*count)(const void* list) = nullptr;
    void (*get)(const void* list, std::size_t index, Value& out) = nullptr;
    void (*clear)(void* list) = nullptr;
    // Appends a copy of a value of the element type (an object by reference for non-owning lists).
    void (*append)(void* list, const Value& item) = nullptr;
    // Appends an object and takes it over; set only for lists that own their objects.
    void (*adopt)(void* list, std::unique_ptr<Object> item) = nullptr;
};

// Dynamic arrays (kind DynArray) and object lists (owning or not) share this descriptor.
class ListType : public Type {
public:
    ListType(std::string name, TypeOps ops, TypeRef element, ListView view, bool ownsElements)
        : Type(Kind::DynArray, std::move(name), "", ops),
          element_(element), view_(view), ownsElements_(ownsElements) {}

    const Type* elementType() const { return element_.get(); }
    const ListView& view() const { return view_; }
    bool ownsElements() const { return ownsElements_; }

private:
    TypeRef element_;
    ListView view_;
    bool ownsElements_;
};

}  // namespace dral::rt
