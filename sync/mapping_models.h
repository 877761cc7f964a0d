// Wire models of the definitions: value-list types, the class mappings of area-item types
// grouped by mapping module (with their properties), and value-list items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"
#include "platform/rt/well_known.h"
#include "sync/optional_values.h"

namespace dral {

// Each JsonMembers in these models pairs a wire key with a member pointer; the JSON carries the
// key text, not the member name, so changing a key alters the format.
class TQDEModel_ValueListMapping {
public:
    std::string ClassIdentifier;
    std::string ColumnName;
    std::string DataType;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("ClassIdentifier", &TQDEModel_ValueListMapping::ClassIdentifier);
        visit("ColumnName", &TQDEModel_ValueListMapping::ColumnName);
        visit("DataType", &TQDEModel_ValueListMapping::DataType);
    }
};

// One property of a class mapping, read as part of its mapping's Properties array.
class TQDEModel_MappingProperty {
public:
    std::string Name;
    std::string ColumnName;
    std::string DataType;
    std::string DisplayGroup;
    std::string ValueListClassType;
    // Both flags start false, and a fresh model writes that value until one is set.
    bool AllowManualVLEntries = false;
    bool IsReadOnly = false;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("Name", &TQDEModel_MappingProperty::Name);
        visit("ColumnName", &TQDEModel_MappingProperty::ColumnName);
        visit("DataType", &TQDEModel_MappingProperty::DataType);
        visit("DisplayGroup", &TQDEModel_MappingProperty::DisplayGroup);
        visit("ValueListClassType", &TQDEModel_MappingProperty::ValueListClassType);
        visit("AllowManualVLEntries", &TQDEModel_MappingProperty::AllowManualVLEntries);
        visit("IsReadOnly", &TQDEModel_MappingProperty::IsReadOnly);
    }
};

class TQDEModel_AreaItemClassMapping {
public:
    std::string TargetType;
    std::string ClassIdentifier;
    // DisplayGroups is a single text here, while each property carries its own DisplayGroup.
    std::string DisplayGroups;
    bool IsControl = false;
    // Nested models: reading a mapping reads its whole Properties array through the member list of
    // TQDEModel_MappingProperty.
    std::vector<TQDEModel_MappingProperty> Properties;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("TargetType", &TQDEModel_AreaItemClassMapping::TargetType);
        visit("ClassIdentifier", &TQDEModel_AreaItemClassMapping::ClassIdentifier);
        visit("DisplayGroups", &TQDEModel_AreaItemClassMapping::DisplayGroups);
        visit("IsControl", &TQDEModel_AreaItemClassMapping::IsControl);
        visit("Properties", &TQDEModel_AreaItemClassMapping::Properties);
    }
};

// Groups class mappings under one MappingModule text; the ClassMappings of a module nest their
// properties one level further down.
class TQDEModel_AreaItemClassMappingModule {
public:
    std::string MappingModule;
    std::vector<TQDEModel_AreaItemClassMapping> ClassMappings;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("MappingModule", &TQDEModel_AreaItemClassMappingModule::MappingModule);
        visit("ClassMappings", &TQDEModel_AreaItemClassMappingModule::ClassMappings);
    }
};

class TQDEModel_ValueListItem {
public:
    std::string ClassIdentifier;
    // The keys "organizationID" and "id" are matched as written, so capitalising them like their
    // neighbours would change the format.
    std::string organizationID;
    std::string id;
    std::string StringValue;
    // Each optional: written as the number or null.
    rt::Nullable<double> FloatValue;
    // A 32-bit integer: under the reader's rule, a fraction or an out-of-range number here raises
    // EJsonDocumentError.
    rt::Nullable<int32_t> IntegerValue;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("ClassIdentifier", &TQDEModel_ValueListItem::ClassIdentifier);
        visit("organizationID", &TQDEModel_ValueListItem::organizationID);
        visit("id", &TQDEModel_ValueListItem::id);
        visit("StringValue", &TQDEModel_ValueListItem::StringValue);
        // These two go through the rt::Nullable overloads, so null and absence each have their own
        // meaning on read.
        visit("FloatValue", &TQDEModel_ValueListItem::FloatValue);
        visit("IntegerValue", &TQDEModel_ValueListItem::IntegerValue);
    }
};

}  // namespace dral
