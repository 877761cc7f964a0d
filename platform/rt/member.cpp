// Member accessors that check what they are given before reaching the generated glue.
#include "platform/rt/member.h"

#include "platform/rt/structured_type.h"
#include "platform/rt/value.h"

namespace dral::rt {

// Checks what it is given before reaching the generated glue. instanceOf refuses a member without
// a class owner, then leaves the object test and pointer adjustment to the owner's instanceData.
// Method::invoke and construct reject any argument span whose length differs from the declared
// parameters, so an invoker may index arguments by parameter position.
void* Member::instanceOf(Object& object) const {
    const auto* owner = owner_ ? owner_->as<ClassType>() : nullptr;
    if (!owner) throw Error("member " + name_ + " does not belong to a class");
    return owner->instanceData(object);
}

void Property::get(void* instance, std::span<const Value> indexes, Value& out) const {
    access_->get(instance, indexes, out);
}

void Property::set(void* instance, std::span<const Value> indexes, const Value& in) const {
    access_->set(instance, indexes, in);
}

void Method::invoke(void* instance, std::span<Value> args, Value& result) const {
    if (args.size() != params_.size())
        throw Error(name() + " expects " + std::to_string(params_.size()) + " arguments");
    invoker_->invoke(instance, args, result);
}

std::unique_ptr<Object> Method::construct(std::span<Value> args) const {
    // The kind is checked before the count, so calling a non-constructor reports that rather than
    // a count mismatch.
    if (!isConstructor()) throw Error(name() + " is not a constructor");
    if (args.size() != params_.size())
        throw Error(name() + " expects " + std::to_string(params_.size()) + " arguments");
    return invoker_->construct(args);
}

}  // namespace dral::rt
