// The measure library of a program (`TMeasures`) and the parts of a measure: transformations with
// their filters and actions, area and control targets, incentives and automatic item
// replacements. Every object owns what it holds; nested objects are null when absent. Each class
// lists its members with their keys once (json_members.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/expression_documents.h"
#include "model/json_writer.h"

namespace dral {

// Both flags start false, so a default-built object writes false for each of them.
class MeasureAreaItemClassHandling {
public:
    bool allowAreaItems = false;
    bool allowControls = false;

    // The visitor is called once per member with its key and a pointer to the member, and the
    // order of the calls is the order in which the writer emits the members.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("allowAreaItems", &MeasureAreaItemClassHandling::allowAreaItems);
        visit("allowControls", &MeasureAreaItemClassHandling::allowControls);
    }
};

class MeasureScopeHandling {
public:
    bool allowExistingItems = false;
    bool allowItemsFromMultipleMeasures = false;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("allowExistingItems", &MeasureScopeHandling::allowExistingItems);
        visit("allowItemsFromMultipleMeasures", &MeasureScopeHandling::allowItemsFromMultipleMeasures);
    }
};

class FilterPropertyItemRange {
public:
    std::string from;
    std::string _to;  // key "to"

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("from", &FilterPropertyItemRange::from);
        // The key is the string given here, not the field's name, so renaming the field leaves the
        // document unchanged.
        visit("to", &FilterPropertyItemRange::_to);
    }
};

class FilterPropertyItem {
public:
    std::string matchOperator;
    bool invert = false;
    std::string name;
    std::string _type;  // key "type"
    std::vector<std::string> regexes;
    std::vector<FilterPropertyItemRange> ranges;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("matchOperator", &FilterPropertyItem::matchOperator);
        visit("invert", &FilterPropertyItem::invert);
        visit("name", &FilterPropertyItem::name);
        // The key is "type" although the field is `_type`.
        visit("type", &FilterPropertyItem::_type);
        visit("regexes", &FilterPropertyItem::regexes);
        visit("ranges", &FilterPropertyItem::ranges);
    }
};

class FilterPropertiesV1 {
public:
    std::string combineOperator;
    std::vector<FilterPropertyItem> items;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("combineOperator", &FilterPropertiesV1::combineOperator);
        visit("items", &FilterPropertiesV1::items);
    }
};

// Which area items a transformation or control target applies to.
class Filter {
public:
    std::string classIdentifier;  // key "areaItemType"
    std::string filterMode;
    std::string filterHash;
    std::string transformationID;
    // Holding a unique_ptr makes Filter movable but not copyable, and the same holds for every
    // class below that contains one, directly or through a vector.
    std::unique_ptr<FilterPropertiesV1> propertiesV1;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        // The key "areaItemType" differs from the field name `classIdentifier`; documents use the
        // key.
        visit("areaItemType", &Filter::classIdentifier);
        visit("filterMode", &Filter::filterMode);
        visit("filterHash", &Filter::filterHash);
        visit("transformationID", &Filter::transformationID);
        visit("propertiesV1", &Filter::propertiesV1);
    }
};

class ControlTarget {
public:
    // Numbers default to 0 and strings to empty, so an object that is not filled in still has a
    // definite value for every member.
    double controlSavingsPercentage = 0;
    std::string areaCompareID;
    std::unique_ptr<Filter> filter;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("controlSavingsPercentage", &ControlTarget::controlSavingsPercentage);
        visit("areaCompareID", &ControlTarget::areaCompareID);
        visit("filter", &ControlTarget::filter);
    }
};

// An area a transformation applies to; `areaCompareID` matches the area's CompareID.
class AreaTarget {
public:
    std::string areaCompareID;
    int32_t count = 0;
    bool usedInProposal = false;
    std::vector<ControlTarget> controlTargets;
    int32_t availableIndicator = 0;
    // The installation time is held as plain text here, not as a JsonDateTime.
    std::string installationDateTime;
    bool isOperatingScheduleChanged = false;
    double newOperatingSchedule = 0;
    double newOperatingScheduleInPeak = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("areaCompareID", &AreaTarget::areaCompareID);
        visit("count", &AreaTarget::count);
        visit("usedInProposal", &AreaTarget::usedInProposal);
        // Each target owns its list of control targets, and each of those may own a filter.
        visit("controlTargets", &AreaTarget::controlTargets);
        visit("availableIndicator", &AreaTarget::availableIndicator);
        visit("installationDateTime", &AreaTarget::installationDateTime);
        visit("isOperatingScheduleChanged", &AreaTarget::isOperatingScheduleChanged);
        visit("newOperatingSchedule", &AreaTarget::newOperatingSchedule);
        visit("newOperatingScheduleInPeak", &AreaTarget::newOperatingScheduleInPeak);
    }
};

