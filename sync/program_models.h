// Wire models of funding programs: the program descriptor of a listing and the whole program
// with its permissions, value lists, measure library, funding sources, reports, class
// identifiers, signable documents, logos and scripts. Nested objects are owned and absent when
// the reply has none; arrays hold their elements by value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/expression_documents.h"
#include "model/json_writer.h"
#include "model/measure_documents.h"
#include "model/program_logos.h"
#include "model/value_list_models.h"

namespace dral {

// The program stage turns `id` into a GUID and throws when it is not one. It stores the program
// fetched for this descriptor under that GUID, pairing descriptors and programs by position.
class TQDEModel_ProgramDescriptor {
public:
    // The program's identifier.
    std::string id;
    std::string title;
    std::string description;

    // A visitor meets each member's JSON key together with its member pointer, in this order. The
    // string, not the field name, is the key.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &TQDEModel_ProgramDescriptor::id);
        visit("title", &TQDEModel_ProgramDescriptor::title);
        visit("description", &TQDEModel_ProgramDescriptor::description);
    }
};

// When a property of an area item is validated, and the expression that validates it.
class AreaItemPropertyValidator {
public:
    bool validateOnExisting = false;
    bool validateOnRecommended = false;
    // This is owned, and null means there is no expression. The unique_ptr removes the implicit
    // copy, so Clone exists to copy the Expression itself.
    std::unique_ptr<Expression> validator;

    // A new validator with both flags and a deep copy of the expression; nothing for nothing.
    static std::unique_ptr<AreaItemPropertyValidator> Clone(const AreaItemPropertyValidator* source);

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("validateOnExisting", &AreaItemPropertyValidator::validateOnExisting);
        visit("validateOnRecommended", &AreaItemPropertyValidator::validateOnRecommended);
        visit("validator", &AreaItemPropertyValidator::validator);
    }
};

// One property of an area item type, with an optional validator. The unique_ptr makes it
// move-only, so a copy needs AreaItemPropertyValidator::Clone.
class TQDEModel_ProgramAreaItemProperty {
public:
    std::string typeName;
    std::string propertyName;
    std::unique_ptr<AreaItemPropertyValidator> validator;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("typeName", &TQDEModel_ProgramAreaItemProperty::typeName);
        visit("propertyName", &TQDEModel_ProgramAreaItemProperty::propertyName);
        visit("validator", &TQDEModel_ProgramAreaItemProperty::validator);
    }
};

// The program stage stores this whole object as the JSON text of the module permissions column,
// and as "null" when it is absent.
class TQDEModel_ProgramPermissions {
public:
    std::vector<std::string> moduleNames;
    std::vector<std::string> areaItemTypes;
    // The elements are held by value although each is move-only; the vector moves them when it
    // grows.
    std::vector<TQDEModel_ProgramAreaItemProperty> areaItemProperties;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("moduleNames", &TQDEModel_ProgramPermissions::moduleNames);
        visit("areaItemTypes", &TQDEModel_ProgramPermissions::areaItemTypes);
        visit("areaItemProperties", &TQDEModel_ProgramPermissions::areaItemProperties);
    }
};

// Note the kinds: the material tax percentage is a text, the installation one a number.
class TQDEModel_FundingSourceCost {
public:
    std::string id;
    std::string catalogItemID;
    std::string productCode;
    // Prices and quantities start at 0 and the flag at false until a reader sets them.
    double materialPrice = 0;
    std::string materialTaxPercentage;
    double installationPrice = 0;
    double installationTaxPercentage = 0;
    std::string measureCode;
    std::string measureTypeCode;
    std::string subProgramCode;
    std::string measureReportGroup;
    double measureMaxPrice = 0;
    double measureMaxCost = 0;
    std::string measureMaxCostUnit;
    double measureMaxCostUnitQty = 0;
    bool measurePriority = false;
    // Its key keeps the capital B. Keys here and in TQDEModel_Program mix camel and Pascal case,
    // and each visited string must match the reply's spelling.
    std::string BudgetTypeID;
    std::string measureClassification;
    std::string measureReimbursementCode;
    std::string measureUtilityRebate;
    std::string measurePreCondition;
    std::string measurePostCondition;
    std::string measureDeemedSavingsValue;
    std::string measureDeemedSavingsUnits;
    // These optional expressions are owned. They make a cost item move-only, and with it every
    // funding source that holds cost items.
    std::unique_ptr<Expression> incentive;
    std::unique_ptr<Expression> applicability;

