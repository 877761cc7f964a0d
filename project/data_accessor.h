// `TDataAccessor`: the host object scripts reach as DRAL. It reads and writes the owner
// project's property dictionaries, answers misses with Null or False instead of raising (only a
// failing regular expression and an area without a name end the script), and writes every
// action as one or more lines through the project's OnLog event. The operations
// live in one file per group (data_accessor_*.cpp); RegisterDataAccessorClasses describes the
// class for the script binding.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "model/pdf_annotation.h"
#include "platform/rt/object.h"
#include "platform/rt/type_of.h"
#include "platform/ustring.h"
#include "project/data_accessor_bulk_result.h"
#include "project/result.h"

namespace dral {

class TProject;
class GlobalProperty;
class PropertySearchOrder;

class TDataAccessor : public rt::Object {
    DRAL_RT_CLASS(TDataAccessor)

public:
    TDataAccessor() = default;
    TDataAccessor(const TDataAccessor&) = delete;
    TDataAccessor& operator=(const TDataAccessor&) = delete;

    // The project every operation works on; set by TProject::SetAccessorOwner, not owned. Without
    // an owner the operations find nothing and log nothing.
    TProject* owner = nullptr;
    // Objects handed to scripts stay valid until the host object itself goes, over any number of
    // runs.
    std::vector<std::unique_ptr<TJSONPDFAnnotation>> annotationObjectsForDestroying;
    std::vector<std::unique_ptr<TDataAccessorBulkResult>> DataAccessorBulkResultObjectsForDestroying;

    // --- property access (data_accessor_properties.cpp) ---
    ScriptValue GetProperty(const std::string& name);
    void SetProperty(const std::string& name, const ScriptValue& value);
    void SetDefaultOperatingSchedule(const std::string& opName, double value, double valueInPeak, bool setValue,
                                     bool setValueInPeak);
    void SetVisibility(const std::string& mappedPropertyName, bool visible);
    // Always True: the workbench keeps no visibility.
    bool GetVisibility(const std::string& mappedPropertyName);
    // True when the property exists (the workbench keeps no colours either).
    bool SetBackgroundColor(const std::string& propertyName, std::int32_t color);
    bool OverrideValueListItems(const std::string& propertyName, const ScriptValue& items);

    // --- logging (data_accessor_log.cpp) ---
    // Null, Empty, an array (two levels unfolded, one line per element) or any other value as
    // one line of text. A scalar that cannot be written as text is logged with the error's
    // message; an array element that cannot raises into the script.
    void LogString(const ScriptValue& value);
    void LogTDataAccessorBulkResult(TDataAccessorBulkResult* value);

    // --- lookup tables (data_accessor_lookup.cpp): the value text, or Null ---
    ScriptValue TableLookup(const std::string& table, const std::string& key);
    // The keys are composed as "primaryKey##secondaryKey".
    ScriptValue TableLookupDual(const std::string& table, const std::string& primaryKey,
                                const std::string& secondaryKey);

    // --- global script properties (data_accessor_global_properties.cpp) ---
    void GlobalPropertySet(const std::string& name, const ScriptValue& value);
    std::string GlobalPropertyGetAsString(const std::string& name);
    double GlobalPropertyGetAsNumber(const std::string& name);
    bool GlobalPropertyGetAsBoolean(const std::string& name);
    bool GlobalPropertyExists(const std::string& name);
    // True when an entry was removed.
    bool GlobalPropertyDelete(const std::string& name);
    // True when the project held a set (it always does).
    bool GlobalPropertyDeleteAll();
    void GlobalPropertiesDump();

    // --- bulk rules (data_accessor_bulk_rules.cpp) ---
    void BulkValidation(const ScriptValue& data);
    void BulkDralMessage(const ScriptValue& data, const std::string& messagePropertyName);

    // --- searches over the project's items and areas (data_accessor_search.cpp) ---
    // The typed values of `propertyName` of every item of the class (when the flag is set).
    ScriptValue SearchGlobal(const std::string& classIdentifier, const std::string& propertyName,
                             bool searchInExistingItems);
    // The braced upper-case identifiers of the class's items.
    ScriptValue SearchGlobalExistingItemIDS(const std::string& classIdentifier);
    // The typed value of one item's property, or Empty.
    ScriptValue GetPropertyGlobal(const std::string& classIdentifier, const std::string& id,
                                  const std::string& propertyName);
    // The areas' names in the project's order; an area without a name raises into the script.
    ScriptValue GetAreaNames();

