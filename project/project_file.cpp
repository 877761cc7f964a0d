// Saving a project to its file and loading it back. Loading reads and checks the whole file and
// builds the new content aside; only a content that is whole replaces the project's, in one step,
// so a bad file never leaves a half-filled project that a later save would write out.
#include <algorithm>
#include <array>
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

// The content a file gives, built apart from the project; the dictionaries in the order of
// kProjectPairLists and kProjectRecordLists.
struct ProjectContent {
    std::array<PropertyDictionary, std::tuple_size_v<decltype(kProjectPairLists)>> pairLists;
    std::array<RecordDictionaries, std::tuple_size_v<decltype(kProjectRecordLists)>> recordLists;
    LookupTables programLookupTables;
    std::unique_ptr<GlobalProperties> globalProperties;
};

[[noreturn]] void FailDuplicate(std::string_view list, std::string_view key) {
    throw EProjectFileError("Invalid project file: " + std::string(list) + ": \"" + std::string(key) +
                            "\" occurs twice");
}

// One new value per entry: a project read from a file shares no values between dictionaries. The
// values move out of the record, which is dropped afterwards; the keys are copied, since a key met
// twice is named in the error.
void Fill(PropertyDictionary& dictionary, TProjectKeyValuePairs& pairs, std::string_view list) {
    for (TProjectKeyValuePair& pair : pairs) {
        if (!dictionary.TryAdd(pair.key, std::make_shared<TResult>(std::move(pair.value)))) {
            FailDuplicate(list, pair.key);
        }
    }
}

void Fill(RecordDictionaries& records, std::vector<TProjectKeyValueList>& lists, std::string_view list) {
    for (TProjectKeyValueList& record : lists) {
        auto dictionary = std::make_shared<PropertyDictionary>();
        Fill(*dictionary, record.value, list);
        if (!records.TryAdd(record.key, std::move(dictionary))) FailDuplicate(list, GUIDToString(record.key));
    }
}

// Takes the dictionaries' values and the tables' values out of `dto`.
ProjectContent ContentOf(TProjectDTO& dto) {
    ProjectContent content;
    for (std::size_t i = 0; i < kProjectPairLists.size(); ++i) {
        Fill(content.pairLists[i], dto.*kProjectPairLists[i].record, kProjectPairLists[i].name);
    }
    for (std::size_t i = 0; i < kProjectRecordLists.size(); ++i) {
        Fill(content.recordLists[i], dto.*kProjectRecordLists[i].record, kProjectRecordLists[i].name);
    }
    // Table names and keys stay as written: a hand-edited upper-case name is kept.
    for (TProjectProgramTable& table : dto.programTables) {
        LookupTable entries;
        for (TProjectTableKeyValuePair& entry : table.value) {
            if (!entries.TryAdd(entry.key, std::move(entry.value))) FailDuplicate("programTables." + table.key, entry.key);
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
    for (const ProjectPairList& list : kProjectPairLists) dto.*list.record = PairsOf(this->*list.project);
    for (const ProjectRecordList& list : kProjectRecordLists) dto.*list.record = RecordsOf(this->*list.project);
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
    std::optional<std::string> bytes = ReadWholeFile(filename);
    if (!bytes) RaiseInOutError(2);
    // 7-bit bytes (what SaveToDiskFile writes) carry no byte-order mark and decode to themselves
    // in every encoding a file may have: no round trip through UTF-16 for them.
    const bool sevenBit =
        std::all_of(bytes->begin(), bytes->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string text =
        sevenBit ? std::move(*bytes) : Utf16ToUtf8(DecodeTextBytes(*bytes, UnmarkedText::Utf8Else1252));
    // An empty file gives an empty project.
    TProjectDTO dto = text.empty() ? TProjectDTO() : ReadProjectDTO(text);
    ProjectContent content = ContentOf(dto);

    // Nothing below raises.
    for (std::size_t i = 0; i < kProjectPairLists.size(); ++i) {
        this->*kProjectPairLists[i].project = std::move(content.pairLists[i]);
    }
    for (std::size_t i = 0; i < kProjectRecordLists.size(); ++i) {
        this->*kProjectRecordLists[i].project = std::move(content.recordLists[i]);
    }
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
