// The project file's JSON text: written member by member onto JsonWriter, read from a parse that
// keeps member order (the older list form is told apart by the member after "listHelper").
#include "project/project_dto.h"

#include <iterator>

#include <nlohmann/json.hpp>

#include "model/json_writer.h"
#include "platform/ascii_case.h"

namespace dral {

namespace {

using OrderedJson = nlohmann::ordered_json;

// The debug options in the file's order, as indexes into kProjectDebugOptions; the script text
// follows the first twelve.
constexpr std::array<int, 20> kFileOptionOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr std::size_t kOptionsBeforeScript = 12;

// --- writing -------------------------------------------------------------------------------------

// A list: {"ownsObjects":true,"listHelper":[...]} with one element per item.
template <class Items, class WriteItem>
void WriteList(JsonWriter& w, const Items& items, WriteItem writeItem) {
    w.BeginObject().Key("ownsObjects").Boolean(true).Key("listHelper").BeginArray();
    for (const auto& item : items) writeItem(w, item);
    w.EndArray().EndObject();
}

void WriteValue(JsonWriter& w, const TResult& value) {
    w.BeginObject();
    w.Key("dataType").String(ResultDatatypeName(value.dataType));
    w.Key("valueDouble").Real(value.valueDouble);
    w.Key("valueBoolean").Boolean(value.valueBoolean);
    w.Key("valueString").String(value.valueString);
    w.Key("valueError").String(value.valueError);
    w.EndObject();
}

void WritePairs(JsonWriter& w, const TProjectKeyValuePairs& pairs) {
    WriteList(w, pairs, [](JsonWriter& w, const TProjectKeyValuePair& pair) {
        w.BeginObject().Key("key").String(pair.key).Key("value");
        WriteValue(w, pair.value);
        w.EndObject();
    });
}

void WriteRecords(JsonWriter& w, const std::vector<TProjectKeyValueList>& records) {
    WriteList(w, records, [](JsonWriter& w, const TProjectKeyValueList& record) {
        w.BeginObject().Key("key").String(GUIDToString(record.key)).Key("value");
        WritePairs(w, record.value);
        w.EndObject();
    });
}

void WriteTables(JsonWriter& w, const std::vector<TProjectProgramTable>& tables) {
    WriteList(w, tables, [](JsonWriter& w, const TProjectProgramTable& table) {
        w.BeginObject().Key("key").String(table.key).Key("value");
        WriteList(w, table.value, [](JsonWriter& w, const TProjectTableKeyValuePair& entry) {
            w.BeginObject().Key("key").String(entry.key).Key("value").String(entry.value).EndObject();
        });
        w.EndObject();
    });
}

void WriteValueLists(JsonWriter& w, const std::vector<TProjectProgramValueList>& lists) {
    WriteList(w, lists, [](JsonWriter& w, const TProjectProgramValueList& list) {
        w.BeginObject().Key("name").String(list.name).Key("values").BeginArray();
        for (const std::string& value : list.values) w.String(value);
        w.EndArray().EndObject();
    });
}

// --- reading -------------------------------------------------------------------------------------

[[noreturn]] void Fail(std::string_view where, std::string_view what) {
    throw EProjectFileError("Invalid project file: " + std::string(where) + ": " + std::string(what));
}

// The member's value; nullptr when it is missing or null (the field keeps its initial value).
const OrderedJson* Member(const OrderedJson& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

void ReadText(const OrderedJson& object, const char* key, std::string& target, std::string_view where) {
    if (const OrderedJson* value = Member(object, key)) {
        if (!value->is_string()) Fail(where, std::string("\"") + key + "\" is no string");
        target = value->get<std::string>();
    }
}

void ReadBoolean(const OrderedJson& object, const char* key, bool& target, std::string_view where) {
    if (const OrderedJson* value = Member(object, key)) {
        if (!value->is_boolean()) Fail(where, std::string("\"") + key + "\" is neither true nor false");
        target = value->get<bool>();
    }
}

void ReadNumber(const OrderedJson& object, const char* key, double& target, std::string_view where) {
    if (const OrderedJson* value = Member(object, key)) {
        if (!value->is_number()) Fail(where, std::string("\"") + key + "\" is no number");
        target = value->get<double>();
    }
}

// The elements of a list member; none when the member is missing. The array is "listHelper"'s,
// or, in the older form where "listHelper" held the count, that of the "items" after it.
template <class Item, class ReadItem>
void ReadList(const OrderedJson& object, const char* key, std::vector<Item>& target, std::string_view where,
              ReadItem readItem) {
    const OrderedJson* list = Member(object, key);
    if (list == nullptr) return;
    const std::string listWhere = std::string(where) + (where.empty() ? "" : ".") + key;
    if (!list->is_object()) Fail(listWhere, "the list is no JSON object");
    const OrderedJson* array = nullptr;
    for (auto member = list->begin(); member != list->end(); ++member) {
        if (member.key() != "listHelper") continue;
        const auto next = std::next(member);
        array = next != list->end() && SameAsciiText(next.key(), "items") ? &next.value() : &member.value();
        break;
    }
    if (array == nullptr || array->is_null()) return;
    if (!array->is_array()) Fail(listWhere, "the list's items are no JSON array");
    target.reserve(array->size());
    for (const OrderedJson& element : *array) {
        if (!element.is_object()) Fail(listWhere, "an item is no JSON object");
        readItem(element, target.emplace_back(), listWhere);
    }
}

// The "value" member that pairs and key-value lists must have.
const OrderedJson& RequiredValue(const OrderedJson& object, std::string_view where, const std::string& key) {
    const OrderedJson* value = Member(object, "value");
    if (value == nullptr || !value->is_object()) Fail(where, "\"" + key + "\" has no value");
    return *value;
}

void ReadResult(const OrderedJson& object, TResult& result, std::string_view where) {
    std::string typeName;
    ReadText(object, "dataType", typeName, where);
    if (!typeName.empty()) {
        const std::optional<TResultDatatype> type = ResultDatatypeFromName(typeName);
        if (!type) Fail(where, "\"" + typeName + "\" is no data type");
        result.dataType = *type;
    }
    ReadNumber(object, "valueDouble", result.valueDouble, where);
    ReadBoolean(object, "valueBoolean", result.valueBoolean, where);
    ReadText(object, "valueString", result.valueString, where);
    ReadText(object, "valueError", result.valueError, where);
}

void ReadPair(const OrderedJson& object, TProjectKeyValuePair& pair, std::string_view where) {
    ReadText(object, "key", pair.key, where);
    ReadResult(RequiredValue(object, where, pair.key), pair.value, where);
}

void ReadPairs(const OrderedJson& object, const char* key, TProjectKeyValuePairs& pairs, std::string_view where) {
    ReadList(object, key, pairs, where, ReadPair);
}

void ReadRecord(const OrderedJson& object, TProjectKeyValueList& record, std::string_view where) {
    std::string key;
    ReadText(object, "key", key, where);
    // Only the braced form of 38 characters (either case of hexadecimal digits).
    const std::optional<TGUID> guid = key.size() == 38 && key.front() == '{' ? StringToGUID(key) : std::nullopt;
    if (!guid) Fail(where, "\"" + key + "\" is no GUID");
    record.key = *guid;
    RequiredValue(object, where, key);
    ReadPairs(object, "value", record.value, where);
}

void ReadTable(const OrderedJson& object, TProjectProgramTable& table, std::string_view where) {
    ReadText(object, "key", table.key, where);
    RequiredValue(object, where, table.key);
    ReadList(object, "value", table.value, where,
             [](const OrderedJson& entry, TProjectTableKeyValuePair& pair, std::string_view where) {
                 ReadText(entry, "key", pair.key, where);
                 ReadText(entry, "value", pair.value, where);
             });
}

void ReadValueList(const OrderedJson& object, TProjectProgramValueList& list, std::string_view where) {
    ReadText(object, "name", list.name, where);
    const OrderedJson* values = Member(object, "values");
    if (values == nullptr) return;
    if (!values->is_array()) Fail(where, "\"values\" of \"" + list.name + "\" is no JSON array");
    for (const OrderedJson& value : *values) {
        if (!value.is_string()) Fail(where, "a value of \"" + list.name + "\" is no string");
        list.values.push_back(value.get<std::string>());
    }
}

}  // namespace

const std::array<ProjectPairList, 6> kProjectPairLists = {{
    {"defaultFileData", &TProjectDTO::defaultFileData, &TProject::defaultFileData},
    {"basicFileData", &TProjectDTO::basicFileData, &TProject::basicFileData},
    {"completeFileData", &TProjectDTO::completeFileData, &TProject::completeFileData},
    {"areaData", &TProjectDTO::areaData, &TProject::areaData},
    {"areaItemData", &TProjectDTO::areaItemData, &TProject::areaItemData},
    {"existingAreaItemData", &TProjectDTO::existingAreaItemData, &TProject::existingAreaItemData},
}};

const std::array<ProjectRecordList, 3> kProjectRecordLists = {{
    {"areasData", &TProjectDTO::areasData, &TProject::areasData},
    {"areaItemsData", &TProjectDTO::areaItemsData, &TProject::areaItemsData},
    {"existingAreaItemsData", &TProjectDTO::existingAreaItemsData, &TProject::existingAreaItemsData},
}};

std::string WriteProjectDTO(const TProjectDTO& dto) {
    JsonWriter w;
    w.BeginObject();
    for (const ProjectPairList& list : kProjectPairLists) {
        w.Key(list.name);
        WritePairs(w, dto.*list.record);
    }
    for (const ProjectRecordList& list : kProjectRecordLists) {
        w.Key(list.name);
        WriteRecords(w, dto.*list.record);
    }
    w.Key("programTables");
    WriteTables(w, dto.programTables);
    w.Key("valueLists");
    WriteValueLists(w, dto.valueLists);
    w.Key("clientCompanyName").String(dto.clientCompanyName);
    w.Key("buildingType").String(dto.buildingType);
    w.Key("selectedProgramName").String(dto.selectedProgramName);
    w.Key("comment").String(dto.comment);
    for (std::size_t i = 0; i < kFileOptionOrder.size(); ++i) {
        if (i == kOptionsBeforeScript) w.Key("currentScript").String(dto.currentScript);
        const int option = kFileOptionOrder[i];
        w.Key(kProjectDebugOptions[option].name).Boolean(dto.options[option]);
    }
    w.Key("globalProperties").String(dto.globalProperties);
    w.EndObject();
    return w.Take();
}

TProjectDTO ReadProjectDTO(std::string_view utf8) {
    OrderedJson root;
    try {
        root = OrderedJson::parse(utf8);
    } catch (const OrderedJson::exception& error) {
        // Numbers beyond a double's range raise out_of_range rather than parse_error.
        throw EProjectFileError(std::string("Invalid project file: not a JSON text: ") + error.what());
    }
    if (!root.is_object()) throw EProjectFileError("Invalid project file: the text is no JSON object");
    TProjectDTO dto;
    for (const ProjectPairList& list : kProjectPairLists) ReadPairs(root, list.name, dto.*list.record, "");
    for (const ProjectRecordList& list : kProjectRecordLists) ReadList(root, list.name, dto.*list.record, "", ReadRecord);
    ReadList(root, "programTables", dto.programTables, "", ReadTable);
    ReadList(root, "valueLists", dto.valueLists, "", ReadValueList);
    ReadText(root, "clientCompanyName", dto.clientCompanyName, "project");
    ReadText(root, "buildingType", dto.buildingType, "project");
    ReadText(root, "selectedProgramName", dto.selectedProgramName, "project");
    ReadText(root, "comment", dto.comment, "project");
    for (std::size_t i = 0; i < kProjectDebugOptions.size(); ++i) {
        ReadBoolean(root, kProjectDebugOptions[i].name, dto.options[i], "project");
    }
    ReadText(root, "currentScript", dto.currentScript, "project");
    ReadText(root, "globalProperties", dto.globalProperties, "project");
    return dto;
}

}  // namespace dral
