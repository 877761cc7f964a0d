// What a script unit asks of the scripter that owns it: the class registry, the compile
// options, the machine class, the error operations and the notifications of compiles and
// source changes. The scripter implements it; a unit without one gets the answers below (a
// plain machine, and the engine's own error texts).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/class_members.h"
#include "platform/ustring.h"

namespace dral {

class TdiClass;
class TdiClasses;
class TdiObjects;
class TdiScript;
class TdiScripts;
class TdiVirtualMachine;

// What a compiler knows of an element it cannot resolve; the host's hook may set
// RepeatChecking to ask for a second look-up.
struct TElementContext {
    bool HasArgList = false;
    bool HasUpnode = false;
    bool HasSubNode = false;
    bool IsNewClause = false;
    std::int32_t Operation = 0;
    std::int32_t ArgCount = 0;
    std::int32_t IdxCount = 0;
    bool RepeatChecking = false;
    UString ElementName;
    TdiClass* CurrentClass = nullptr;
};

// Makes a new unit of a dialect inside a collection (the scripter's script class).
using TScriptClass = std::unique_ptr<TdiScript> (*)(TdiScripts& collection);

class TdiScriptHost {
public:
    virtual ~TdiScriptHost() = default;

    virtual TdiClasses* Classes() const { return nullptr; }
    // The scripter's named default instances (nil without a scripter or before it has them).
    virtual TdiObjects* ScripterDefaultInstances() const { return nullptr; }
    // Undeclared identifiers are compile errors.
    virtual bool OptionExplicit() const { return false; }
    // `and` and `or` skip their second operand when the first decides the result.
    virtual bool ShortBooleanEval() const { return false; }
    // A new machine for `script`; nil when no machine class is set.
    virtual std::unique_ptr<TdiVirtualMachine> CreateMachine(TdiScript& script);
    // The class of new units; nil leaves the collection's own script class.
    virtual TScriptClass DefaultScriptClass() const { return nullptr; }
    virtual void BeforeCompile() {}
    // Before a unit loads compiled code (after the unit was cleared).
    virtual void BeforeLoadCode() {}
    // Raises the compile error of `script` at row and column ("Unit <name>: " in front for a
    // named unit). The scripter may let its error event cancel it.
    virtual void InternalCompileError(const UString& message, std::int32_t row, std::int32_t col,
                                      TdiScript& script);
    // Raises the runtime error of `script` at its machine's current instruction.
    virtual void InternalRuntimeError(const UString& message, TdiScript& script);
    // The unit's source changed (debug units do not tell).
    virtual void SourceCodeChanged(TdiScript&) {}
    // Drops the compiled code the scripter keeps for its form data.
    virtual void ClearCompiledCode() {}
    virtual void DoUnknownElement(TElementContext&) {}
};

}  // namespace dral
