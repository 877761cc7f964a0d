// What the class registry asks of the scripter that owns it: the library under registration,
// the named default instances, the undefined class of late-bound values, the class-loading
// switches and the library name of a library object. The scripter implements it; a registry
// without one (tests, tools) gets the neutral answers below.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rt/object.h"
#include "platform/rt/structured_type.h"

namespace dral {

class TdiClass;

class TdiRegistryHost {
public:
    virtual ~TdiRegistryHost() = default;

    // Name of the library whose registration is running; empty outside one.
    virtual std::string LibraryUnderRegistration() const { return {}; }
    // Some named default instance of the scripter has this class.
    virtual bool HasDefaultInstanceOfClass(const TdiClass&) const { return false; }
    // The class of late-bound values (outside every registry).
    virtual TdiClass* UndefinedClass() { return nullptr; }
    virtual bool DeferObjectResolution() const { return false; }
    virtual bool AutoLoadClassUsingRTTI() const { return false; }
    // Load on demand with AutoLoadClassUsingRTTI set: the class defined from its type
    // information under its own name.
    virtual TdiClass* DefineClassByRTTI(const rt::ClassType&) { return nullptr; }
    // Whether published properties of that type kind (a TdiTypeKind) are imported.
    virtual bool ImportsTypeKind(std::uint8_t) const { return true; }
    // The library name of a library object, empty for any other object.
    virtual std::string LibraryNameOf(const rt::Object&) const { return {}; }
};

}  // namespace dral
