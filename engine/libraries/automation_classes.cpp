// The process-wide table of automation classes and running automation objects.
#include "engine/libraries/automation_classes.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/error_texts.h"
#include "platform/ascii_case.h"
#include "platform/exception.h"

namespace dral {

namespace {

// The one error type of both lookups: an unknown class or a null factory result in
// CreateAutomationObject, and a missing running object in ActiveAutomationObject.
DRAL_DECLARE_EXCEPTION(EOleSysError, Exception);

// One mutex guards both maps, and both are keyed by Key(name), so registering "Foo.Bar" and then
// "foo.bar" writes a single entry.
struct Registry {
    std::mutex lock;
    std::map<std::u16string, TAutomationFactory> factories;
    // Each running object is held by one value, which keeps it alive while it is registered.
    std::map<std::u16string, ScriptValue> running;
};

// Built on first use; C++ makes concurrent first calls wait until that construction finishes.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::u16string Key(const UString& name) { return AsciiUpperCase(name.View()); }

}  // namespace

void RegisterAutomationClass(const UString& className, TAutomationFactory factory) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    if (factory)
        r.factories[Key(className)] = factory;
    else
        r.factories.erase(Key(className));
}

void RegisterActiveAutomationObject(const UString& className, IAutomationDispatch* object) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    if (object)
        r.running[Key(className)] = ScriptValue::Interface(object);
    else
        r.running.erase(Key(className));
}

ScriptValue CreateAutomationObject(const UString& className) {
    // The factory is copied out under the lock and called only after the lock is released, so a
    // factory that itself registers classes or objects does not block on the non-recursive mutex.
    TAutomationFactory factory = nullptr;
    {
        Registry& r = TheRegistry();
        std::lock_guard guard(r.lock);
        auto found = r.factories.find(Key(className));
        if (found != r.factories.end()) factory = found->second;
    }
    IAutomationDispatch* object = factory ? factory() : nullptr;
    if (!object) throw EOleSysError(std::string_view(error_text::InvalidClassString));
    return ScriptValue::Interface(object);
}

ScriptValue ActiveAutomationObject(const UString& className) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto found = r.running.find(Key(className));
    if (found == r.running.end()) throw EOleSysError(std::string_view(error_text::OperationUnavailable));
    // The held value is copied out while the lock is still held, so a concurrent removal cannot
    // erase the entry while it is being copied.
    return found->second;
}

}  // namespace dral
