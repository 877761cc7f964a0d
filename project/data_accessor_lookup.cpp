// The host object's lookups in the program's tables: a simple key, or a pair of keys composed as
// "primary##secondary". Names and keys are matched lower-cased, as the project stores them; a
// miss is answered with Null and a listing of what there is, never with an error.
#include "engine/core/value_constants.h"
#include "platform/case_mapping.h"
#include "project/data_accessor.h"
#include "project/project.h"

namespace dral {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

// The lines of the two lookups differ only in their texts; the search is the same.
struct TDataAccessor::LookupTexts {
    std::string_view prefix;         // "Scripter error => TableLookup(table, key): "
    std::string_view keysHeader[2];  // one or two lines before the key listing
};

ScriptValue TDataAccessor::Lookup(const LookupTexts& texts, std::string_view table, std::string_view key,
                                  std::string_view successLine) {
    const LookupTables* tables = owner ? &owner->programLookupTables : nullptr;
    if (!tables) {
        Log(std::string(texts.prefix) + "Lookup tables not loaded. Maybe the program does not contain lookuptables.");
        return NullValue;
    }
    const LookupTable* found = tables->Find(AnsiLowerCase(table));
    if (!found) {
        if (Logging()) {
            Log(std::string(texts.prefix) + "table " + Quoted(table) + " not found.");
            Log("List of program tables:");
            for (const auto& [name, _] : *tables) Log(Quoted(name));
        }
        return NullValue;
    }
    if (const std::string* value = found->Find(AnsiLowerCase(key))) {
        if (Logging()) Log(std::string(successLine) + *value);
        return ScriptValue::Text(UString::FromUtf8(*value));
    }
    if (Logging()) {
        Log(std::string(texts.prefix) + "Lookup key " + Quoted(key) + " not found in table " + Quoted(table) + ".");
        for (std::string_view header : texts.keysHeader)
            if (!header.empty()) Log(header);
        for (const auto& [name, _] : *found) Log(Quoted(name));
    }
    return NullValue;
}

ScriptValue TDataAccessor::TableLookup(const std::string& table, const std::string& key) {
    static constexpr LookupTexts kTexts{
        "Scripter error => TableLookup(table, key): ",
        {"List of keys in this table (All keys are converted to lower case):", ""}};
    return Lookup(kTexts, table, key, "Data.TableLookup('" + table + "', '" + key + "') => ");
}

ScriptValue TDataAccessor::TableLookupDual(const std::string& table, const std::string& primaryKey,
                                           const std::string& secondaryKey) {
    static constexpr LookupTexts kTexts{
        "Scripter error => TableLookupDual(table, primaryKey, secondaryKey): ",
        {"Key building rule: primaryKey##secondaryKey. All keys are converted to lower case.",
         "List of keys in this table:"}};
    return Lookup(kTexts, table, primaryKey + "##" + secondaryKey,
                  "DRAL.TableLookupDual('" + table + "', '" + primaryKey + "', '" + secondaryKey + "') => ");
}

}  // namespace dral
