// Building a project from a stored audit file: the file, client, building, area and item records
// become typed property dictionaries under the names their class mappings give.
#include <array>
#include <memory>
#include <string>

#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file_parts.h"
#include "model/building_client_info.h"
#include "model/program.h"
#include "platform/ascii_case.h"
#include "platform/log.h"
#include "platform/rt/value.h"
#include "platform/rt/well_known.h"
#include "project/project.h"
#include "serialization/class_mappings.h"

namespace dral {

namespace {

// How a property's type becomes a typed value; Skipped for the types that have none.
enum class ValueForm {
    // FormOf returns Skipped for a null type and for any type it does not list, and AddProperty
    // then adds nothing at all for that property.
    Skipped,
    Text,
    Integer,
    Real,
    Currency,
    Boolean,
    // Each Nullable form gives the same data type as its plain form; a Nullable with no value
    // reads as 0 or false, while an empty NullableText leaves valueString as the TResult started
    // it.
    NullableInteger,
    NullableReal,
    NullableCurrency,
    NullableBoolean,
    NullableText,
};

using NullableCurrency = rt::Nullable<rt::Currency>;

// Types are matched by the address of the object rt::typeOf gives, so double and rt::Extended both
// fold into Real, and any type not listed here is Skipped.
ValueForm FormOf(const rt::Type* type) {
    if (type == nullptr) return ValueForm::Skipped;
    if (type == &rt::typeOf<std::string>()) return ValueForm::Text;
    if (type == &rt::typeOf<int32_t>()) return ValueForm::Integer;
    if (type == &rt::typeOf<double>() || type == &rt::typeOf<rt::Extended>()) return ValueForm::Real;
    if (type == &rt::typeOf<rt::Currency>()) return ValueForm::Currency;
    if (type == &rt::typeOf<bool>()) return ValueForm::Boolean;
    if (type == &rt::typeOf<NullableInteger>()) return ValueForm::NullableInteger;
    if (type == &rt::typeOf<NullableDouble>()) return ValueForm::NullableReal;
    if (type == &rt::typeOf<NullableCurrency>()) return ValueForm::NullableCurrency;
    if (type == &rt::typeOf<NullableBoolean>()) return ValueForm::NullableBoolean;
    if (type == &rt::typeOf<NullableString>()) return ValueForm::NullableText;
    return ValueForm::Skipped;
}

// scaled counts ten-thousandths, so a scaled value of 12345 gives 1.2345 and one of -50000 gives
// -5.0.
double CurrencyAmount(const rt::Currency& amount) { return static_cast<double>(amount.scaled) / 10000.0; }

// Fills `result` from the property's value (or from nothing: the initial values) and returns
// its type.
TResultDatatype ConvertValue(ValueForm form, const rt::Value* value, TResult& result) {
    // A null value leaves every field of `result` as it was and only the data type is returned;
    // Integer, Real and Currency all report rdtDouble, so a script sees no difference between
    // them.
    switch (form) {
        case ValueForm::Text:
        case ValueForm::NullableText:
            if (value) {
                if (form == ValueForm::Text) {
                    result.valueString = value->get<std::string>();
                } else if (const auto text = value->get<NullableString>(); text.hasValue()) {
                    result.valueString = text.value();
                }
            }
            return TResultDatatype::rdtString;
        case ValueForm::Boolean:
            if (value) result.valueBoolean = value->get<bool>();
            return TResultDatatype::rdtBoolean;
        case ValueForm::NullableBoolean:
            if (value) result.valueBoolean = value->get<NullableBoolean>().valueOr(false);
            return TResultDatatype::rdtBoolean;
        case ValueForm::Integer:
            if (value) result.valueDouble = value->get<int32_t>();
            return TResultDatatype::rdtDouble;
        case ValueForm::Real:
            // asFloat reads both double and rt::Extended, the two types FormOf maps to Real.
            if (value) result.valueDouble = value->asFloat();
            return TResultDatatype::rdtDouble;
        case ValueForm::Currency:
            if (value) result.valueDouble = CurrencyAmount(value->get<rt::Currency>());
            return TResultDatatype::rdtDouble;
        case ValueForm::NullableInteger:
            if (value) result.valueDouble = value->get<NullableInteger>().valueOr(0);
            return TResultDatatype::rdtDouble;
        case ValueForm::NullableReal:
            if (value) result.valueDouble = value->get<NullableDouble>().valueOr(0);
            return TResultDatatype::rdtDouble;
        case ValueForm::NullableCurrency:
            // A Nullable currency with no value is converted as a default-built rt::Currency.
            if (value) result.valueDouble = CurrencyAmount(value->get<NullableCurrency>().valueOr(rt::Currency{}));
            return TResultDatatype::rdtDouble;
        // AddProperty returns before it gets here with Skipped, so this case only falls through to
        // the rdtDouble below.
        case ValueForm::Skipped: break;
    }
    return TResultDatatype::rdtDouble;
}

// Each of these three helpers makes a new TResult and sets only one field, leaving the others at
// their initial values, so no two dictionary entries share a value.
TResultPtr Text(std::string text) {
    auto result = std::make_shared<TResult>();
    result->valueString = std::move(text);
    return result;
}
TResultPtr Number(double number) {
    auto result = std::make_shared<TResult>();
    result->valueDouble = number;
    return result;
}
TResultPtr Flag(bool flag) {
    auto result = std::make_shared<TResult>();
    result->valueBoolean = flag;
    return result;
}

// Reserves the exact length and then appends: prefix "Area." and name "Floor" give "Area.Floor",
// and an empty prefix returns the name unchanged.
std::string Joined(std::string_view prefix, std::string_view name) {
    std::string key;
    key.reserve(prefix.size() + name.size());
    key.append(prefix).append(name);
    return key;
}

// Area properties that are never offered, whatever their attributes say.
constexpr std::array<std::string_view, 7> kWithheldAreaProperties = {
    "AreaHashID", "Tags", "LastModifiedDate", "CompareID", "AreaStatus", "OverrideEnergyReduction",
    "ProposedPowerDensity"};

// A linear scan over the seven names in which the test is SameAsciiText, not ==.
bool IsWithheldAreaProperty(std::string_view name) {
    for (std::string_view withheld : kWithheldAreaProperties)
        if (SameAsciiText(name, withheld)) return true;
    return false;
}

// The first deciding attribute in declaration order: visible in the detail view offers the
// property, hidden on the device withholds it; without one the property is withheld.
bool IsOfferedAreaProperty(const rt::Property& property) {
    // The withheld list is checked before any attribute, so a listed name stays hidden even when
    // it is marked visible.
    if (IsWithheldAreaProperty(property.name())) return false;
    for (const auto& attribute : property.attributes()) {
        // A visible attribute whose Visible() is false does not decide anything and the scan goes
        // on: with [Visible(false), MobileHide] the property is withheld, and with
        // [Visible(false), Visible(true)] it is offered.
        if (const auto* visible = dynamic_cast<const VisibleInDetailViewAttribute*>(attribute.get())) {
            if (visible->Visible()) return true;
        } else if (dynamic_cast<const MobileHideAttribute*>(attribute.get())) {
            return false;
        }
    }
    // Reached when no attribute decided, including when the property has no attributes at all.
    return false;
}

// A stored identifier that holds no value gives an empty string.
std::string StoredClassIdentifier(const NullableString& stored) { return stored.valueOr(std::string()); }

}  // namespace

// The key is prefix + name, where `name` comes from the caller (the mapping's name, or the RTTI
// name for areas). With an instance the key takes that object's current value; without one it gets
// only the initial value and the data type.
void TProject::AddProperty(PropertyDictionary& dictionary, const rt::Property& property, std::string_view name,
                           TBOBaseObject* instance, std::string_view prefix) {
    const ValueForm form = FormOf(property.type());
    if (form == ValueForm::Skipped) return;
    auto result = std::make_shared<TResult>();
    TResultDatatype dataType;
    if (instance) {
        rt::Value value;
        // Reads the property from the part of `instance` that property.instanceOf picks, and the
        // value is then converted according to the form found above.
        property.get(property.instanceOf(*instance), value);
        dataType = ConvertValue(form, &value, *result);
    } else {
        dataType = ConvertValue(form, nullptr, *result);
    }
    AddKeyValue(dictionary, Joined(prefix, name), std::move(result), dataType);
}

// A null object adds nothing. The identifier is set before the mapping is checked, so it names
// this object even when its mapping turns out invalid and the object is passed over without a log
// line.
void TProject::AddObject(PropertyDictionary& dictionary, TBOBaseObject* object, std::string_view prefix) {
    if (object == nullptr) return;
    const TAreaItemClassMappingAccessor accessor(object);
    identifierForDuplicatesNotAllowedException = object->GetClassIdentifier();
    if (!accessor.IsValidMapping()) return;
    for (const auto& mapped : accessor.Mapping()->GetProperties()) {
        if (mapped->RTTIProperty()) AddProperty(dictionary, *mapped->RTTIProperty(), mapped->Name(), object, prefix);
    }
}

// Clears all the file data and the global script properties first, then rebuilds the dictionaries
// before setting the global properties again from the file; a file with no stored properties
// passes CreateFromString an empty string.
void TProject::ImportFromFile(TIBF_File& theFile, std::string_view comment) {
    EmptyFileData();
    ReplaceGlobalScriptProperties(nullptr);
    SetupCompleteData(theFile);
    TIBF_ClientInfo* clientInfo = theFile.GetClientInfo();
    TIBF_BuildingInfo* buildingInfo = theFile.GetBuildingInfo();
    TIBF_Program* program = theFile.Get_Program();
    clientCompanyName = clientInfo ? clientInfo->GetCompany() : std::string();
    buildingType = buildingInfo ? buildingInfo->GetBuildingType() : std::string();
    selectedProgramName = program ? program->GetTitle() : std::string();
    // this-> is needed because the `comment` parameter hides the member.
    this->comment = std::string(comment);
    ReplaceGlobalScriptProperties(
        GlobalProperties::CreateFromString(theFile.GetGlobalScriptProperties().valueOr(std::string())));
    if (program) ImportProgram(*program);
    // A freshly imported project counts as unchanged until something edits it.
    isChanged = false;
}

// Minimal and file data come first, then each area and its items. An area is keyed by its
// CompareID, so all areas without one share the default TGUID and the second of them raises
// EListError. Each item gets two dictionaries under the same ID: a plain one and one prefixed
// "Existing.".
void TProject::SetupCompleteData(TIBF_File& theFile) {
    SetupMinimalData(theFile);
    SetupFileData(theFile);
    TIBF_BuildingInfo* buildingInfo = theFile.GetBuildingInfo();
    TIBF_ClientInfo* clientInfo = theFile.GetClientInfo();
    const std::string fileBuildingType = buildingInfo ? buildingInfo->GetBuildingType() : std::string();
    const std::string zip = clientInfo ? clientInfo->GetZip() : std::string();
    for (TIBF_Area* area : theFile.GetAreas()) {
        auto areaDictionary = std::make_shared<PropertyDictionary>();
        SetupAreaData(*areaDictionary, *area);
        if (!areasData.TryAdd(area->GetCompareID().valueOr(TGUID{}), std::move(areaDictionary))) {
            throw EListError(kDuplicatesNotAllowed);
        }
        for (TIBF_AreaItem* item : area->GetAreaItems()) {
            auto itemDictionary = std::make_shared<PropertyDictionary>();
            // Empty prefix with isExisting false: the dictionary is cleared and gets the full set
            // of internal keys.
            SetupItemData(*itemDictionary, *item, fileBuildingType, zip, false, "");
            const TGUID key = item->GetID();
            if (!areaItemsData.TryAdd(key, std::move(itemDictionary))) throw EListError(kDuplicatesNotAllowed);
            auto existingDictionary = std::make_shared<PropertyDictionary>();
            // isExisting true: cleared as well, and filled only up to the MustBeChanged flag.
            SetupItemData(*existingDictionary, *item, fileBuildingType, zip, true, "Existing.");
            if (!existingAreaItemsData.TryAdd(key, std::move(existingDictionary))) {
                throw EListError(kDuplicatesNotAllowed);
            }
        }
    }
}

// Holds two file keys and, for each utility, a Name and a Usage keyed by fuel type: fuel type
// "Gas" gives "Utility.Gas.Name" and "Utility.Gas.Usage", and a missing usage becomes 0.
void TProject::SetupMinimalData(TIBF_File& theFile) {
    defaultFileData.Clear();
    TIBF_BuildingInfo* buildingInfo = theFile.GetBuildingInfo();
    TIBF_ClientInfo* clientInfo = theFile.GetClientInfo();
    AddKeyValue(defaultFileData, "File.BuildingType", Text(buildingInfo ? buildingInfo->GetBuildingType() : ""),
                TResultDatatype::rdtString);
    AddKeyValue(defaultFileData, "File.ZIP", Text(clientInfo ? clientInfo->GetZip() : ""), TResultDatatype::rdtString);
    for (TIBF_Utility* utility : theFile.GetUtilities()) {
        const std::string prefix = "Utility." + utility->GetFuelType() + ".";
        AddKeyValue(defaultFileData, prefix + "Name", Text(utility->GetName()), TResultDatatype::rdtString);
        AddKeyValue(defaultFileData, prefix + "Usage", Number(utility->GetUsage().valueOr(0)),
                    TResultDatatype::rdtDouble);
    }
}

// The ClassIdentifier keys are added after each AddObject call even when the object is null, in
// which case they hold empty text.
void TProject::SetupFileData(TIBF_File& theFile) {
    basicFileData.Clear();
    identifierForDuplicatesNotAllowedException = "File";
    AddObject(basicFileData, &theFile, "File.");
    TIBF_ClientInfo* clientInfo = theFile.GetClientInfo();
    AddObject(basicFileData, clientInfo, "File.ClientInfo.");
    AddKeyValue(basicFileData, "File.ClientInfo.ClassIdentifier",
                Text(clientInfo ? StoredClassIdentifier(clientInfo->GetStoredClassIdentifier()) : ""),
                TResultDatatype::rdtString);
    TIBF_BuildingInfo* buildingInfo = theFile.GetBuildingInfo();
    AddObject(basicFileData, buildingInfo, "File.BuildingInfo.");
    AddKeyValue(basicFileData, "File.BuildingInfo.ClassIdentifier",
                Text(buildingInfo ? StoredClassIdentifier(buildingInfo->GetStoredClassIdentifier()) : ""),
                TResultDatatype::rdtString);
    AddKeyValue(basicFileData, "File.SelectedFundingSources",
                Text(theFile.GetSelectedFundingSources().valueOr(std::string())), TResultDatatype::rdtString);
    for (TIBF_Utility* utility : theFile.GetUtilities()) {
        AddObject(basicFileData, utility, "File.Utility." + utility->GetFuelType() + ".");
    }
}

// Areas go through every RTTI property of their class instead of a class mapping, keep only what
// IsOfferedAreaProperty allows, and are keyed "Area." plus the property name.
void TProject::SetupAreaData(PropertyDictionary& dictionary, TIBF_Area& area) {
    dictionary.Clear();
    identifierForDuplicatesNotAllowedException = "Area";
    for (const rt::Property* property : area.rtClass().allProperties()) {
        if (IsOfferedAreaProperty(*property)) AddProperty(dictionary, *property, property->name(), &area, "Area.");
    }
}

// The dictionary is cleared only when the prefix is empty or isExisting is set; a non-empty prefix
// with isExisting false adds to what is already there.
void TProject::SetupItemData(PropertyDictionary& dictionary, TBOBaseObject& theAreaItem, std::string_view buildingType,
                             std::string_view zip, bool isExisting, std::string_view prefix) {
    if (prefix.empty() || isExisting) dictionary.Clear();
    const TAreaItemClassMappingAccessor accessor(&theAreaItem);
    identifierForDuplicatesNotAllowedException = theAreaItem.GetClassIdentifier();
    if (!accessor.IsValidMapping()) {
        Log("Expression Engine: invalid class mapping for " + identifierForDuplicatesNotAllowedException);
        return;
    }
    for (const auto& mapped : accessor.Mapping()->GetProperties()) {
        if (mapped->RTTIProperty()) {
            AddProperty(dictionary, *mapped->RTTIProperty(), mapped->Name(), &theAreaItem, prefix);
        }
    }
    auto* item = dynamic_cast<TIBF_AreaItem*>(&theAreaItem);
    if (item == nullptr) return;
    std::string mustBeChanged = Joined(prefix, "Internal.MustBeChanged");
    // The old entry is removed before the add, so this flag replaces any mapped property that has
    // the same key.
    dictionary.Remove(mustBeChanged);
    AddKeyValue(dictionary, std::move(mustBeChanged), Flag(item->GetMustBeChanged().valueOr(false)),
                TResultDatatype::rdtBoolean);
    // The existing copy stops here: it gets no expressions, identifiers, file keys or area ID.
    if (isExisting) return;
    const auto expressions = item->SExpressionsSlots();
    // Slots are numbered from 1 in the key, so slot 0 becomes "Internal.Sexpressions1".
    for (size_t i = 0; i < std::size(expressions); ++i) {
        // An empty text counts as no value.
        if (!expressions[i]->hasValue() || expressions[i]->value().empty()) continue;
        AddKeyValue(dictionary, Joined(prefix, "Internal.Sexpressions" + std::to_string(i + 1)),
                    Text(expressions[i]->value()), TResultDatatype::rdtString);
    }
    AddKeyValue(dictionary, Joined(prefix, "Internal.ClassIdentifier"), Text(item->GetStoredClassIdentifier()),
                TResultDatatype::rdtString);
    AddKeyValue(dictionary, Joined(prefix, "Internal.Name"), Text(item->GetName()), TResultDatatype::rdtString);
    AddKeyValue(dictionary, Joined(prefix, "File.BuildingType"), Text(std::string(buildingType)),
                TResultDatatype::rdtString);
    AddKeyValue(dictionary, Joined(prefix, "File.ZIP"), Text(std::string(zip)), TResultDatatype::rdtString);
    AddKeyValue(dictionary, Joined(prefix, "Existing.IsDefined"), Flag(true), TResultDatatype::rdtBoolean);
    // An item without an area gets no AreaID key at all; an area without a CompareID is written as
    // the default TGUID.
    if (TIBF_Area* area = item->GetArea()) {
        AddKeyValue(dictionary, Joined(prefix, "Internal.AreaID"),
                    Text(GUIDToString(area->GetCompareID().valueOr(TGUID{}))), TResultDatatype::rdtString);
    }
}

// Always starts from an empty dictionary and takes initial values only, because no instance is
// passed. It adds no MustBeChanged flag and no expressions, and the name is built as "New " plus
// the identifier, so "Lamp" gives "New Lamp".
void TProject::NewItemDataFromClassIdentifier(PropertyDictionary& dictionary, std::string_view classIdentifier,
                                              std::string_view prefix) {
    dictionary.Clear();
    const TAreaItemClassMappingAccessor accessor(classIdentifier);
    identifierForDuplicatesNotAllowedException = std::string(classIdentifier);
    if (!accessor.IsValidMapping()) {
        Log("Expression Engine: invalid class mapping for " + identifierForDuplicatesNotAllowedException);
        return;
    }
    for (const auto& mapped : accessor.Mapping()->GetProperties()) {
        if (mapped->RTTIProperty()) AddProperty(dictionary, *mapped->RTTIProperty(), mapped->Name(), nullptr, prefix);
    }
    AddKeyValue(dictionary, Joined(prefix, "Internal.ClassIdentifier"), Text(std::string(classIdentifier)),
                TResultDatatype::rdtString);
    AddKeyValue(dictionary, Joined(prefix, "Internal.Name"), Text("New " + std::string(classIdentifier)),
                TResultDatatype::rdtString);
}

}  // namespace dral
