// Saving a project to its file and loading it back. Loading reads and checks the whole file and
// builds the new content aside; only a content that is whole replaces the project's, in one step,
// so a bad file never leaves a half-filled project that a later save would write out.
#include <optional>
#include <string>

#include "model/json_document.h"
#include "platform/file_contents.h"
#include "platform/text_file.h"
#include "platform/utf.h"
#include "project/project.h"
#include "project/project_dto.h"

namespace dral {

namespace {

TProjectKeyValuePairs PairsOf(const PropertyDictionary& dictionary) {
    TProjectKeyValuePairs pairs;
    pairs.reserve(dictionary.Count());
    for (const auto& [key, value] : dictionary) {
        pairs.push_back({key, value ? *value : TResult()});
    }
    return pairs;
}

std::vector<TProjectKeyValueList> RecordsOf(const RecordDictionaries& records) {
    std::vector<TProjectKeyValueList> lists;
    lists.reserve(records.Count());
    for (const auto& [id, dictionary] : records) {
        lists.push_back({id, dictionary ? PairsOf(*dictionary) : TProjectKeyValuePairs()});
    }
    return lists;
}

// The content a file gives, built apart from the project.
struct ProjectContent {
    PropertyDictionary defaultFileData;
    PropertyDictionary basicFileData;
    PropertyDictionary completeFileData;
    PropertyDictionary areaData;
    PropertyDictionary areaItemData;
    PropertyDictionary existingAreaItemData;
    RecordDictionaries areasData;
    RecordDictionaries areaItemsData;
    RecordDictionaries existingAreaItemsData;
    LookupTables programLookupTables;
    std::unique_ptr<GlobalProperties> globalProperties;
};

[[noreturn]] void FailDuplicate(std::string_view list, std::string_view key) {
    throw EProjectFileError("Invalid project file: " + std::string(list) + ": \"" + std::string(key) +
                            "\" occurs twice");
}

// One new value per entry: a project read from a file shares no values between dictionaries.
void Fill(PropertyDictionary& dictionary, const TProjectKeyValuePairs& pairs, std::string_view list) {
    for (const TProjectKeyValuePair& pair : pairs) {
        if (!dictionary.TryAdd(pair.key, std::make_shared<TResult>(pair.value))) FailDuplicate(list, pair.key);
    }
}

void Fill(RecordDictionaries& records, const std::vector<TProjectKeyValueList>& lists, std::string_view list) {
    for (const TProjectKeyValueList& record : lists) {
        auto dictionary = std::make_shared<PropertyDictionary>();
        Fill(*dictionary, record.value, list);
        if (!records.TryAdd(record.key, std::move(dictionary))) FailDuplicate(list, GUIDToString(record.key));
    }
}

ProjectContent ContentOf(const TProjectDTO& dto) {
    ProjectContent content;
    Fill(content.defaultFileData, dto.defaultFileData, "defaultFileData");
    Fill(content.basicFileData, dto.basicFileData, "basicFileData");
    Fill(content.completeFileData, dto.completeFileData, "completeFileData");
    Fill(content.areaData, dto.areaData, "areaData");
    Fill(content.areaItemData, dto.areaItemData, "areaItemData");
    Fill(content.existingAreaItemData, dto.existingAreaItemData, "existingAreaItemData");
    Fill(content.areasData, dto.areasData, "areasData");
    Fill(content.areaItemsData, dto.areaItemsData, "areaItemsData");
    Fill(content.existingAreaItemsData, dto.existingAreaItemsData, "existingAreaItemsData");
    // Table names and keys stay as written: a hand-edited upper-case name is kept.
    for (const TProjectProgramTable& table : dto.programTables) {
        LookupTable entries;
        for (const TProjectTableKeyValuePair& entry : table.value) {
            if (!entries.TryAdd(entry.key, entry.value)) FailDuplicate("programTables." + table.key, entry.key);
        }
        if (!content.programLookupTables.TryAdd(table.key, std::move(entries))) FailDuplicate("programTables", table.key);
    }
    try {
        content.globalProperties = GlobalProperties::CreateFromString(dto.globalProperties);
    } catch (const EJsonDocumentError& error) {
        throw EProjectFileError(std::string("Invalid project file: globalProperties: ") + error.what());
    }
    if (!content.globalProperties) content.globalProperties = std::make_unique<GlobalProperties>();
    return content;
}

}  // namespace

void TProject::SaveToDiskFile(const std::string& filename) {
    TProjectDTO dto;
    dto.clientCompanyName = clientCompanyName;
    dto.buildingType = buildingType;
    dto.selectedProgramName = selectedProgramName;
    dto.comment = comment;
    for (std::size_t i = 0; i < kProjectDebugOptions.size(); ++i) dto.options[i] = this->*kProjectDebugOptions[i].field;
    dto.currentScript = currentScript;
    dto.globalProperties = FGlobalScriptProperties ? FGlobalScriptProperties->ToJSONString() : std::string();
    dto.defaultFileData = PairsOf(defaultFileData);
    dto.basicFileData = PairsOf(basicFileData);
    dto.completeFileData = PairsOf(completeFileData);
    dto.areaData = PairsOf(areaData);
    dto.areaItemData = PairsOf(areaItemData);
    dto.existingAreaItemData = PairsOf(existingAreaItemData);
    dto.areasData = RecordsOf(areasData);
    dto.areaItemsData = RecordsOf(areaItemsData);
    dto.existingAreaItemsData = RecordsOf(existingAreaItemsData);
    for (const auto& [name, table] : programLookupTables) {
        TProjectProgramTable& written = dto.programTables.emplace_back();
        written.key = name;
        for (const auto& [key, value] : table) written.value.push_back({key, value});
    }
    dto.valueLists = valueLists;
    // A temporary file beside the target, flushed and renamed over it: a failure leaves the old
    // file whole.
    ReplaceFileContents(filename, WriteProjectDTO(dto));
    isChanged = false;
}

void TProject::LoadFromDiskFile(const std::string& filename) {
    const std::optional<std::string> bytes = ReadWholeFile(filename);
    if (!bytes) RaiseInOutError(2);
    const std::string text = Utf16ToUtf8(DecodeTextBytes(*bytes, UnmarkedText::Utf8Else1252));
    // An empty file gives an empty project.
    TProjectDTO dto = text.empty() ? TProjectDTO() : ReadProjectDTO(text);
    ProjectContent content = ContentOf(dto);

    // Nothing below raises.
    defaultFileData = std::move(content.defaultFileData);
    basicFileData = std::move(content.basicFileData);
    completeFileData = std::move(content.completeFileData);
    areaData = std::move(content.areaData);
    areaItemData = std::move(content.areaItemData);
    existingAreaItemData = std::move(content.existingAreaItemData);
    areasData = std::move(content.areasData);
    areaItemsData = std::move(content.areaItemsData);
    existingAreaItemsData = std::move(content.existingAreaItemsData);
    programLookupTables = std::move(content.programLookupTables);
    valueLists = std::move(dto.valueLists);
    ReplaceGlobalScriptProperties(std::move(content.globalProperties));
    clientCompanyName = std::move(dto.clientCompanyName);
    buildingType = std::move(dto.buildingType);
    selectedProgramName = std::move(dto.selectedProgramName);
    comment = std::move(dto.comment);
    for (std::size_t i = 0; i < kProjectDebugOptions.size(); ++i) this->*kProjectDebugOptions[i].field = dto.options[i];
    currentScript = std::move(dto.currentScript);
    fileName = filename;
    isChanged = false;
}

}  // namespace dral
