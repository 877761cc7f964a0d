// A typed host value: a type descriptor and the value's storage, inline up to 32 bytes (every
// scalar, string, script value and list) and on the heap beyond. Objects are held by pointer
// (never owned). The invoker's arguments are a small inline vector of these, so a call
// allocates nothing for the usual argument counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "platform/rt/small_vector.h"
#include "platform/rt/type.h"

namespace dral {
class UString;
}

namespace dral::rt {

template <class T>
const Type& typeOf();
template <class T>
struct ValueTraits;

struct AlignedFree {
    std::size_t align = 1;
    void operator()(void* p) const { ::operator delete(p, std::align_val_t(align)); }
};

class Value {
public:
    static constexpr std::size_t kInlineSize = 32;
    static constexpr std::size_t kInlineAlign = 16;

    Value() noexcept = default;
    // A zero-filled value of the type.
    explicit Value(const Type& type);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() { reset(); }

    template <class U>
    static Value of(U value) {
        Value result;
        result.set<U>(std::move(value));
        return result;
    }

    const Type* type() const { return type_; }
    bool isEmpty() const { return type_ == nullptr; }
    void reset() noexcept;

    void* data() { return heap_ ? heap_.get() : static_cast<void*>(inline_); }
    const void* data() const { return heap_ ? heap_.get() : static_cast<const void*>(inline_); }

    // The value as the C++ type U; raises Error when the value has another type (an object
    // pointer accepts any object of U's class or a descendant, and nil).
    template <class U>
    U get() const { return ValueTraits<U>::get(*this); }
    // The storage of a value whose type is exactly U's (not for object pointers).
    template <class U>
    U& ref() {
        checkType(typeOf<U>());
        return *static_cast<U*>(data());
    }
    template <class U>
    const U& ref() const {
        checkType(typeOf<U>());
        return *static_cast<const U*>(data());
    }
    // Makes this a value of U's type holding `value`.
    template <class U>
    void set(U value) { ValueTraits<U>::set(*this, std::move(value)); }

    // Access by kind, for converters that only know the descriptor: ordinals, enumerations,
    // characters and sets as integers, floats as double, objects as pointers. The reads raise
    // Error on a value of another kind; none converts between kinds.
    std::int64_t asOrdinal() const;
    void setOrdinal(std::int64_t value);
    double asFloat() const;
    void setFloat(double value);
    Object* asObject() const;
    // Checks that the object belongs to the value's class; nil is always accepted.
    void setObject(Object* object);
    // Makes this a value of a class type (or nil of it).
    void setObject(const ClassType& type, Object* object);
    // Texts, held as one of the C++ types of the string kinds (UString, UTF-16 or UTF-8):
    // setText makes this a value of `type` holding `text`, False (this unchanged) when `type`
    // is none of them; getText reads such a value, False when this holds none.
    bool setText(const Type& type, const UString& text);
    bool getText(UString& out) const;

    void checkType(const Type& expected) const;

    // Makes this a value of `type` whose C++ storage type is U, constructed from `args`.
    template <class U, class... A>
    U& emplace(const Type& type, A&&... args) {
        reset();
        void* at = allocate(type);
        try {
            return *::new (at) U(std::forward<A>(args)...);
        } catch (...) {
            heap_.reset();
            type_ = nullptr;
            throw;
        }
    }

private:
    void* allocate(const Type& type);
    void takeFrom(Value& other) noexcept;

    const Type* type_ = nullptr;
    std::unique_ptr<void, AlignedFree> heap_;
    alignas(kInlineAlign) std::byte inline_[kInlineSize];
};

// Arguments of a call: six inline values cover nearly every host method.
using Args = SmallVector<Value, 6>;

}  // namespace dral::rt
