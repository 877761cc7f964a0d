// The host object's global script properties: named texts kept in the project's set across runs,
// found without regard to case. Misses and values that do not convert are logged and answered
// with an empty text, 0 or False.
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "platform/case_mapping.h"
#include "platform/number_text.h"
#include "project/data_accessor.h"
#include "project/project.h"

namespace dral {

// Names are compared lower-cased, so "Rate" and "RATE" find the same entry, and the first match in
// list order wins. With no owner, or no match, it logs a miss and returns null.
GlobalProperty* TDataAccessor::FindGlobalProperty(const std::string& name) {
    const std::string lowered = AnsiLowerCase(name);
    if (owner) {
        for (GlobalProperty& item : owner->GlobalScriptProperties().items)
            if (AnsiLowerCase(item.name) == lowered) return &item;
    }
    Log("Global Property not found in getter: \"" + lowered + "\"");
    return nullptr;
}

void TDataAccessor::GlobalPropertySet(const std::string& name, const ScriptValue& value) {
    if (!owner) return;
    // The value is converted before any lookup. If the conversion raises, nothing is stored and
    // the change handler does not run.
    const std::string text = VarToStr(Deref(value)).ToUtf8();
    // On a miss, FindGlobalProperty has already logged its "not found" line, so an add writes two
    // log lines.
    if (GlobalProperty* item = FindGlobalProperty(name)) {
        // The entry keeps the case of its name as it was first stored; only the value changes.
        item->value = text;
        Log("Set Global Property " + item->name + ":" + text + " ");
    } else {
        // A new entry stores the name exactly as given, not lower-cased.
        owner->GlobalScriptProperties().items.push_back(GlobalProperty{name, text});
        Log("Added Global Property " + name + ":" + text + " ");
    }
    // The handler runs after both an update and an add, and it receives this accessor rather than
    // the owner.
    if (owner->OnGlobalPropertiesChanged()) owner->OnGlobalPropertiesChanged()(this);
}

std::string TDataAccessor::GlobalPropertyGetAsString(const std::string& name) {
    if (GlobalProperty* item = FindGlobalProperty(name)) return item->value;
    Log("Global Property " + name + " does not exist");
    return {};
}

double TDataAccessor::GlobalPropertyGetAsNumber(const std::string& name) {
    GlobalProperty* item = FindGlobalProperty(name);
    if (!item) {
        Log("Global Property " + name + " does not exist");
        return 0;
    }
    double number = 0;
    // Text that TryStrToFloat rejects is logged and answered with 0. A stored 0 and a failure
    // therefore look the same to the script.
    if (TryStrToFloat(UString::FromUtf8(item->value).View(), number)) return number;
    Log("Global Property " + item->name + ":" + item->value + " does not convert to number");
    return 0;
}

bool TDataAccessor::GlobalPropertyGetAsBoolean(const std::string& name) {
    GlobalProperty* item = FindGlobalProperty(name);
    if (!item) {
        Log("Global Property " + name + " does not exist");
        return false;
    }
    bool flag = false;
    if (TryStrToBool(UString::FromUtf8(item->value).View(), flag)) return flag;
    Log("Global Property " + item->name + ":" + item->value + " does not convert to boolean");
    return false;
}

bool TDataAccessor::GlobalPropertyExists(const std::string& name) {
    // This goes through the set's IndexOfName rather than FindGlobalProperty, so a miss logs
    // nothing.
    return owner && owner->GlobalScriptProperties().IndexOfName(name) >= 0;
}

bool TDataAccessor::GlobalPropertyDelete(const std::string& name) {
    if (!owner) return false;
    std::vector<GlobalProperty>& items = owner->GlobalScriptProperties().items;
    const std::string lowered = AnsiLowerCase(name);
    // Every entry whose lower-cased name matches is removed, so duplicates that differ only in
    // case all go. The result is true when at least one was removed.
    const auto removed = std::erase_if(items, [&](const GlobalProperty& item) { return AnsiLowerCase(item.name) == lowered; });
    return removed > 0;
}

bool TDataAccessor::GlobalPropertyDeleteAll() {
    if (!owner) return false;
    // The whole set is replaced by a new empty one, and the result is true even when it held
    // nothing.
    owner->ReplaceGlobalScriptProperties(std::make_unique<GlobalProperties>());
    return true;
}

void TDataAccessor::GlobalPropertiesDump() {
    // Logging() is false without an owner, so the owner is dereferenced only after this check.
    if (!Logging()) return;
    Log("List of global properties:");
    for (const GlobalProperty& item : owner->GlobalScriptProperties().items) Log(item.name + " : " + item.value);
}

}  // namespace dral