    // --- device operations, documents and fixed test data (data_accessor_device.cpp) ---
    ScriptValue SearchGlobalRecommendedItemIDS(const std::string& classIdentifier);
    ScriptValue GetPropertyGlobalRecommended(const std::string& measureID, const std::string& transformationID,
                                             const std::string& propertyName);
    // A new result of three sample rows, kept until the host object goes.
    TDataAccessorBulkResult* RetrieveGlobalPropertiesRecommendedAndExistingBulk(const std::string& classIdentifier,
                                                                                const ScriptValue& arrayOfPropertyNames,
                                                                                bool useProposalMeasures,
                                                                                const std::string& proposalID);
    ScriptValue GetProposalIDs();
    ScriptValue GetDocumentNames();
    ScriptValue GetReportNames();
    // The workbench keeps no signatures: always False.
    bool IsDocumentSigned(const std::string& documentName);
    // The open family only logs the call; each answers True.
    bool OpenDocuments();
    bool OpenReports();
    bool OpenReport(const std::string& reportName);
    bool OpenDocument(const std::string& documentName);
    bool OpenArea(const std::string& areaName);
    bool OpenAreaItemExisting(const std::string& areaName, const std::string& areaItemName);
    bool OpenAreaItemExistingByID(const std::string& id);
    // Sets the project's FAuditScriptOpenInfo; True.
    bool OpenInfo();
    void SetAuditStepDetailText(const std::string& text);
    // Keep the audit step's HTML in the project's FAuditScriptHTML for the run commands.
    void SetAuditStepHTMLText(const std::string& text);
    void SetAuditStepHTMLTextArray(const ScriptValue& data);
    bool OpenClientInfo();
    bool OpenBuildingInfo();
    bool OpenDrawings();
    bool IsPDFDocumentProcessed(const std::string& documentName);
    ScriptValue GetPDFAnnotationItemList(const std::string& documentName);
    // A new annotation filled by the lower-cased name, kept until the host object goes.
    TJSONPDFAnnotation* GetPDFAnnotationObject(const std::string& documentName, const std::string& annotationName);
    bool HasPDFAnnotationObject(const std::string& documentName, const std::string& annotationName);

    // --- regular expressions (data_accessor_regex.cpp) ---
    // A pattern that does not compile, a match that exceeds the matcher's limits and text that is
    // not valid UTF-16 raise into the script, naming the cause.
    bool RegExIsMatch(const UString& input, const UString& pattern);
    // "$n", "${n}" and "\n" in the replacement stand for group n's text.
    UString RegExReplace(const UString& input, const UString& pattern, const UString& replacement);
    // The pieces around the non-empty matches, each piece that ends at a match followed by the
    // text of the pattern's last group (when it has groups).
    ScriptValue RegExSplit(const UString& input, const UString& pattern);

protected:
    // Whether lines go anywhere: an owner with an OnLog handler. Callers skip building lines
    // nobody receives.
    bool Logging() const;
    // One line to the owner's OnLog (sender: the owner project).
    void Log(std::string_view line);
    // The typed script value of a stored property, with its GetProperty line.
    ScriptValue CreateResult(std::string_view name, const TResult& value);
    // `firstLine`, "List of registered properties:" and every key of the dictionaries in
    // `order`, each between double quotes.
    void LogNotFound(std::string_view firstLine, const PropertySearchOrder& order);

private:
    struct LookupTexts;
    ScriptValue Lookup(const LookupTexts& texts, std::string_view table, std::string_view key,
                       std::string_view successLine);
    // The first entry named `name` without regard to case; a miss is logged.
    GlobalProperty* FindGlobalProperty(const std::string& name);
    template <class Body>
    void BetweenBulkLines(std::string_view operation, Body body);
};

// The regular-expression record scripts may declare values of; it offers no members.
struct TRegEx {};

// Describes TDataAccessor, the bulk result and utilities classes and the TRegEx record for the
// script binding. Only RegisterProjectTypes (project_types.h) calls it, once.
void RegisterDataAccessorClasses();

}  // namespace dral
