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

namespace rt {
class Property;
}

class TBOBaseObject;
class TDataAccessor;
class TIBF_Area;
class TIBF_File;
class TIBF_Program;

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

    // --- building from an audit file and its program (project_import.cpp) ---
    // These operations log to the diagnostic log, never through OnLog.
    // Builds the whole project from the file; a missing client information, building information
    // or program gives empty texts and no tables. Two areas with one CompareID (or two without
    // one) or two items with one identifier end the import with EListError "Duplicates not
    // allowed"; the caller discards the unfinished project.
    void ImportFromFile(TIBF_File& theFile, std::string_view comment);
    // The program's lookup tables (names and keys lower-cased) and value lists.
    void ImportProgram(const TIBF_Program& program);
    void SetupCompleteData(TIBF_File& theFile);
    void SetupMinimalData(TIBF_File& theFile);
    void SetupFileData(TIBF_File& theFile);
    void SetupAreaData(PropertyDictionary& dictionary, TIBF_Area& area);
    // Fills `dictionary` from one record (an area item, or any record with a class mapping);
    // `isExisting` gives the existing item's keys.
    void SetupItemData(PropertyDictionary& dictionary, TBOBaseObject& theAreaItem, std::string_view buildingType,
                       std::string_view zip, bool isExisting, std::string_view prefix);
    // The initial values of a class's mapped properties, with its class identifier and name.
    void NewItemDataFromClassIdentifier(PropertyDictionary& dictionary, std::string_view classIdentifier,
                                        std::string_view prefix);
    // The mapped properties of `object` (nothing for none or without a valid mapping).
    void AddObject(PropertyDictionary& dictionary, TBOBaseObject* object, std::string_view prefix);
    // Stores one property of `instance` (initial values for none) under prefix + name; types
    // without a typed value (dates, enumerations, 64-bit integers, lists, objects) are skipped.
    void AddProperty(PropertyDictionary& dictionary, const rt::Property& property, std::string_view name,
                     TBOBaseObject* instance, std::string_view prefix);

    // --- the project file (project_file.cpp) ---
    // Writes the whole project through a temporary file renamed over `filename`; on failure the
    // old file is whole and isChanged keeps its value. fileName is not changed.
    void SaveToDiskFile(const std::string& filename);
    // Replaces the content with the file's: the whole file is read and checked first, so on any
    // error the content, fileName and isChanged stay as they were. An empty file gives an empty
    // project.
    void LoadFromDiskFile(const std::string& filename);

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