class TransformationActionV1 {
public:
    std::string jsonObject;
    bool isControl = false;
    bool isNetworkControl = false;
    std::string networkControlLocation;
    int32_t networkControlCount = 0;
    double unitInstallationCost = 0;
    double unitItemCost = 0;
    double unitInstallationPrice = 0;
    double unitItemPrice = 0;
    double unitMaintenanceItemCost = 0;
    double unitMaintenanceLaborCost = 0;
    double unitMaintenanceOtherCost = 0;
    double unitMaterialTax = 0;
    double unitInstallationTax = 0;
    // `incentive` holds an Expression from expression_documents.h through a pointer, which stays
    // null when the action has none.
    std::unique_ptr<Expression> incentive;
    std::string selectedFundingSourceName;
    double estimatedUnitLifetimeYears = 0;
    std::string note;
    std::vector<AreaTarget> targets;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("jsonObject", &TransformationActionV1::jsonObject);
        visit("isControl", &TransformationActionV1::isControl);
        visit("isNetworkControl", &TransformationActionV1::isNetworkControl);
        visit("networkControlLocation", &TransformationActionV1::networkControlLocation);
        visit("networkControlCount", &TransformationActionV1::networkControlCount);
        visit("unitInstallationCost", &TransformationActionV1::unitInstallationCost);
        visit("unitItemCost", &TransformationActionV1::unitItemCost);
        visit("unitInstallationPrice", &TransformationActionV1::unitInstallationPrice);
        visit("unitItemPrice", &TransformationActionV1::unitItemPrice);
        visit("unitMaintenanceItemCost", &TransformationActionV1::unitMaintenanceItemCost);
        visit("unitMaintenanceLaborCost", &TransformationActionV1::unitMaintenanceLaborCost);
        visit("unitMaintenanceOtherCost", &TransformationActionV1::unitMaintenanceOtherCost);
        visit("unitMaterialTax", &TransformationActionV1::unitMaterialTax);
        visit("unitInstallationTax", &TransformationActionV1::unitInstallationTax);
        visit("incentive", &TransformationActionV1::incentive);
        visit("selectedFundingSourceName", &TransformationActionV1::selectedFundingSourceName);
        visit("estimatedUnitLifetimeYears", &TransformationActionV1::estimatedUnitLifetimeYears);
        visit("note", &TransformationActionV1::note);
        visit("targets", &TransformationActionV1::targets);
    }
};

class TransformationV1 {
public:
    std::string id;
    std::string operation;
    // A transformation owns both its filter and its action, and either may be null.
    std::unique_ptr<Filter> filter;
    std::unique_ptr<TransformationActionV1> actionV1;
    double optionalDeinstallationCost = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &TransformationV1::id);
        visit("operation", &TransformationV1::operation);
        visit("filter", &TransformationV1::filter);
        visit("actionV1", &TransformationV1::actionV1);
        visit("optionalDeinstallationCost", &TransformationV1::optionalDeinstallationCost);
    }
};

// ManualIncentive and CalculatedIncentive share the keys id, title, comment and lockKeyAspects.
// This one holds a fixed `amount` where the other holds `amountExpression`.
class ManualIncentive {
public:
    std::string id;
    std::string title;
    std::string comment;
    double amount = 0;
    bool lockKeyAspects = false;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &ManualIncentive::id);
        visit("title", &ManualIncentive::title);
        visit("comment", &ManualIncentive::comment);
        visit("amount", &ManualIncentive::amount);
        visit("lockKeyAspects", &ManualIncentive::lockKeyAspects);
    }
};

class CalculatedIncentive {
public:
    std::string id;
    std::string title;
    std::string comment;
    std::unique_ptr<Expression> amountExpression;
    bool lockKeyAspects = false;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &CalculatedIncentive::id);
        visit("title", &CalculatedIncentive::title);
        visit("comment", &CalculatedIncentive::comment);
        visit("amountExpression", &CalculatedIncentive::amountExpression);
        visit("lockKeyAspects", &CalculatedIncentive::lockKeyAspects);
    }
};

class AutomaticAreaItemAccessory {
public:
    std::string id;
    int32_t count = 0;
    std::string jsonObject;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &AutomaticAreaItemAccessory::id);
        visit("count", &AutomaticAreaItemAccessory::count);
        visit("jsonObject", &AutomaticAreaItemAccessory::jsonObject);
    }
};

