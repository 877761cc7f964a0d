// The host object's searches over the project's items and areas: property values of every item
// of a class, the identifiers of a class's items, one item's property, and the areas' names.
// Items are visited in the project's order; a class identifier is the item's
// "Internal.ClassIdentifier" text, compared exactly; an item is named by its identifier in the
// braced upper-case form.
#include <vector>

#include "engine/core/value_arrays.h"
#include "engine/core/value_conversions.h"
#include "platform/exception.h"
#include "project/data_accessor.h"
#include "project/project.h"

namespace dral {

namespace {

// Whether the item is of class `classIdentifier`. An item without a class identifier (an
// unmapped item's dictionary is empty) is of no class.
bool IsOfClass(const PropertyDictionary& item, std::string_view classIdentifier) {
    const TResultPtr* entry = item.Find(std::string_view("Internal.ClassIdentifier"));
    return entry && *entry && (*entry)->valueString == classIdentifier;
}

struct ClassItem {
    TGUID id;
    PropertyDictionaryPtr properties;
};

// The project's items of the class, in order. Taken before any line is logged: a log handler
// could change the project while the items are walked.
std::vector<ClassItem> ItemsOfClass(const TProject* owner, std::string_view classIdentifier) {
    std::vector<ClassItem> items;
    if (owner)
        for (const auto& [id, item] : owner->areaItemsData)
            if (item && IsOfClass(*item, classIdentifier)) items.push_back({id, item});
    return items;
}

ScriptValue TextArray(const std::vector<std::string>& texts) {
    std::vector<ScriptValue> elements;
    elements.reserve(texts.size());
    for (const std::string& text : texts) elements.push_back(ScriptValue::Text(UString::FromUtf8(text)));
    return MakeScriptArray(elements);
}

}  // namespace

ScriptValue TDataAccessor::SearchGlobal(const std::string& classIdentifier, const std::string& propertyName,
                                        bool searchInExistingItems) {
    Log("DRAL.SearchGlobal(" + classIdentifier + ", " + propertyName + ", " + (searchInExistingItems ? "-1" : "0") +
        ")");
    std::vector<ScriptValue> values;
    if (!searchInExistingItems) return MakeScriptArray(values);
    for (const ClassItem& item : ItemsOfClass(owner, classIdentifier)) {
        if (const TResultPtr* value = item.properties->Find(propertyName); value && *value)
            values.push_back(CreateResult(propertyName, **value));
        else
            Log("SearchGlobal: property " + propertyName + " is not in the classidentifer " + classIdentifier);
    }
    return MakeScriptArray(values);
}

ScriptValue TDataAccessor::SearchGlobalExistingItemIDS(const std::string& classIdentifier) {
    Log("DRAL.SearchGlobalExistingItemIDS(" + classIdentifier + ")");
    std::vector<std::string> ids;
    for (const ClassItem& item : ItemsOfClass(owner, classIdentifier)) ids.push_back(GUIDToString(item.id));
    return TextArray(ids);
}

ScriptValue TDataAccessor::GetPropertyGlobal(const std::string& classIdentifier, const std::string& id,
                                             const std::string& propertyName) {
    const std::vector<ClassItem> items = ItemsOfClass(owner, classIdentifier);
    for (const ClassItem& item : items) {
        if (GUIDToString(item.id) != id) continue;
        const TResultPtr* value = item.properties->Find(propertyName);
        if (!value || !*value) {
            Log("DRAL.GetPropertyGlobal: property " + propertyName + " is not in the classidentifer " +
                classIdentifier);
            return ScriptValue();
        }
        ScriptValue result = CreateResult(propertyName, **value);
        if (Logging())
            Log("DRAL.GetPropertyGlobal(" + classIdentifier + ", " + id + ", " + propertyName + ") => " +
                VarToStr(result).ToUtf8());
        return result;
    }
    if (!items.empty())
        Log("DRAL.GetPropertyGlobal: id " + id + " not found in classidentifer " + classIdentifier);
    else
        Log("DRALGetPropertyGlobal: classidentifer " + classIdentifier + " not found");
    return ScriptValue();
}

ScriptValue TDataAccessor::GetAreaNames() {
    if (!owner) return ScriptValue();
    std::vector<std::string> names;
    for (const auto& [id, area] : owner->areasData) {
        const TResultPtr* name = area ? area->Find(std::string_view("Area.Name")) : nullptr;
        if (!name || !*name) throw Exception("Item not found");
        names.push_back((*name)->valueString);
    }
    return TextArray(names);
}

}  // namespace dral
