// The host object's property operations: reading a property through the read search order,
// writing one through the write order (converted to the stored value's type), the visibility and
// colour operations the workbench only acknowledges, and the value-list override check.
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "project/data_accessor.h"
#include "project/project.h"
#include "project/result_text.h"

namespace dral {

namespace {

// The value as text for a log line. A value that has no text (an array) shows as empty: the
// line reports an error already and must not raise one of its own into the script.
std::string LogText(const ScriptValue& value) {
    try {
        return VarToStr(value).ToUtf8();
    } catch (const Exception&) {
        return {};
    }
}

// Text conversion that refuses Null, as writing a text property does.
std::string RequireText(const ScriptValue& value) {
    const ScriptValue target = Deref(value);
    if (target.IsNull())
        throw EVariantTypeCastError(
            FillPlaceholders(error_text::VariantCouldNotConvert, {KindName(varNull).ToUtf8(), "UnicodeString"}));
    return VarToStr(target).ToUtf8();
}

// Converts `value` to the stored type and writes it; nothing is written when it raises.
void WriteConverted(TResult& stored, const ScriptValue& value) {
    switch (stored.dataType) {
        case TResultDatatype::rdtDouble: stored.valueDouble = ScriptValueAsDouble(value); break;
        case TResultDatatype::rdtBoolean: stored.valueBoolean = ScriptValueAsBool(Deref(value)); break;
        case TResultDatatype::rdtString: stored.valueString = RequireText(value); break;
        case TResultDatatype::rdtError: stored.valueError = RequireText(value); break;
    }
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

ScriptValue TDataAccessor::CreateResult(std::string_view name, const TResult& value) {
    ScriptValue result;
    switch (value.dataType) {
        case TResultDatatype::rdtDouble: result = ScriptValue::Double(value.valueDouble); break;
        case TResultDatatype::rdtBoolean: result = ScriptValue::Boolean(value.valueBoolean); break;
        case TResultDatatype::rdtString: result = ScriptValue::Text(UString::FromUtf8(value.valueString)); break;
        case TResultDatatype::rdtError: result = ScriptValue::Text(UString::FromUtf8(value.valueError)); break;
    }
    if (Logging()) Log(GetPropertyLogLine(name, value));
    return result;
}

void TDataAccessor::LogNotFound(std::string_view firstLine, const PropertySearchOrder& order) {
    if (!Logging()) return;
    Log(firstLine);
    Log("List of registered properties:");
    // Keys are copied first: a log handler could change the dictionaries being listed.
    std::vector<std::string> keys;
    for (const PropertyDictionary* dictionary : order)
        for (const auto& entry : *dictionary) keys.push_back(Quoted(entry.first));
    for (const std::string& key : keys) Log(key);
}

ScriptValue TDataAccessor::GetProperty(const std::string& name) {
    if (owner) {
        if (PropertyHit hit = TProject::FindProperty(owner->ReadSearchOrder(), name))
            return CreateResult(name, *hit.value);
        LogNotFound("Scripter error => Data.GetProperty(), property not found " + Quoted(name),
                    owner->RegisteredPropertiesListingOrder());
    }
    return NullValue;
}

void TDataAccessor::SetProperty(const std::string& name, const ScriptValue& value) {
    if (!owner) return;
    const PropertyHit hit = TProject::FindProperty(owner->WriteSearchOrder(), name);
    if (!hit) {
        LogNotFound("Scripter error => Data.SetProperty(), property not found " + Quoted(name),
                    owner->RegisteredPropertiesListingOrder());
        return;
    }
    try {
        WriteConverted(*hit.value, value);
    } catch (const Exception& e) {
        Log("Scripter error => DRAL.SetProperty('" + name + "', '" + LogText(value) + "'): " + e.Message().ToUtf8());
        return;
    }
    // The value object was changed in place, so every dictionary sharing it sees the change.
    if (Logging()) Log("DRAL.SetProperty('" + name + "', '" + LogText(value) + "') => success.");
    if (owner->OnDataChanged()) owner->OnDataChanged()(owner, name, value);
}

void TDataAccessor::SetDefaultOperatingSchedule(const std::string&, double, double, bool, bool) {
    Log("DRAL.SetDefaultOperatingSchedule => success.");
}

void TDataAccessor::SetVisibility(const std::string& mappedPropertyName, bool visible) {
    if (!owner) return;
    if (!TProject::FindProperty(owner->WriteSearchOrder(), mappedPropertyName)) {
        LogNotFound("Scripter error => Data.SetVisibility(), property not found " + Quoted(mappedPropertyName),
                    owner->RegisteredPropertiesListingOrder());
        return;
    }
    Log("DRAL.SetVisibility('" + mappedPropertyName + "', " + (visible ? "-1" : "0") + ") => success.");
}

bool TDataAccessor::GetVisibility(const std::string& mappedPropertyName) {
    Log("DRAL.GetVisibility('" + mappedPropertyName + "') => success. Not implemented in Dral IDE, always returns true");
    return true;
}

bool TDataAccessor::SetBackgroundColor(const std::string& propertyName, std::int32_t color) {
    if (!owner) return false;
    if (!TProject::FindProperty(owner->WriteSearchOrder(), propertyName)) {
        LogNotFound("Scripter error => Data.SetBackgroundColor(), property not found " + Quoted(propertyName),
                    owner->RegisteredPropertiesListingOrder());
        return false;
    }
    Log("DRAL.SetBackgroundColor('" + propertyName + "', " + std::to_string(color) + ") => success.");
    return true;
}

bool TDataAccessor::OverrideValueListItems(const std::string& propertyName, const ScriptValue& items) {
    if (!owner) return false;
    if (!owner->areaItemData.ContainsKey(propertyName)) {
        PropertySearchOrder currentItem;
        currentItem.Append(&owner->areaItemData);
        LogNotFound("Scripter error => Data.OverrideValueListItems(), property not found " + Quoted(propertyName),
                    currentItem);
        return false;
    }
    if (!Deref(items).IsArray()) {
        Log("Scripter error => Data.OverrideValueListItems(), parameter items must be an array " +
            Quoted(LogText(items)));
        return false;
    }
    Log("DRAL.OverrideValueListItems -> function was called. No execution in IDE. Property exists. items is an "
        "Array. ValueList cannot be checked");
    return true;
}

}  // namespace dral