class AutomaticAreaItemReplacement {
public:
    std::string id;
    // Like the other Expression members, the condition tree is owned and may be null.
    std::unique_ptr<Expression> choiceConditionParseTree;
    std::string jsonObject;
    // The accessories are held by value in the order they appear.
    std::vector<AutomaticAreaItemAccessory> accessories;
    double unitInstallationCost = 0;
    double unitItemCost = 0;
    std::unique_ptr<Expression> incentive;
    double estimatedUnitLifetimeYears = 0;
    int32_t arrayIndex = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &AutomaticAreaItemReplacement::id);
        visit("choiceConditionParseTree", &AutomaticAreaItemReplacement::choiceConditionParseTree);
        visit("jsonObject", &AutomaticAreaItemReplacement::jsonObject);
        visit("accessories", &AutomaticAreaItemReplacement::accessories);
        visit("unitInstallationCost", &AutomaticAreaItemReplacement::unitInstallationCost);
        visit("unitItemCost", &AutomaticAreaItemReplacement::unitItemCost);
        visit("incentive", &AutomaticAreaItemReplacement::incentive);
        visit("estimatedUnitLifetimeYears", &AutomaticAreaItemReplacement::estimatedUnitLifetimeYears);
        // The one member without an explicit key: its member name, "FArrayIndex", without the "F"
        // and lower-cased.
        visit("arrayIndex", &AutomaticAreaItemReplacement::arrayIndex);
    }
};

// Both the condition texts and their Expression trees are kept as separate members with separate
// keys.
class Measure {
public:
    std::string id;
    std::string templateMeasureID;
    std::string collectorMeasureID;
    std::string programID;
    std::string title;
    std::string description;
    std::string preCondition;
    std::string postCondition;
    std::string uniqueMeasureCode;
    std::string userRemark;
    std::string measureType;
    // These trees are held through unique_ptr, while `preConditionDataRequirements` holds its
    // expressions by value in a vector.
    std::unique_ptr<Expression> preConditionParseTree;
    std::unique_ptr<Expression> postConditionParseTree;
    std::string preConditionScope;
    std::string postConditionScope;
    std::unique_ptr<MeasureAreaItemClassHandling> areaItemClassHandling;
    std::unique_ptr<MeasureScopeHandling> scopeHandling;
    std::string controlPlacement;
    bool isSingleAreaMeasure = false;
    std::string singleAreaID;
    bool lockMeasureKeyAspects = false;
    std::vector<std::string> scopeMeasureIDs;  // key "scopeMeasureID"
    std::vector<TransformationV1> transformations;
    std::vector<ManualIncentive> manualIncentives;
    std::vector<CalculatedIncentive> calculatedIncentives;
    double lifeTimeInYears = 0;
    std::vector<AutomaticAreaItemReplacement> automaticAreaItems;
    std::string usage;
    std::vector<Expression> preConditionDataRequirements;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &Measure::id);
        visit("templateMeasureID", &Measure::templateMeasureID);
        visit("collectorMeasureID", &Measure::collectorMeasureID);
        visit("programID", &Measure::programID);
        visit("title", &Measure::title);
        visit("description", &Measure::description);
        visit("preCondition", &Measure::preCondition);
        visit("postCondition", &Measure::postCondition);
        visit("uniqueMeasureCode", &Measure::uniqueMeasureCode);
        visit("userRemark", &Measure::userRemark);
        visit("measureType", &Measure::measureType);
        visit("preConditionParseTree", &Measure::preConditionParseTree);
        visit("postConditionParseTree", &Measure::postConditionParseTree);
        visit("preConditionScope", &Measure::preConditionScope);
        visit("postConditionScope", &Measure::postConditionScope);
        visit("areaItemClassHandling", &Measure::areaItemClassHandling);
        visit("scopeHandling", &Measure::scopeHandling);
        visit("controlPlacement", &Measure::controlPlacement);
        visit("isSingleAreaMeasure", &Measure::isSingleAreaMeasure);
        visit("singleAreaID", &Measure::singleAreaID);
        visit("lockMeasureKeyAspects", &Measure::lockMeasureKeyAspects);
        // The key is singular even though the field holds a list.
        visit("scopeMeasureID", &Measure::scopeMeasureIDs);
        visit("transformations", &Measure::transformations);
        visit("manualIncentives", &Measure::manualIncentives);
        visit("calculatedIncentives", &Measure::calculatedIncentives);
        visit("lifeTimeInYears", &Measure::lifeTimeInYears);
        visit("automaticAreaItems", &Measure::automaticAreaItems);
        visit("usage", &Measure::usage);
        visit("preConditionDataRequirements", &Measure::preConditionDataRequirements);
    }
};

// The measure library of a program.
class TMeasures {
public:
    // The measures are kept by value, and their order in the vector is the order of the array.
    std::vector<Measure> items;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("items", &TMeasures::items);
    }
};

}  // namespace dral
