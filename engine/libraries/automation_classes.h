// The automation classes scripts can reach by name (CreateOleObject, GetActiveOleObject): only
// in-process objects that the host registers, never objects of other programs.
#pragma once

#include "engine/core/automation.h"
#include "engine/core/value.h"
#include "platform/ustring.h"

namespace dral {

// Makes a new automation object of a registered class.
using TAutomationFactory = IAutomationDispatch* (*)();

// Class names are compared without regard to ASCII case. Registering a name again replaces it;
// a null factory or object removes the entry.
void RegisterAutomationClass(const UString& className, TAutomationFactory factory);
void RegisterActiveAutomationObject(const UString& className, IAutomationDispatch* object);

// A dispatch value holding a new object of the class; an unknown class raises EOleSysError
// "Invalid class string".
ScriptValue CreateAutomationObject(const UString& className);
// A dispatch value holding the class's running object; none raises EOleSysError "Operation
// unavailable".
ScriptValue ActiveAutomationObject(const UString& className);

}  // namespace dral
