// Watches: expressions evaluated in the scope of the routine a script is paused in. Each watch
// compiles a tiny debug unit of its own that assigns the expression to one variable, and runs
// it on the paused machine's stack. Scripter watches (`TdiRarorezoWatches`) are recompiled at
// every evaluation; machine watches (`TdiDebugWatches`) can compile once and report changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/value.h"
#include "platform/ustring.h"

namespace dral {

class TdiCustomScripter;
class TdiScript;
class TdiVirtualMachine;

enum TWatchStatus : std::uint8_t {
    wsNotEvaluated = 0,
    wsEvaluated = 1,
    wsCompileError = 2,
    wsRuntimeError = 3,
    wsProcessNotAvailable = 4,
};

// The variable a watch's debug unit assigns the expression to.
inline constexpr char16_t kWatchVariableName[] = u"_TdiDebugWatch_expression_";

class TdiRarorezoWatches;
class TdiDebugWatches;

class TdiRarorezoWatch {
public:
    explicit TdiRarorezoWatch(TdiRarorezoWatches& collection);
    ~TdiRarorezoWatch();
    TdiRarorezoWatch(const TdiRarorezoWatch&) = delete;
    TdiRarorezoWatch& operator=(const TdiRarorezoWatch&) = delete;

    const UString& Expression() const { return FExpression; }
    // Nothing when unchanged; else resets the watch and gives its unit the new text.
    void SetExpression(const UString& value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    TWatchStatus WatchStatus() const { return FWatchStatus; }
    const ScriptValue& LastResult() const { return FLastResult; }
    // Nil once something else destroyed the unit.
    TdiScript* DebugScript() const { return FDebugScript; }

    // Clears the unit's code, the result (Null) and the status.
    void Reset();
    // Evaluates on the scripter's current machine, when there is one.
    void Evaluate();
    void InternalEvaluate(TdiVirtualMachine& machine);

    TdiRarorezoWatches& Watches() const { return FCollection; }
    TdiCustomScripter* Scripter() const;

    // Set by the machine that ran the watch's unit.
    void StoreResult(const ScriptValue& value);
    void SetWatchStatus(TWatchStatus status) { FWatchStatus = status; }

private:
    TdiRarorezoWatches& FCollection;
    UString FExpression;
    TdiScript* FDebugScript = nullptr;
    bool FEnabled = true;
    TWatchStatus FWatchStatus = wsNotEvaluated;
    ScriptValue FLastResult;

    void ScriptDestroyed(TdiScript& script);
};

class TdiRarorezoWatches {
public:
    explicit TdiRarorezoWatches(TdiCustomScripter& scripter) : FScripter(scripter) {}
    ~TdiRarorezoWatches();
    TdiRarorezoWatches(const TdiRarorezoWatches&) = delete;
    TdiRarorezoWatches& operator=(const TdiRarorezoWatches&) = delete;

    TdiCustomScripter* Scripter() const { return &FScripter; }
    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    TdiRarorezoWatch* GetItem(std::int32_t i) const;
    TdiRarorezoWatch* Add();
    void Delete(std::int32_t i);
    void Clear();
    void EvaluateAll();

private:
    TdiCustomScripter& FScripter;
    std::vector<std::unique_ptr<TdiRarorezoWatch>> FItems;
};

class TdiDebugWatch {
public:
    explicit TdiDebugWatch(TdiDebugWatches& collection);
    ~TdiDebugWatch();
    TdiDebugWatch(const TdiDebugWatch&) = delete;
    TdiDebugWatch& operator=(const TdiDebugWatch&) = delete;

    const UString& Expression() const { return FExpression; }
    void SetExpression(const UString& value);
    TdiScript* DebugScript() const { return FDebugScript; }
    const ScriptValue& LastResult() const { return FLastResult; }
    // Stores the value and notes whether it differs (in kind or value) from the previous one.
    void SetLastResult(const ScriptValue& value);
    TWatchStatus WatchStatus() const { return FWatchStatus; }
    void SetWatchStatus(TWatchStatus status) { FWatchStatus = status; }
    bool AlwaysCompile() const { return FAlwaysCompile; }
    void SetAlwaysCompile(bool value) { FAlwaysCompile = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool ResultChanged() const { return FResultChanged; }

    void Reset();
    void CompileAndEvaluate();
    // Runs the code compiled before.
    void Evaluate();
    // Through the collection: compiles when it must, then evaluates.
    void FullEvaluate();
    TdiVirtualMachine& Machine() const;

private:
    TdiDebugWatches& FCollection;
    UString FExpression;
    TdiScript* FDebugScript = nullptr;
    ScriptValue FLastResult;
    TWatchStatus FWatchStatus = wsNotEvaluated;
    bool FAlwaysCompile = true;
    bool FEnabled = true;
    bool FResultChanged = false;

    void ScriptDestroyed(TdiScript& script);
};

class TdiDebugWatches {
public:
    explicit TdiDebugWatches(TdiVirtualMachine& machine) : FMachine(machine) {}
    ~TdiDebugWatches();
    TdiDebugWatches(const TdiDebugWatches&) = delete;
    TdiDebugWatches& operator=(const TdiDebugWatches&) = delete;

    TdiVirtualMachine& Machine() const { return FMachine; }
    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    TdiDebugWatch* GetItem(std::int32_t i) const;
    // The watch's unit joins the units of the machine's scripter; a machine whose code is no
    // scripter unit gives watches without one, which never compile.
    TdiDebugWatch* Add();
    void Delete(std::int32_t i);
    void Clear();

    // Compiles first when the watch always compiles or was never evaluated.
    void Evaluate(TdiDebugWatch& watch);
    void CompileAndEvaluate(TdiDebugWatch& watch);
    void EvaluateAll();
    void CompileAndEvaluateAll();
    void Reset();

private:
    TdiVirtualMachine& FMachine;
    std::vector<std::unique_ptr<TdiDebugWatch>> FItems;
};

}  // namespace dral