    // Lists all 26 fields in declaration order. A field left out of this list is seen by no
    // visitor.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        using C = TQDEModel_FundingSourceCost;
        visit("id", &C::id);
        visit("catalogItemID", &C::catalogItemID);
        visit("productCode", &C::productCode);
        visit("materialPrice", &C::materialPrice);
        visit("materialTaxPercentage", &C::materialTaxPercentage);
        visit("installationPrice", &C::installationPrice);
        visit("installationTaxPercentage", &C::installationTaxPercentage);
        visit("measureCode", &C::measureCode);
        visit("measureTypeCode", &C::measureTypeCode);
        visit("subProgramCode", &C::subProgramCode);
        visit("measureReportGroup", &C::measureReportGroup);
        visit("measureMaxPrice", &C::measureMaxPrice);
        visit("measureMaxCost", &C::measureMaxCost);
        visit("measureMaxCostUnit", &C::measureMaxCostUnit);
        visit("measureMaxCostUnitQty", &C::measureMaxCostUnitQty);
        visit("measurePriority", &C::measurePriority);
        visit("BudgetTypeID", &C::BudgetTypeID);
        visit("measureClassification", &C::measureClassification);
        visit("measureReimbursementCode", &C::measureReimbursementCode);
        visit("measureUtilityRebate", &C::measureUtilityRebate);
        visit("measurePreCondition", &C::measurePreCondition);
        visit("measurePostCondition", &C::measurePostCondition);
        visit("measureDeemedSavingsValue", &C::measureDeemedSavingsValue);
        visit("measureDeemedSavingsUnits", &C::measureDeemedSavingsUnits);
        visit("incentive", &C::incentive);
        visit("applicability", &C::applicability);
    }
};

// A funding source with its cost items. The program stage stores the enclosing
// TQDEModel_TFundingSources as one JSON text, or "null" when it is absent.
class TQDEModel_FundingSource {
public:
    std::string id;
    std::string name;
    std::vector<TQDEModel_FundingSourceCost> costItems;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &TQDEModel_FundingSource::id);
        visit("name", &TQDEModel_FundingSource::name);
        visit("costItems", &TQDEModel_FundingSource::costItems);
    }
};

class TQDEModel_TFundingSources {
public:
    // This is the only member, so the stored funding sources text is an object with the list under
    // "fundingSources", not a bare array.
    std::vector<TQDEModel_FundingSource> fundingSources;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("fundingSources", &TQDEModel_TFundingSources::fundingSources);
    }
};

// A report's id, title and content, all text. The reports reach the program's reports column as
// one JSON document.
class TQDEModel_ProgramReport {
public:
    std::string id;
    std::string title;
    std::string content;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &TQDEModel_ProgramReport::id);
        visit("title", &TQDEModel_ProgramReport::title);
        visit("content", &TQDEModel_ProgramReport::content);
    }
};

class TQDEModel_ProgramReports {
public:
    std::vector<TQDEModel_ProgramReport> reports;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("reports", &TQDEModel_ProgramReports::reports);
    }
};

// A bare list of class identifier strings, stored as the JSON text of the program's class
// identifiers column.
class TQDEModel_ClassIdentifiers {
public:
    std::vector<std::string> items;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("items", &TQDEModel_ClassIdentifiers::items);
    }
};

class TQDEModel_SignableDocument {
public:
    std::string id;
    std::string title;
    std::string docType;
    std::string content;
    bool isRequired = false;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &TQDEModel_SignableDocument::id);
        visit("title", &TQDEModel_SignableDocument::title);
        visit("docType", &TQDEModel_SignableDocument::docType);
        visit("content", &TQDEModel_SignableDocument::content);
        visit("isRequired", &TQDEModel_SignableDocument::isRequired);
    }
};

class TQDEModel_SignableDocuments {
public:
    // Signable documents arrive wrapped in an object under "documents", as reports are under
    // "reports".
    std::vector<TQDEModel_SignableDocument> documents;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("documents", &TQDEModel_SignableDocuments::documents);
    }
};

