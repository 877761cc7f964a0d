// The project file's JSON text: written member by member onto JsonWriter; read straight into the
// record as the parser goes where the text allows (DirectReader), else from a parse into a tree
// that keeps member order (ReadThroughTree; the older list form is told apart by the member after
// "listHelper"). Both give the same record; errors are always the tree reader's.
#include "project/project_dto.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <tuple>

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

namespace {

// The general reader: the whole document as a tree, then every member looked up by name. It judges
// every text the direct reader below leaves to it, errors included.
TProjectDTO ReadThroughTree(std::string_view utf8) {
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

// The direct reader: fills the record while the parser goes through the text, without a document
// tree (the tree of a large project is hundreds of thousands of small allocations, built only to
// be read once and freed). It takes the texts WriteProjectDTO writes, in any member order and with
// members it does not know, and fills the record exactly as ReadThroughTree would. Where the tree's
// reading depends on more than that it gives up and leaves the text to ReadThroughTree: at any
// error (which ReadThroughTree then reports in its own order and words), a null where a value is
// read, a known member met twice in one object (the tree keeps its first place and its last value),
// and the older list form (a member named "items" in any case beside "listHelper").
class DirectReader {
public:
    using Json = OrderedJson;

    // True when the whole text was read into `dto`; false when ReadThroughTree must judge it (the
    // record is then partly filled and is to be dropped).
    static bool Read(std::string_view utf8, TProjectDTO& dto) {
        DirectReader reader(dto);
        return Json::sax_parse(utf8, &reader) && !reader.givenUp_;
    }

    // The parser's events; false stops the parse.
    bool null() { return Passed() || GiveUp(); }
    bool boolean(bool value) {
        if (Passed()) return true;
        const Frame want = Wanted();
        if (want.kind != Kind::Flag) return GiveUp();
        *want.flag = value;
        return true;
    }
    bool number_integer(Json::number_integer_t value) { return Number(static_cast<double>(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Number(static_cast<double>(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Number(value); }
    bool string(Json::string_t& value) {
        if (Passed()) return true;
        const Frame want = Wanted();
        switch (want.kind) {
            case Kind::Text:
                *want.text = std::move(value);
                return true;
            case Kind::Values:
                want.values->push_back(std::move(value));
                return true;
            case Kind::DataType:
                if (!value.empty()) {
                    const std::optional<TResultDatatype> type = ResultDatatypeFromName(value);
                    if (!type) return GiveUp();
                    want.result->dataType = *type;
                }
                return true;
            default:
                return GiveUp();
        }
    }
    bool binary(Json::binary_t&) { return GiveUp(); }

    bool start_object(std::size_t) {
        if (Passed()) {
            ++passDepth_;
            return true;
        }
        const Frame want = Wanted();
        switch (want.kind) {
            case Kind::Root:
            case Kind::Result:
            case Kind::PairList:
            case Kind::RecordList:
            case Kind::TableList:
            case Kind::EntryList:
            case Kind::ValueListList:
                stack_.push_back(want);
                return true;
            case Kind::Items:
                stack_.push_back(NewItem(want));
                return true;
            default:
                return GiveUp();
        }
    }

    bool key(Json::string_t& name) {
        if (passDepth_ > 0) return true;
        Frame& object = stack_.back();
        const int known = KnownMember(object.kind, name);
        if (known == kLeaveToTree) return GiveUp();
        want_ = Frame();
        if (known == kUnknown) return true;
        const std::uint64_t bit = std::uint64_t{1} << known;
        if ((object.seen & bit) != 0) return GiveUp();
        object.seen |= bit;
        want_ = MemberWant(object, known);
        return true;
    }

    bool end_object() {
        if (passDepth_ > 0) return EndPassed();
        const Frame& object = stack_.back();
        constexpr std::uint64_t kValueMember = 2;
        switch (object.kind) {
            case Kind::Pair:
            case Kind::Table:
                if ((object.seen & kValueMember) == 0) return GiveUp();
                break;
            case Kind::Record: {
                if ((object.seen & kValueMember) == 0) return GiveUp();
                // Only the braced form of 38 characters (either case of hexadecimal digits).
                const std::optional<TGUID> guid =
                    recordKey_.size() == 38 && recordKey_.front() == '{' ? StringToGUID(recordKey_) : std::nullopt;
                if (!guid) return GiveUp();
                object.record->key = *guid;
                break;
            }
            default:
                break;
        }
        stack_.pop_back();
        want_ = Frame();
        return true;
    }

    bool start_array(std::size_t) {
        if (Passed()) {
            ++passDepth_;
            return true;
        }
        const Frame want = Wanted();
        if (want.kind != Kind::ItemArray && want.kind != Kind::ValueArray) return GiveUp();
        Frame array = want;
        array.kind = want.kind == Kind::ItemArray ? Kind::Items : Kind::Values;
        stack_.push_back(array);
        return true;
    }

    bool end_array() {
        if (passDepth_ > 0) return EndPassed();
        stack_.pop_back();
        want_ = Frame();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return GiveUp(); }

private:
    // What a value, or an open object or array, stands for.
    enum class Kind : std::uint8_t {
        Passed,  // the value of a member the record does not know: anything, passed over
        Root,
        Text,
        Flag,
        Number,
        DataType,
        Result,  // a pair's "value"
        // The lists ({"ownsObjects":true,"listHelper":[...]}); `item` tells their items' kind.
        PairList,
        RecordList,
        TableList,
        EntryList,
        ValueListList,
        ItemArray,  // a list's "listHelper" member, and once open (Items) its array
        Items,
        Pair,
        Record,
        Table,
        Entry,
        ValueList,
        ValueArray,  // a value list's "values" member, and once open (Values) its array
        Values,
    };

    // A value to read (want_) or an open object or array (stack_) with the field it fills.
    struct Frame {
        Kind kind = Kind::Passed;
        Kind item = Kind::Passed;  // of a list and its items array
        std::uint64_t seen = 0;    // of an object: the known members met so far, by index
        union {
            void* none = nullptr;
            std::string* text;
            bool* flag;
            double* number;
            TResult* result;
            TProjectKeyValuePairs* pairs;
            std::vector<TProjectKeyValueList>* records;
            std::vector<TProjectProgramTable>* tables;
            std::vector<TProjectTableKeyValuePair>* entries;
            std::vector<TProjectProgramValueList>* valueLists;
            std::vector<std::string>* values;
            TProjectKeyValuePair* pair;
            TProjectKeyValueList* record;
            TProjectProgramTable* table;
            TProjectTableKeyValuePair* entry;
            TProjectProgramValueList* valueList;
        };
    };

    static constexpr int kUnknown = 64;
    static constexpr int kLeaveToTree = -1;

    // The root's members by index: the pair lists, the record lists, "programTables",
    // "valueLists", the texts, the debug options.
    static constexpr int kRootLists =
        std::tuple_size_v<decltype(kProjectPairLists)> + std::tuple_size_v<decltype(kProjectRecordLists)> + 2;
    static constexpr std::array<const char*, 6> kRootTexts = {
        "clientCompanyName", "buildingType", "selectedProgramName", "comment", "currentScript", "globalProperties"};
    static constexpr int kRootOptions = kRootLists + std::tuple_size_v<decltype(kRootTexts)>;

    explicit DirectReader(TProjectDTO& dto) : dto_(dto) { want_.kind = Kind::Root; }

    static Frame Want(Kind kind, Kind item = Kind::Passed) {
        Frame frame;
        frame.kind = kind;
        frame.item = item;
        return frame;
    }

    // The index of a member of an object of `kind` the record knows, kUnknown for one passed over,
    // kLeaveToTree for one that needs the tree.
    static int KnownMember(Kind kind, std::string_view name) {
        switch (kind) {
            case Kind::Root: {
                int index = 0;
                for (const ProjectPairList& list : kProjectPairLists) {
                    if (name == list.name) return index;
                    ++index;
                }
                for (const ProjectRecordList& list : kProjectRecordLists) {
                    if (name == list.name) return index;
                    ++index;
                }
                if (name == "programTables") return index;
                if (name == "valueLists") return index + 1;
                index = kRootLists;
                for (const char* text : kRootTexts) {
                    if (name == text) return index;
                    ++index;
                }
                for (const ProjectDebugOption& option : kProjectDebugOptions) {
                    if (name == option.name) return index;
                    ++index;
                }
                return kUnknown;
            }
            case Kind::PairList:
            case Kind::RecordList:
            case Kind::TableList:
            case Kind::EntryList:
            case Kind::ValueListList:
                if (name == "listHelper") return 0;
                return SameAsciiText(name, "items") ? kLeaveToTree : kUnknown;
            case Kind::Pair:
            case Kind::Record:
            case Kind::Table:
            case Kind::Entry:
                return name == "key" ? 0 : name == "value" ? 1 : kUnknown;
            case Kind::ValueList:
                return name == "name" ? 0 : name == "values" ? 1 : kUnknown;
            case Kind::Result: {
                static constexpr std::array<std::string_view, 5> kMembers = {"dataType", "valueDouble", "valueBoolean",
                                                                             "valueString", "valueError"};
                for (std::size_t i = 0; i < kMembers.size(); ++i) {
                    if (name == kMembers[i]) return static_cast<int>(i);
                }
                return kUnknown;
            }
            default:
                return kLeaveToTree;
        }
    }

    // What the known member `known` of `object` is read into.
    Frame MemberWant(const Frame& object, int known) {
        Frame want;
        switch (object.kind) {
            case Kind::Root:
                if (known < static_cast<int>(kProjectPairLists.size())) {
                    want = Want(Kind::PairList, Kind::Pair);
                    want.pairs = &(dto_.*kProjectPairLists[known].record);
                } else if (known < kRootLists - 2) {
                    want = Want(Kind::RecordList, Kind::Record);
                    want.records = &(dto_.*kProjectRecordLists[known - kProjectPairLists.size()].record);
                } else if (known == kRootLists - 2) {
                    want = Want(Kind::TableList, Kind::Table);
                    want.tables = &dto_.programTables;
                } else if (known == kRootLists - 1) {
                    want = Want(Kind::ValueListList, Kind::ValueList);
                    want.valueLists = &dto_.valueLists;
                } else if (known < kRootOptions) {
                    std::string* const texts[] = {&dto_.clientCompanyName, &dto_.buildingType, &dto_.selectedProgramName,
                                                  &dto_.comment,           &dto_.currentScript, &dto_.globalProperties};
                    want = Want(Kind::Text);
                    want.text = texts[known - kRootLists];
                } else {
                    want = Want(Kind::Flag);
                    want.flag = &dto_.options[known - kRootOptions];
                }
                break;
            case Kind::PairList:
            case Kind::RecordList:
            case Kind::TableList:
            case Kind::EntryList:
            case Kind::ValueListList:
                // "listHelper": the items' array, read into the list's vector.
                want = object;
                want.kind = Kind::ItemArray;
                want.seen = 0;
                break;
            case Kind::Pair:
                if (known == 0) {
                    want = Want(Kind::Text);
                    want.text = &object.pair->key;
                } else {
                    want = Want(Kind::Result);
                    want.result = &object.pair->value;
                }
                break;
            case Kind::Record:
                if (known == 0) {
                    want = Want(Kind::Text);
                    want.text = &recordKey_;
                } else {
                    want = Want(Kind::PairList, Kind::Pair);
                    want.pairs = &object.record->value;
                }
                break;
            case Kind::Table:
                if (known == 0) {
                    want = Want(Kind::Text);
                    want.text = &object.table->key;
                } else {
                    want = Want(Kind::EntryList, Kind::Entry);
                    want.entries = &object.table->value;
                }
                break;
            case Kind::Entry:
                want = Want(Kind::Text);
                want.text = known == 0 ? &object.entry->key : &object.entry->value;
                break;
            case Kind::ValueList:
                if (known == 0) {
                    want = Want(Kind::Text);
                    want.text = &object.valueList->name;
                } else {
                    want = Want(Kind::ValueArray);
                    want.values = &object.valueList->values;
                }
                break;
            case Kind::Result:
                if (known == 0) {
                    want = Want(Kind::DataType);
                    want.result = object.result;
                } else if (known == 1) {
                    want = Want(Kind::Number);
                    want.number = &object.result->valueDouble;
                } else if (known == 2) {
                    want = Want(Kind::Flag);
                    want.flag = &object.result->valueBoolean;
                } else {
                    want = Want(Kind::Text);
                    want.text = known == 3 ? &object.result->valueString : &object.result->valueError;
                }
                break;
            default:
                break;
        }
        return want;
    }

    // A new element of the list whose open items array is `items`, as its object's frame.
    Frame NewItem(const Frame& items) {
        Frame item = Want(items.item);
        switch (items.item) {
            case Kind::Pair:
                item.pair = &items.pairs->emplace_back();
                break;
            case Kind::Record:
                recordKey_.clear();
                item.record = &items.records->emplace_back();
                break;
            case Kind::Table:
                item.table = &items.tables->emplace_back();
                break;
            case Kind::Entry:
                item.entry = &items.entries->emplace_back();
                break;
            default:
                item.valueList = &items.valueLists->emplace_back();
                break;
        }
        return item;
    }

    // What the value at hand is read into: in an array an element, in an object the member whose
    // key came last.
    Frame Wanted() const {
        if (!stack_.empty() && (stack_.back().kind == Kind::Items || stack_.back().kind == Kind::Values)) {
            return stack_.back();
        }
        return want_;
    }

    // True when the value at hand is passed over: it is inside or is the value of a member the
    // record does not know.
    bool Passed() const { return passDepth_ > 0 || Wanted().kind == Kind::Passed; }

    bool EndPassed() {
        --passDepth_;
        if (passDepth_ == 0) want_ = Frame();
        return true;
    }

    bool Number(double value) {
        if (Passed()) return true;
        const Frame want = Wanted();
        if (want.kind != Kind::Number) return GiveUp();
        *want.number = value;
        return true;
    }

    bool GiveUp() {
        givenUp_ = true;
        return false;
    }

    TProjectDTO& dto_;
    std::vector<Frame> stack_;
    Frame want_;
    int passDepth_ = 0;
    std::string recordKey_;  // of the record at hand, checked when it closes
    bool givenUp_ = false;
};

}  // namespace

TProjectDTO ReadProjectDTO(std::string_view utf8) {
    TProjectDTO dto;
    if (DirectReader::Read(utf8, dto)) return dto;
    return ReadThroughTree(utf8);
}

}  // namespace dral
