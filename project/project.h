// The debugging project: the values a script sees while an auditor works on one audit file, laid
// out as typed property dictionaries, with the program's lookup tables and value lists, the
// file's global script properties, the script text and the debug options.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/global_properties.h"
#include "project/message_dialog.h"
#include "project/project_events.h"
#include "project/property_dictionary.h"
#include "project/result.h"

namespace dral {

class TDataAccessor;

struct TProjectProgramValueList {
    std::string name;
    std::vector<std::string> values;  // in the program's order
};

// The dictionaries one host operation looks through, in its order (at most six).
class PropertySearchOrder {
public:
    void Append(PropertyDictionary* dictionary) { dictionaries_[count_++] = dictionary; }
    PropertyDictionary* const* begin() const { return dictionaries_.data(); }
    PropertyDictionary* const* end() const { return dictionaries_.data() + count_; }
    size_t size() const { return count_; }

private:
    std::array<PropertyDictionary*, 6> dictionaries_{};
    size_t count_ = 0;
};

// Where a property name was found: the first dictionary of a search order that holds it.
struct PropertyHit {
    PropertyDictionary* dictionary = nullptr;
    TResult* value = nullptr;
    explicit operator bool() const { return value != nullptr; }
};

class TProject {
public:
    // `messages` shows the duplicate-key message of AddKeyValue; it must outlive the project.
    explicit TProject(IMessageDialog& messages);
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;

    // Makes this project the one the host object works on.
    void SetAccessorOwner(TDataAccessor& accessor);

    // --- events (raised by the host object only; an unassigned event is skipped) ---
    const TProjectLogEvent& OnLog() const { return FOnLog; }
    const TProjectDataChangedEvent& OnDataChanged() const { return FOnDataChanged; }
    const TProjectNotifyEvent& OnGlobalPropertiesChanged() const { return FOnGlobaPropertiesChanged; }
    void SetOnLog(TProjectLogEvent handler) { FOnLog = handler; }
    void SetOnDataChanged(TProjectDataChangedEvent handler) { FOnDataChanged = handler; }
    void SetOnGlobaPropertiesChanged(TProjectNotifyEvent handler) { FOnGlobaPropertiesChanged = handler; }

    // The one insertion routine of the builders: sets `value`'s type, then adds the pair. A key
    // already present keeps its entry; the new value is dropped, the message
    // "Duplicates not allowed for property <key> in <identifierForDuplicatesNotAllowedException>"
    // is shown and false returns, and the caller goes on with its next key.
    bool AddKeyValue(PropertyDictionary& dictionary, std::string key, TResultPtr value, TResultDatatype dataType);

    // --- property search of the host object, steered by the options ---
    // GetProperty: current item; existing item (showExistingItem); default file data; basic file
    // data (importBasicFileData or importCompleteFileData); complete file data
    // (importCompleteFileData); current area.
    PropertySearchOrder ReadSearchOrder();
    // SetProperty, SetVisibility, SetBackgroundColor: default, basic and complete file data (with
    // the same options), current area, current item; never the existing item.
    PropertySearchOrder WriteSearchOrder();
    // The keys listed when a name is not found: the write order's dictionaries, in that order.
    PropertySearchOrder RegisteredPropertiesListingOrder() { return WriteSearchOrder(); }
    static PropertyHit FindProperty(const PropertySearchOrder& order, std::string_view name);

    // --- global script properties: always a set ---
    GlobalProperties& GlobalScriptProperties() { return *FGlobalScriptProperties; }
    const GlobalProperties& GlobalScriptProperties() const { return *FGlobalScriptProperties; }
    // Takes `properties` as the project's set; no set gives a new empty set.
    void ReplaceGlobalScriptProperties(std::unique_ptr<GlobalProperties> properties);

    // Empties the nine property dictionaries of the file data and the lookup tables, the common
    // first step of building and of loading a project. Values still held elsewhere stay alive.
    void EmptyFileData();

    // --- data ---
    PropertyDictionary defaultFileData;
    PropertyDictionary completeFileData;
    PropertyDictionary basicFileData;
    PropertyDictionary areaData;
    PropertyDictionary areaItemData;
    PropertyDictionary existingAreaItemData;
    RecordDictionaries areasData;              // keyed by the area's CompareID
    RecordDictionaries areaItemsData;          // keyed by the item's identifier
    RecordDictionaries existingAreaItemsData;  // the same items read as existing items
    std::string identifierForDuplicatesNotAllowedException;
    LookupTables programLookupTables;
    PropertyDictionary areaItemTempData;
    PropertyDictionary existingAreaItemTempData;
    std::vector<TProjectProgramValueList> valueLists;
    std::string clientCompanyName;
    std::string buildingType;
    std::string selectedProgramName;
    std::string comment;
    std::string fileName;
    bool isChanged = false;

    // Debug options, in field order (kProjectDebugOptions gives the order of the option list).
    bool importBasicFileData = false;
    bool importCompleteFileData = false;
    bool isJSONResult = false;
    bool evaluateOnAddToArea = false;
    bool evaluateOnItemInfoButton = false;
    bool evaluateOnItemInfoClose = false;
    bool evaluateOnItemInfoOpen = false;
    bool evaluateOnProposalCalculation = false;
    bool evaluateOnItemInfoPropertyChange = false;
    bool showExistingItem = false;
    bool evaluateOnBeforeItemDeleting = false;
    bool evaluateOnIsCompleteQuery = false;
    bool evaluateOnFTSiteAssessmentData = false;
    bool evaluateOnFTProposalData = false;
    bool evaluateOnFTInstallationData = false;
    bool evaluateOnFTVerificationData = false;
    bool evaluateOnFTSiteAssessmentDataNoTransformations = false;
    bool evaluateOnFTInstallationDataNoTransformations = false;
    bool evaluateOnFTVerificationDataNoTransformations = false;
    bool evaluateOnFTCallbackNoTransformations = false;

    std::string currentScript;
    std::string FAuditScriptHTML;
    bool FAuditScriptOpenInfo = false;

private:
    IMessageDialog& messages_;
    TProjectLogEvent FOnLog;
    TProjectDataChangedEvent FOnDataChanged;
    TProjectNotifyEvent FOnGlobaPropertiesChanged;
    std::unique_ptr<GlobalProperties> FGlobalScriptProperties;
};

struct ProjectDebugOption {
    const char* name;
    bool TProject::*field;
};

// The twenty debug options in the order of the main window's option list.
extern const std::array<ProjectDebugOption, 20> kProjectDebugOptions;

}  // namespace dral
