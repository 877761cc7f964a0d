// The record a project file holds, TProjectDTO, and its JSON text in both directions: compact
// 7-bit text with members in a fixed order and every list as {"ownsObjects":true,
// "listHelper":[...]}. Reading checks the whole text before anything uses it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "platform/guid.h"
#include "project/project.h"

namespace dral {

// A text that does not read as a project file: broken JSON, another JSON value than an object,
// a member of the wrong type, a GUID not in its 38-character braced form, a pair without its
// value, or (found when the project takes the record) a key met twice in one list.
DRAL_DECLARE_EXCEPTION(EProjectFileError, EConvertError);

struct TProjectKeyValuePair {
    std::string key;
    TResult value;
};
using TProjectKeyValuePairs = std::vector<TProjectKeyValuePair>;

// One area's or item's dictionary.
struct TProjectKeyValueList {
    TGUID key;
    TProjectKeyValuePairs value;
};

struct TProjectTableKeyValuePair {
    std::string key;
    std::string value;
};

struct TProjectProgramTable {
    std::string key;  // the table name as the project stores it
    std::vector<TProjectTableKeyValuePair> value;
};

struct TProjectDTO {
    TProjectKeyValuePairs defaultFileData;
    TProjectKeyValuePairs basicFileData;
    TProjectKeyValuePairs completeFileData;
    TProjectKeyValuePairs areaData;
    TProjectKeyValuePairs areaItemData;
    TProjectKeyValuePairs existingAreaItemData;
    std::vector<TProjectKeyValueList> areasData;
    std::vector<TProjectKeyValueList> areaItemsData;
    std::vector<TProjectKeyValueList> existingAreaItemsData;
    std::vector<TProjectProgramTable> programTables;
    std::vector<TProjectProgramValueList> valueLists;
    std::string clientCompanyName;
    std::string buildingType;
    std::string selectedProgramName;
    std::string comment;
    // In the order of kProjectDebugOptions.
    std::array<bool, 20> options{};
    std::string currentScript;
    // The global script properties' own JSON text.
    std::string globalProperties;
};

// The property dictionaries the file holds, in the file's order: the member's name, the record's
// field and the project's.
struct ProjectPairList {
    const char* name;
    TProjectKeyValuePairs TProjectDTO::*record;
    PropertyDictionary TProject::*project;
};
struct ProjectRecordList {
    const char* name;
    std::vector<TProjectKeyValueList> TProjectDTO::*record;
    RecordDictionaries TProject::*project;
};
extern const std::array<ProjectPairList, 6> kProjectPairLists;
extern const std::array<ProjectRecordList, 3> kProjectRecordLists;

// The record as the file's text.
std::string WriteProjectDTO(const TProjectDTO& dto);
// Reads and checks a whole text (UTF-8); raises EProjectFileError naming what is wrong. Members
// the record does not know are passed over; a missing member leaves its field empty.
TProjectDTO ReadProjectDTO(std::string_view utf8);

}  // namespace dral