// The whole program as downloaded. The program stage copies its members into a stored entity:
// nested documents as their JSON text ("null" when absent), and scalars through the Nullable
// wrappers.
class TQDEModel_Program {
public:
    std::string title;
    std::string description;
    std::unique_ptr<TQDEModel_ProgramPermissions> permissions;
    // Value lists and their manual-entry overrides are separate documents, and each is stored as
    // its own JSON text.
    std::unique_ptr<TQDEModel_ValueListValues> valueListValues;
    std::unique_ptr<TQDEModel_ValueListOverrideManualEntries> valueListOverrideManualEntries;
    // The measure library.
    std::unique_ptr<TMeasures> measures;
    bool isMultiFamily = false;
    std::unique_ptr<TQDEModel_TFundingSources> fundingSources;
    std::unique_ptr<TQDEModel_ProgramReports> reports;
    std::unique_ptr<TQDEModel_ClassIdentifiers> classIdentifiers;
    std::unique_ptr<TQDEModel_SignableDocuments> signableDocuments;
    bool useFundingSourceFilteringForExistingItems = false;
    bool UsesRecommendations = false;
    // Each class ID has five numbered expression slots, and each slot is its own member and
    // column. A sixth slot would need a field, a visit and a setter call in the program stage.
    std::string BuildingInfoClassIDForNewFiles;
    std::string SExpressionsBuildingInfoForNewFiles1;
    std::string SExpressionsBuildingInfoForNewFiles2;
    std::string SExpressionsBuildingInfoForNewFiles3;
    std::string SExpressionsBuildingInfoForNewFiles4;
    std::string SExpressionsBuildingInfoForNewFiles5;
    std::string ClientInfoClassIDForNewFiles;
    std::string SExpressionsClientInfoForNewFiles1;
    std::string SExpressionsClientInfoForNewFiles2;
    std::string SExpressionsClientInfoForNewFiles3;
    std::string SExpressionsClientInfoForNewFiles4;
    std::string SExpressionsClientInfoForNewFiles5;
    std::string FilterColumn;
    // Each tax has both a fixed rate and an expression. The program stage stores all four side by
    // side, and this model does not choose between them.
    double TaxInstallation = 0;
    double TaxMaterial = 0;
    std::string TaxInstallationExpression;
    std::string TaxMaterialExpression;
    std::string BuildingInfoFlags;
    std::string ProgramLookupTables;
    bool IsHideOperatingScheduleFunctionality = false;
    // The logo and script documents follow the rule of the nested documents above: they are owned
    // and null when the reply lacks them.
    std::unique_ptr<JSONProgramLogos> Logos;
    std::unique_ptr<JSONAuditScripts> AuditScriptItems;
    std::unique_ptr<JSONProgramExpressions> ClientInfoScripts;
    std::unique_ptr<JSONProgramExpressions> BuildingInfoScripts;
    std::unique_ptr<JSONProgramExpressions> AreaItemScripts;

    // Visits all 38 members in declaration order; a member added above but not here is seen by no
    // visitor.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        using C = TQDEModel_Program;
        visit("title", &C::title);
        visit("description", &C::description);
        visit("permissions", &C::permissions);
        visit("valueListValues", &C::valueListValues);
        visit("valueListOverrideManualEntries", &C::valueListOverrideManualEntries);
        visit("measures", &C::measures);
        visit("isMultiFamily", &C::isMultiFamily);
        visit("fundingSources", &C::fundingSources);
        visit("reports", &C::reports);
        visit("classIdentifiers", &C::classIdentifiers);
        visit("signableDocuments", &C::signableDocuments);
        visit("useFundingSourceFilteringForExistingItems", &C::useFundingSourceFilteringForExistingItems);
        visit("UsesRecommendations", &C::UsesRecommendations);
        visit("BuildingInfoClassIDForNewFiles", &C::BuildingInfoClassIDForNewFiles);
        visit("SExpressionsBuildingInfoForNewFiles1", &C::SExpressionsBuildingInfoForNewFiles1);
        visit("SExpressionsBuildingInfoForNewFiles2", &C::SExpressionsBuildingInfoForNewFiles2);
        visit("SExpressionsBuildingInfoForNewFiles3", &C::SExpressionsBuildingInfoForNewFiles3);
        visit("SExpressionsBuildingInfoForNewFiles4", &C::SExpressionsBuildingInfoForNewFiles4);
        visit("SExpressionsBuildingInfoForNewFiles5", &C::SExpressionsBuildingInfoForNewFiles5);
        visit("ClientInfoClassIDForNewFiles", &C::ClientInfoClassIDForNewFiles);
        visit("SExpressionsClientInfoForNewFiles1", &C::SExpressionsClientInfoForNewFiles1);
        visit("SExpressionsClientInfoForNewFiles2", &C::SExpressionsClientInfoForNewFiles2);
        visit("SExpressionsClientInfoForNewFiles3", &C::SExpressionsClientInfoForNewFiles3);
        visit("SExpressionsClientInfoForNewFiles4", &C::SExpressionsClientInfoForNewFiles4);
        visit("SExpressionsClientInfoForNewFiles5", &C::SExpressionsClientInfoForNewFiles5);
        visit("FilterColumn", &C::FilterColumn);
        visit("TaxInstallation", &C::TaxInstallation);
        visit("TaxMaterial", &C::TaxMaterial);
        visit("TaxInstallationExpression", &C::TaxInstallationExpression);
        visit("TaxMaterialExpression", &C::TaxMaterialExpression);
        visit("BuildingInfoFlags", &C::BuildingInfoFlags);
        visit("ProgramLookupTables", &C::ProgramLookupTables);
        visit("IsHideOperatingScheduleFunctionality", &C::IsHideOperatingScheduleFunctionality);
        visit("Logos", &C::Logos);
        visit("AuditScriptItems", &C::AuditScriptItems);
        visit("ClientInfoScripts", &C::ClientInfoScripts);
        visit("BuildingInfoScripts", &C::BuildingInfoScripts);
        visit("AreaItemScripts", &C::AreaItemScripts);
    }
};

}  // namespace dral
