// The names that type and property descriptors of the run-time type layer carry, as script text.
#pragma once

#include "platform/rt/member.h"
#include "platform/rt/type.h"
#include "platform/ustring.h"

namespace dral {

// Empty text for no descriptor.
inline UString TypeInfoName(const rt::Type* type_info) {
    return type_info ? UString::FromUtf8(type_info->name()) : UString();
}

inline UString PropInfoName(const rt::Property* prop_info) {
    return prop_info ? UString::FromUtf8(prop_info->name()) : UString();
}

}  // namespace dral
