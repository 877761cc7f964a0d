// Storage management of typed values and their by-kind accessors.
#include "platform/rt/value.h"

#include <string>

#include "platform/rt/object.h"
#include "platform/rt/structured_type.h"
#include "platform/rt/type_of.h"
#include "platform/ustring.h"

namespace dral::rt {

// Sets type_ and picks storage without constructing anything: inline when the size is at most 32
// and the alignment at most 16, otherwise an aligned heap block. A 40-byte type goes to the heap.
// Callers must have emptied the value first.
void* Value::allocate(const Type& type) {
    const TypeOps& ops = type.ops();
    type_ = &type;
    if (ops.size <= kInlineSize && ops.align <= kInlineAlign) return inline_;
    heap_ = std::unique_ptr<void, AlignedFree>(::operator new(ops.size, std::align_val_t(ops.align)), AlignedFree{ops.align});
    return heap_.get();
}

Value::Value(const Type& type) { type.ops().construct(allocate(type)); }

// If the copy throws, the heap block is freed and the value left empty, so the destructor never
// destroys a half-built value.
Value::Value(const Value& other) {
    if (!other.type_) return;
    void* at = allocate(*other.type_);
    try {
        other.type_->ops().copy(at, other.data());
    } catch (...) {
        heap_.reset();
        type_ = nullptr;
        throw;
    }
}

Value::Value(Value&& other) noexcept { takeFrom(other); }

// Requires this to be empty. A heap value is taken by moving the pointer without calling the
// type's move. An inline value is move-constructed into this buffer, then the source is destroyed
// and emptied.
void Value::takeFrom(Value& other) noexcept {
    if (!other.type_) return;
    if (other.heap_) {
        type_ = other.type_;
        heap_ = std::move(other.heap_);
        other.type_ = nullptr;
        return;
    }
    other.type_->ops().move(allocate(*other.type_), other.inline_);
    other.reset();
}

// The copy is made first, so a copy that throws leaves this unchanged.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        reset();
        takeFrom(other);
    }
    return *this;
}

// Destroy runs before the heap is freed, because data() reads heap_.
void Value::reset() noexcept {
    if (!type_) return;
    type_->ops().destroy(data());
    heap_.reset();
    type_ = nullptr;
}

// Compares descriptor addresses, not names.
void Value::checkType(const Type& expected) const {
    if (type_ != &expected)
        throw Error("expected a value of type " + expected.name() + ", got " + (type_ ? type_->name() : "nothing"));
}

// A set's bits are read as unsigned and cast, so a set holding ordinal 63 reads back as negative.
std::int64_t Value::asOrdinal() const {
    if (type_) {
        if (const auto* ordinal = type_->as<OrdinalType>()) return ordinal->read(data());
        if (const auto* set = type_->as<SetType>()) return static_cast<std::int64_t>(set->read(data()));
    }
    throw Error("not an ordinal value");
}

void Value::setOrdinal(std::int64_t value) {
    if (type_) {
        if (const auto* ordinal = type_->as<OrdinalType>()) return ordinal->write(data(), value);
        if (const auto* set = type_->as<SetType>()) return set->write(data(), static_cast<std::uint64_t>(value));
    }
    throw Error("not an ordinal value");
}

double Value::asFloat() const {
    if (const auto* type = type_ ? type_->as<FloatType>() : nullptr) return type->read(data());
    throw Error("not a float value");
}

void Value::setFloat(double value) {
    if (const auto* type = type_ ? type_->as<FloatType>() : nullptr) return type->write(data(), value);
    throw Error("not a float value");
}

// Checks only the kind, not the class; the stored pointer may be null.
Object* Value::asObject() const {
    if (!type_ || type_->kind() != Kind::Class) throw Error("not an object value");
    return *static_cast<Object* const*>(data());
}

void Value::setObject(Object* object) {
    const auto* type = type_ ? type_->as<ClassType>() : nullptr;
    if (!type) throw Error("not an object value");
    if (object && !type->isInstance(*object)) throw Error("object is not a " + type->name());
    *static_cast<Object**>(data()) = object;
}

// The check runs before replacing, so a rejected object leaves this unchanged. The fresh
// zero-filled value is nil of the class until the pointer is stored.
void Value::setObject(const ClassType& type, Object* object) {
    if (object && !type.isInstance(*object)) throw Error("object is not a " + type.name());
    *this = Value(type);
    *static_cast<Object**>(data()) = object;
}

// Matches the exact descriptor of each of the three string types and converts the text to that
// type's encoding.
bool Value::setText(const Type& type, const UString& text) {
    if (&type == &typeOf<UString>()) {
        set<UString>(text);
    } else if (&type == &typeOf<std::u16string>()) {
        set<std::u16string>(text.ToU16String());
    } else if (&type == &typeOf<std::string>()) {
        set<std::string>(text.ToUtf8());
    } else {
        return false;
    }
    return true;
}

bool Value::getText(UString& out) const {
    if (type_ == &typeOf<UString>()) {
        out = get<UString>();
    } else if (type_ == &typeOf<std::u16string>()) {
        out = UString(get<std::u16string>());
    } else if (type_ == &typeOf<std::string>()) {
        out = UString::FromUtf8(get<std::string>());
    } else {
        return false;
    }
    return true;
}

}  // namespace dral::rt
