// The object-graph reader: references and scopes, the object map across documents, the
// handlers, member lookup, value conversions with their errors and log lines, deferred references,
// blobs, variants and lazy-loading stubs, documents whose root is a list, ownership of entities,
// and a whole audit file written, read into new objects and written again.
#include "serialization/object_graph_reader.h"

#include <gtest/gtest.h>

#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file_parts.h"
#include "model/program.h"
#include "platform/format_settings.h"
#include "platform/rt/type_of.h"
#include "serialization/object_graph_writer.h"
#include "tests/fixtures/audit_graph.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/table_rows.h"
#include "tests/serialization/object_graph_test_kinds.h"

namespace dral {
namespace {

using testing::NumberedGuid;

// A handler that makes a new instance for every identifier, counts its calls and owns what it
// made; `refuse` names a class it leaves without an object.
struct NewObjects {
    // Owns each object it makes, so they live as long as the fixture and are freed with it.
    std::vector<std::unique_ptr<rt::Object>> made;
    int calls = 0;
    std::string refuse;

    // Called for each class-and-identifier key the reader has not yet mapped. Leaving entity null
    // for the refused class lets tests see how the reader copes with a missing object.
    void Find(TStrelbyJsonDeserializer&, const rt::ClassType& type, const std::string&, rt::Object*& entity) {
        ++calls;
        if (type.name() == refuse) return;
        made.push_back(type.create());
        entity = made.back().get();
    }
};

// The identifier text of NumberedGuid(n), without braces.
std::string Id(int n) { return GUIDToString(NumberedGuid(n)).substr(1, 36); }

// Each '#' followed by digits becomes Id of that number, e.g. "#12" turns into Id(12). Digits are
// read greedily, so it is never Id(1) followed by "2". A '#' with no digits after it gives Id(0).
std::string WithIds(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '#') {
            out += text[i];
            continue;
        }
        int n = 0;
        while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') n = n * 10 + (text[++i] - '0');
        out += Id(n);
    }
    return out;
}

class ObjectGraphReaderTest : public ::testing::Test {
protected:
    // The handler is set before any test reads, so every entity the fixture's reader meets is made
    // fresh.
    ObjectGraphReaderTest() {
        reader.OnFindObject = MakeCallback<&NewObjects::Find>(&objects);
    }

    // "#n" in a document stands for the identifier text Id(n).
    rt::Object* Read(std::string_view text) { return reader.FromJson(ParseObjectGraph(WithIds(text))); }
    // The message of the reader error `text` raises.
    std::string ErrorOf(std::string_view text) {
        // Only std::exception is caught; anything else thrown ends the test.
        try {
            Read(text);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }

    // objects is declared before reader, so the entities it owns are destroyed after the reader.
    NewObjects objects;
    TStrelbyJsonDeserializer reader;
    testing::LogCapture log;
};

// The items array ends with a "$ref" to a number never given and with a bare number. Quoted
// numbers such as "7" and "2.5" fill integer and float slots.
constexpr char kFileWithArea[] =
    R"({"$typename":"ZAV_File","$id":1,"$selfcontained":true,"ID":"{00000000-0000-0000-0000-000000000001}",)"
    R"("FileID":"1042","FileState":"InProgress","Program":{"$typename":"ZAV_Program","$id":9,"ID":"#9"},)"
    R"("Areas":[{"$typename":"ZAV_Area","$id":2,"ID":"{00000000-0000-0000-0000-000000000002}","Name":"Office",)"
    R"("File":{"$ref":1},"AreaCount":"7","Width":"2.5","Tags":"north",)"
    R"("AreaItems":[{"$typename":"ZAV_AreaItem","$id":3,"ID":"{00000000-0000-0000-0000-000000000003}",)"
    R"("Area":{"$ref":2},"Name":"Troffer","ItemCount":12,"B1":true,"OtherCosts":"1.25"},{"$ref":7},5]}]})";

TEST_F(ObjectGraphReaderTest, ReadsEntitiesWithTheirBackLinks) {
    auto* file = dynamic_cast<TIBF_File*>(Read(kFileWithArea));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetID(), NumberedGuid(1));
    EXPECT_EQ(file->GetFileID(), "1042");
    EXPECT_EQ(file->GetFileState(), TEnumFileState::InProgress);
    ASSERT_EQ(file->GetAreas().size(), 1u);
    TIBF_Area* area = file->GetAreas()[0];
    EXPECT_EQ(area->Get_File(), file);
    EXPECT_EQ(area->GetAreaCount(), NullableInteger(7));
    EXPECT_EQ(area->GetWidth(), NullableDouble(2.5));
    // Entries that give no object ("$ref" to a number not met, a number) are left out.
    ASSERT_EQ(area->GetAreaItems().size(), 1u);
    TIBF_AreaItem* item = area->GetAreaItems()[0];
    EXPECT_EQ(item->GetArea(), area);
    EXPECT_EQ(item->GetItemCount(), NullableInteger(12));
    EXPECT_EQ(item->GetB1(), NullableBoolean(true));
    // Four keys were supplied: file, program, area and item. The two skipped entries added none.
    EXPECT_EQ(objects.calls, 4);
    EXPECT_EQ(reader.Entities().size(), 4u);
    // "Program" reaches the property `_Program`, "Tags" the field without a property.
    ASSERT_NE(file->Get_Program(), nullptr);
    EXPECT_EQ(file->Get_Program()->GetID(), NumberedGuid(9));
    rt::Value tags;
    rt::classOf<TIBF_Area>().fieldByName("FTags")->get(area, tags);
    EXPECT_EQ(tags.get<std::string>(), "north");
    rt::Value otherCosts;
    rt::classOf<TIBF_AreaItem>().fieldByName("FOtherCosts")->get(item, otherCosts);
    EXPECT_EQ(otherCosts.get<NullableDouble>(), NullableDouble(1.25));
}

// A reader made with key settings looks for its markers under those names, so it reads what a
// writer with the same settings wrote; a type name its mapping model does not know gives no
// object.
TEST_F(ObjectGraphReaderTest, ReadsWithTheKeySettingsAndTheMappingModelItWasMadeWith) {
    // Builds a new settings object on each call, since the writer and the reader below each take
    // one by unique_ptr.
    const auto settings = [] {
        auto keys = std::make_unique<TJsonKeySettings>();
        keys->typeName = "@type";
        keys->id = "@id";
        keys->selfContained = "@root";
        keys->ref = "@ref";
        return keys;
    };
    // A mapping model that hides ZAV_AreaItem, so items written with the default model have no
    // class when read.
    struct WithoutItems : TGraphMappingModel {
        const rt::ClassType* FindClass(std::string_view typeName) const override {
            return typeName == "ZAV_AreaItem" ? nullptr : TGraphMappingModel::FindClass(typeName);
        }
    } model;
    TIBF_File file;
    file.SetID(NumberedGuid(1));
    TIBF_Area area;
    area.SetID(NumberedGuid(2));
    area.Set_File(&file);
    file.GetAreas().push_back(&area);
    TIBF_AreaItem item;
    item.SetID(NumberedGuid(3));
    item.SetArea(&area);
    area.GetAreaItems().push_back(&item);
    // The writer uses the default model, so the item is written under its wire name even though
    // the reader's model cannot map it.
    const std::string text = TStrelbyJsonSerializer(TGraphMappingModel::Default(), settings()).ToJson(&file);

    TStrelbyJsonDeserializer keyed(model, settings());
    keyed.OnFindObject = MakeCallback<&NewObjects::Find>(&objects);
    auto* read = dynamic_cast<TIBF_File*>(keyed.FromJson(ParseObjectGraph(text)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetID(), NumberedGuid(1));
    ASSERT_EQ(read->GetAreas().size(), 1u);
    EXPECT_EQ(read->GetAreas()[0]->Get_File(), read);
    EXPECT_TRUE(read->GetAreas()[0]->GetAreaItems().empty()) << "the model knows no ZAV_AreaItem";
    // The format's names find no markers in that text.
    EXPECT_EQ(reader.FromJson(ParseObjectGraph(text)), nullptr);
}

// The example document of the format, as documented.
constexpr char kExample[] = R"({"$typename":"ZAV_File","$id":1,"$selfcontained":true,
 "ID":"{00000000-0000-0000-0000-000000000001}","FileID":"1042",
 "FileType":"SiteAssessmentData","FileState":"InProgress","Locked":false,
 "FileTypeIndex":null,"LastModifiedDate":"2023-03-20 14:05:09.123",
 "FileMeasures":"W10=","FileProposals":null,
 "Program":{"$typename":"ZAV_Program","$id":2,"ID":"{00000000-0000-0000-0000-000000000002}"},
 "BuildingInfo":null,"Utilities":[],"Operating_Schedules":[],"ToDo":[],
 "Areas":[{"$typename":"ZAV_Area","$id":3,"ID":"{00000000-0000-0000-0000-000000000003}",
    "Name":"Office","File":{"$ref":1},
    "AreaItems":[{"$typename":"ZAV_AreaItem","$id":4,
       "ID":"{00000000-0000-0000-0000-000000000004}","Name":"Troffer 2x4",
       "ItemCount":12,"Area":{"$ref":3},"ControlledItems":[]}]}]})";

// The example must read without a single log line. The base64 "FileMeasures" reads as "[]", and
// nulls leave their optionals and references empty.
TEST_F(ObjectGraphReaderTest, ReadsTheDocumentedExample) {
    auto* file = dynamic_cast<TIBF_File*>(Read(kExample));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetID(), NumberedGuid(1));
    EXPECT_EQ(file->GetFileID(), "1042");
    EXPECT_EQ(file->GetFileType(), TEnumFileType::SiteAssessmentData);
    EXPECT_EQ(file->GetFileState(), TEnumFileState::InProgress);
    EXPECT_FALSE(file->GetLocked());
    EXPECT_FALSE(file->GetFileTypeIndex().hasValue());
    EXPECT_EQ(file->GetLastModifiedDate().value, EncodeDate(2023, 3, 20) + EncodeTime(14, 5, 9, 123));
    EXPECT_EQ(file->GetFileMeasures(), NullableString("[]"));
    EXPECT_FALSE(file->GetFileProposals().hasValue());
    ASSERT_NE(file->Get_Program(), nullptr);
    EXPECT_EQ(file->Get_Program()->GetID(), NumberedGuid(2));
    EXPECT_EQ(file->GetBuildingInfo(), nullptr);
    ASSERT_EQ(file->GetAreas().size(), 1u);
    TIBF_Area* area = file->GetAreas()[0];
    EXPECT_EQ(area->GetName(), "Office");
    EXPECT_EQ(area->Get_File(), file);
    ASSERT_EQ(area->GetAreaItems().size(), 1u);
    TIBF_AreaItem* item = area->GetAreaItems()[0];
    EXPECT_EQ(item->GetName(), "Troffer 2x4");
    EXPECT_EQ(item->GetItemCount(), NullableInteger(12));
    EXPECT_EQ(item->GetArea(), area);
    EXPECT_TRUE(log.Take().empty());
}

// The reader keeps its key-to-object map across FromJson calls. The second document supplies one
// new file (call 5) and finds the program. Reading the first document again returns the same file
// with no calls. A key is the class plus the ID text, so the utility (call 6) and the brace-less
// file ID (call 7) are new keys.
TEST_F(ObjectGraphReaderTest, CallsTheHandlerOncePerKeyAcrossDocuments) {
    auto* first = dynamic_cast<TIBF_File*>(Read(kFileWithArea));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(objects.calls, 4);
    // A second document with the same program gets the same object without asking again.
    auto* second = dynamic_cast<TIBF_File*>(Read(R"({"$typename":"ZAV_File","$id":1,"ID":"#5",)"
                                                   R"("Program":{"$typename":"ZAV_Program","$id":2,"ID":"#9"}})"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Get_Program(), first->Get_Program());
    EXPECT_EQ(objects.calls, 5);
    EXPECT_EQ(Read(kFileWithArea), first);
    EXPECT_EQ(objects.calls, 5);
    // Another class with the same identifier is another key.
    Read(R"({"$typename":"ZAV_Utility","$id":1,"ID":"#1"})");
    EXPECT_EQ(objects.calls, 6);
    // The "ID" text is used exactly as written: without braces it is another key.
    Read(R"({"$typename":"ZAV_File","$id":1,"ID":"#1"})");
    EXPECT_EQ(objects.calls, 7);
}

// The first area refers to $id 3 before it is given. The second is self-contained, so its $ref 1
// looks only inside its own scope. The third comes after that scope closes and finds the file. A
// lone "$ref" or an array at the root gives no object.
TEST_F(ObjectGraphReaderTest, ResolvesReferencesWithinTheirScope) {
    // A "$ref" reaches only numbers met before it in its scope; a self-contained object opens
    // a scope of its own.
    auto* file = dynamic_cast<TIBF_File*>(Read(
        R"({"$typename":"ZAV_File","$id":1,"ID":"#1","Areas":[)"
        R"({"$typename":"ZAV_Area","File":{"$ref":3},"$id":2,"ID":"#2"},)"
        R"({"$typename":"ZAV_Area","$id":3,"ID":"#3","$selfcontained":true,"File":{"$ref":1}},)"
        R"({"$typename":"ZAV_Area","$id":4,"ID":"#4","File":{"$ref":1}}]})"));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetAreas().size(), 3u);
    EXPECT_EQ(file->GetAreas()[0]->Get_File(), nullptr);
    EXPECT_EQ(file->GetAreas()[1]->Get_File(), nullptr);
    EXPECT_EQ(file->GetAreas()[2]->Get_File(), file);
    EXPECT_EQ(Read(R"({"$ref":1})"), nullptr);
    EXPECT_EQ(Read("[]"), nullptr);
}

// An unknown type name, an object without "ID" and a key the handler leaves empty each give no
// object; the last two are logged. The refused key is not entered in the map, so the handler is
// asked again next time.
TEST_F(ObjectGraphReaderTest, SkipsObjectsWithoutAnEntity) {
    EXPECT_EQ(Read(R"({"$typename":"zav_file","$id":1,"ID":"#1"})"), nullptr);
    EXPECT_EQ(Read(R"({"$typename":"ZAV_File","$id":1,"FileID":"7"})"), nullptr);
    objects.refuse = "TIBF_Area";
    auto* file = dynamic_cast<TIBF_File*>(Read(R"({"$typename":"ZAV_File","$id":1,"ID":"#1","Areas":[)"
                                                 R"({"$typename":"ZAV_Area","$id":2,"ID":"#2"}]})"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->GetAreas().empty());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Json object without ID skipped: TIBF_File",
                                                    "Json object not supplied: TIBF_Area." + Id(2)}));
    // Nothing was entered for the refused key: a later document can still supply it.
    objects.refuse.clear();
    EXPECT_NE(Read(R"({"$typename":"ZAV_Area","$id":1,"ID":"#2"})"), nullptr);
}

// These are each logged and skipped while the rest of the object is read: a fraction for an
// integer slot, a Boolean for a float, an unknown key, 4294967296 for I1, and an area given where
// a file belongs. A plain number for SquareFeet is taken silently.
TEST_F(ObjectGraphReaderTest, LogsWhatItSkips) {
    auto* area = dynamic_cast<TIBF_Area*>(
        Read(R"({"$typename":"ZAV_Area","$id":1,"ID":"#1","AreaCount":2.5,"Width":true,"Unknown":[1],)"
             R"("I1":4294967296,"SquareFeet":3,"File":{"$typename":"ZAV_Area","$id":2,"ID":"#2"}})"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Get_File(), nullptr);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "invalid value type: 2 in TIBF_Area.AreaCount");
    EXPECT_EQ(lines[1], "invalid value type: 5 in TIBF_Area.Width");
    EXPECT_EQ(lines[2], "Json Property not found:  Unknown: [1]");
    EXPECT_EQ(lines[3], "Json value not stored in TIBF_Area.I1: 4294967296");
    EXPECT_TRUE(lines[4].starts_with("Json value not stored in TIBF_Area._File: ")) << lines[4];
}

// The handler hands back existing objects, so the test sees what a refused member does to a value
// already set. A fraction leaves the integer at 3, and an unknown enum name and ordinal 99 leave
// the file's enums, while ordinal 2 is taken. The file's documents are a new key, since the class
// differs from the area's. None of this throws, unlike the text conversions below.
TEST_F(ObjectGraphReaderTest, KeepsValuesItCannotTake) {
    TIBF_Area area;
    area.SetAreaCount(NullableInteger(3));
    TIBF_File file;
    file.SetFileState(TEnumFileState::Done);
    struct Existing {
        rt::Object* object;
        void Find(TStrelbyJsonDeserializer&, const rt::ClassType&, const std::string&, rt::Object*& entity) { entity = object; }
    } existing{&area};
    reader.OnFindObject = MakeCallback<&Existing::Find>(&existing);
    Read(R"({"$typename":"ZAV_Area","$id":1,"ID":"#1","AreaCount":1.5})");
    EXPECT_EQ(area.GetAreaCount(), NullableInteger(3));
    existing.object = &file;
    Read(R"({"$typename":"ZAV_File","$id":1,"ID":"#1","FileState":"Finished","FileType":99})");
    EXPECT_EQ(file.GetFileState(), TEnumFileState::Done);
    EXPECT_EQ(file.GetFileType(), TEnumFileType::SiteAssessmentData);
    Read(R"({"$typename":"ZAV_File","$id":1,"ID":"#1","FileState":"done","FileType":2})");
    EXPECT_EQ(file.GetFileState(), TEnumFileState::Done);
    EXPECT_EQ(file.GetFileType(), TEnumFileType::ProposalData);
}

// A document and the error text it must raise.
struct ReaderErrorRow {
    const char* name;
    std::string document;
    std::string message;  // after the incompatible-value line, unless it starts with "="
};

void PrintTo(const ReaderErrorRow& row, std::ostream* os) { PrintRow(os, row.name, row.document, row.message); }

class ReaderErrorTest : public ObjectGraphReaderTest, public ::testing::WithParamInterface<ReaderErrorRow> {};

// The graph kinds are registered first, since some rows use ZAV_GraphKinds. A message starting
// with '=' is compared whole without that sign. Any other is expected after kIncompatibleJsonValue
// and CRLF, e.g. "Missing key" must equal kIncompatibleJsonValue + "\r\nMissing key".
TEST_P(ReaderErrorTest, RaisesWithItsText) {
    testing::RegisterGraphKinds();
    const ReaderErrorRow& row = GetParam();
    if (row.message.starts_with('='))
        EXPECT_EQ(ErrorOf(row.document), row.message.substr(1));
    else
        EXPECT_EQ(ErrorOf(row.document), std::string(kIncompatibleJsonValue) + "\r\n" + row.message);
}

// "List" is refused as a $reference indicator, though "list" and "single" are read in later tests.
// "$id" must be a number, and WithIds turns "#1" into an identifier text. A $id repeated in one
// scope is an error. Parse errors and overflow carry the parser's own message after "Not a JSON
// text: ".
INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderErrorTest,
    ::testing::Values(
        ReaderErrorRow{"BooleanFromString", R"({"$typename":"ZAV_File","ID":"#1","Locked":"true"})",
                       "Locked: (Boolean): Not a JSON boolean"},
        ReaderErrorRow{"DateFromNumber", R"({"$typename":"ZAV_File","ID":"#1","LastModifiedDate":5})",
                       "(TDateTime): Not a JSON String"},
        ReaderErrorRow{"GuidFromNumber", R"({"$typename":"ZAV_File","ID":1})", "(TGUID): Not a JSON String or NULL"},
        // Only the Boolean text names the member; the date and GUID texts stand alone.
        ReaderErrorRow{"OptionalGuidFromBoolean", R"({"$typename":"ZAV_Area","ID":"#1","CompareID":true})",
                       "(TGUID): Not a JSON String or NULL"},
        ReaderErrorRow{"UnreadableGuid", R"({"$typename":"ZAV_File","ID":"x"})", "='{x}' is not a valid GUID value"},
        ReaderErrorRow{"UnreadableDate", R"({"$typename":"ZAV_File","ID":"#1","LastModifiedDate":"x"})",
                       "='x' is not a valid date and time"},
        ReaderErrorRow{"UnreadableInteger", R"({"$typename":"ZAV_Area","ID":"#1","AreaCount":"4294967296"})",
                       "='4294967296' is not a valid integer value"},
        ReaderErrorRow{"UnreadableNumber", R"({"$typename":"ZAV_Area","ID":"#1","Width":"1x"})",
                       "='1x' is not a valid floating point value"},
        ReaderErrorRow{"ListIndicator",
                       R"({"$reference":"List","class":"ZAV_File","member":"Areas","$id":"#1","$typename":"ZAV_Area","key":"#2"})",
                       "Invalid $reference indicator"},
        ReaderErrorRow{"ReferenceWithoutKey",
                       R"({"$reference":"single","class":"ZAV_File","member":"Areas","$id":"#1","$typename":"ZAV_Area"})",
                       "Missing key"},
        ReaderErrorRow{"RepeatedId", R"({"$typename":"ZAV_File","$id":1,"ID":"#1","Areas":[{"$typename":"ZAV_Area","$id":1,"ID":"#2"}]})",
                       "$id 1 of TIBF_Area was given before"},
        ReaderErrorRow{"IdNotANumber", R"({"$typename":"ZAV_File","$id":"#1","ID":"#1"})",
                       "$id of TIBF_File: Assertion failure (not an integer number)"},
        ReaderErrorRow{"NumberBeyondDouble", R"({"$typename":"ZAV_Area","Width":1e999})",
                       "Not a JSON text: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
        ReaderErrorRow{"ProxyOfAnotherForm", R"({"$typename":"ZAV_GraphKinds","ID":"#1","FPeer":5})",
                       "FPeer: (Proxy): Expected JSON Object, Array or Null"},
        ReaderErrorRow{"ProxyWithoutClass",
                       R"({"$typename":"ZAV_GraphKinds","ID":"#1","FChildren":{"$proxy":"list","member":"Children"}})",
                       "(ProxyInfo): ProxyClass property not found"},
        ReaderErrorRow{"ProxyWithoutMember",
                       R"({"$typename":"ZAV_GraphKinds","ID":"#1","FPeer":{"$proxy":"single","class":"ZAV_GraphKinds"}})",
                       "(ProxyInfo): ProxyMember property not found"},
        ReaderErrorRow{"BlobOfAnotherForm", R"({"$typename":"ZAV_GraphKinds","ID":"#1","Blob":true})",
                       "FBlob: (TBlob): Not JSON String nor Null"},
        ReaderErrorRow{"BlobStubWithoutMarker",
                       R"({"$typename":"ZAV_GraphKinds","ID":"#1","Blob":{"class":"ZAV_GraphKinds","member":"Blob"}})",
                       "(BlobInfo): Blob property not found"},
        ReaderErrorRow{"BlobStubWithoutClass",
                       R"({"$typename":"ZAV_GraphKinds","ID":"#1","Blob":{"$lazyblob":true,"member":"Blob"}})",
                       "(BlobInfo): ProxyClass property not found"},
        ReaderErrorRow{"BlobStubWithoutMember",
                       R"({"$typename":"ZAV_GraphKinds","ID":"#1","Blob":{"$lazyblob":true,"class":"ZAV_GraphKinds"}})",
                       "(BlobInfo): ProxyMember property not found"},
        ReaderErrorRow{"NotJson", R"({"$typename":)",
                       "Not a JSON text: [json.exception.parse_error.101] parse error at line 1, column 14: syntax error "
                       "while parsing value - unexpected end of input; expected '[', '{', or a literal"}),
    RowName());

// A reader without OnFindObject cannot get entities and raises as soon as it meets one.
TEST_F(ObjectGraphReaderTest, NeedsAHandlerForEntities) {
    TStrelbyJsonDeserializer bare;
    try {
        bare.FromJson(ParseObjectGraph(R"({"$typename":"ZAV_File","$id":1,"ID":"#1"})"));
        FAIL() << "no error";
    } catch (const EIncompatibleJsonValueType& error) {
        EXPECT_EQ(error.what(), std::string(kIncompatibleJsonValue) + "\r\nOnFindObject not assigned");
    }
}

// 300 objects nested through Link pass the limit of 256 object levels. Separately, more than 1024
// nested values are refused before parsing. The 1000-level document, whose string holds an escaped
// quote and brackets, reads without error.
TEST_F(ObjectGraphReaderTest, RefusesNestingBeyondTheLimit) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += R"({"$typename":"ZAV_GraphKinds","ID":"#)" + std::to_string(i) + R"(","Link":)";
    deep += "null" + std::string(300, '}');
    testing::RegisterGraphKinds();
    EXPECT_EQ(ErrorOf(deep), std::string(kIncompatibleJsonValue) + "\r\nObjects nested deeper than 256 levels at ZAV_GraphKinds");
    // Values nested deeper than any document are refused before parsing ("[" inside a string
    // does not count).
    const std::string arrays = R"({"$typename":"ZAV_Area","Name":"[[[[","Unknown":)" + std::string(1100, '[') +
                               std::string(1100, ']') + "}";
    EXPECT_EQ(ErrorOf(arrays), std::string(kIncompatibleJsonValue) + "\r\nNot a JSON text: nested deeper than 1024 levels");
    EXPECT_EQ(ErrorOf(R"({"$typename":"ZAV_Area","Name":"\"[[[","Unknown":)" + std::string(1000, '[') +
                      std::string(1000, ']') + "}"),
              "no error");
}

// Under a comma locale a number text may use either separator, so "1.5" and "2,5" both read as
// their values. The other way round, a number put into a text slot uses the regional separator
// ("0,5"). A large integer keeps all its digits, and false becomes "false".
TEST_F(ObjectGraphReaderTest, ReadsNumberTextsWithAPointOnEveryMachine) {
    FormatSettings comma;
    comma.DecimalSeparator = u',';
    ScopedFormatSettings regional(comma);
    auto* area = dynamic_cast<TIBF_Area*>(Read(
        R"({"$typename":"ZAV_Area","ID":"#1","Width":"1.5","Depth":"2,5","Name":0.5,"AreaStatus":12345678901,"Location":false})"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetWidth(), NullableDouble(1.5));
    EXPECT_EQ(area->GetDepth(), NullableDouble(2.5));
    // Number to text stays regional.
    EXPECT_EQ(area->GetName(), "0,5");
    EXPECT_EQ(area->GetAreaStatus(), "12345678901");
    EXPECT_EQ(area->GetLocation(), "false");
}

// An ID without braces is read. Nulls give a zero date and empty optionals, and a number fills a
// float slot. Base64 with a CRLF inside reads as the same "[]" as in kExample. The text "null" in
// FileProposals gives an empty text, FileNotes keeps its text as written, and an empty date text
// is accepted.
TEST_F(ObjectGraphReaderTest, ReadsOptionalsDatesIdentifiersAndBase64) {
    auto* file = dynamic_cast<TIBF_File*>(Read(
        R"({"$typename":"ZAV_File","ID":"00000000-0000-0000-0000-00000000000a","LastModifiedDate":null,)"
        R"("FileTypeIndex":null,"Default_Operating_Schedule":3,"FileMeasures":"W1\r\n0=","FileProposals":"null",)"
        R"("FileNotes":"W10="})"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetID(), NumberedGuid(10));
    EXPECT_EQ(file->GetLastModifiedDate().value, 0);
    EXPECT_FALSE(file->GetFileTypeIndex().hasValue());
    EXPECT_EQ(file->GetDefault_Operating_Schedule(), NullableDouble(3));
    EXPECT_EQ(file->GetFileMeasures(), NullableString("[]"));
    EXPECT_EQ(file->GetFileProposals(), NullableString(""));
    EXPECT_EQ(file->GetFileNotes(), NullableString("W10="));
    auto* area = dynamic_cast<TIBF_Area*>(Read(R"({"$typename":"ZAV_Area","ID":"#1","CompareID":null,"LastModifiedDate":""})"));
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->GetCompareID().hasValue());
}

// Char slots take the first character of a text, a number as a character code (233 gives U+00E9),
// and an empty text as 0. The int64 slot takes its full range as text or as number, and a null
// byte list stays empty. A set-typed member cannot be read and raises, naming member and type.
TEST_F(ObjectGraphReaderTest, ReadsTheKindsNoEntityHas) {
    testing::RegisterGraphKinds();
    auto* kinds = dynamic_cast<testing::TGraphKinds*>(
        Read(R"({"$typename":"ZAV_GraphKinds","ID":"#1","Ansi":"xyz","Wide":233,"Big":"-9223372036854775808",)"
             R"("Bytes":"OM9Z","Link":{"$typename":"ZAV_GraphKinds","ID":"#2","Big":9223372036854775807,"Wide":"",)"
             R"("Bytes":null}})"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->FAnsi, 'x');
    EXPECT_EQ(kinds->FWide, u'\u00e9');
    EXPECT_EQ(kinds->FBig, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(kinds->FBytes, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    auto* linked = kinds->FLink.Peek();
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->FBig, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(linked->FWide, 0);
    EXPECT_TRUE(linked->FBytes.empty());
    EXPECT_EQ(ErrorOf(R"({"$typename":"ZAV_GraphUnsupported","ID":"#1","Flags":1})"),
              "Cannot serialize/deserialize member \"TIGraphUnsupported.FFlags\". Unsupported type: set of TGraphFlag");
}

// The writer names a class derived from an entity by its class name without T, and the reader
// finds it back by that name. The copy writes the identical text.
TEST_F(ObjectGraphReaderTest, ReadsBackAClassDerivedFromAnEntity) {
    testing::RegisterGraphKinds();
    testing::TIDerivedArea derived;
    derived.SetID(NumberedGuid(5));
    derived.SetName("Annex");
    TStrelbyJsonSerializer writer;
    const std::string written = writer.ToJson(&derived);
    EXPECT_TRUE(written.starts_with(R"({"$typename":"IDerivedArea","$id":1,)")) << written.substr(0, 60);
    auto* read = dynamic_cast<testing::TIDerivedArea*>(Read(written));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "Annex");
    EXPECT_EQ(writer.ToJson(read), written);
}

// With the area refused, the "$reference" entry is queued instead of resolved; its "$id" holds the
// owner's ID text and "key" the target's. TryResolveReference fails until a later document
// supplies area #2, then appends it to the owner's list. The entry stays queued until removed by
// index. A single reference whose target is already mapped resolves during reading.
TEST_F(ObjectGraphReaderTest, QueuesDeferredReferencesUntilBothEndsAreKnown) {
    objects.refuse = "TIBF_Area";
    auto* file = dynamic_cast<TIBF_File*>(
        Read(R"({"$typename":"ZAV_File","$id":1,"ID":"#1","Areas":[)"
             R"({"$reference":"list","class":"ZAV_File","member":"Areas","$id":"#1","$typename":"ZAV_Area","key":"#2"}]})"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->GetAreas().empty());
    ASSERT_EQ(reader.DeferredLoadListCount(), 1u);
    const TDeferredLoadItem item = reader.DeferredLoadListGet(0);
    EXPECT_EQ(item.className, "TIBF_File");
    EXPECT_EQ(item.itemType, "TIBF_Area");
    EXPECT_TRUE(item.isListMember);
    EXPECT_FALSE(reader.TryResolveReference(item));
    objects.refuse.clear();
    auto* area = Read(R"({"$typename":"ZAV_Area","$id":1,"ID":"#2"})");
    EXPECT_TRUE(reader.TryResolveReference(item));
    EXPECT_EQ(file->GetAreas(), (std::vector<TIBF_Area*>{static_cast<TIBF_Area*>(area)}));
    reader.DeferredLoadListRemoveItem(0);
    EXPECT_EQ(reader.DeferredLoadListCount(), 0u);
    // A known key resolves at once.
    auto* other = dynamic_cast<TIBF_Area*>(
        Read(R"({"$typename":"ZAV_Area","$id":1,"ID":"#3","File":)"
             R"({"$reference":"single","class":"ZAV_Area","member":"File","$id":"#3","$typename":"ZAV_File","key":"#1"}})"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Get_File(), file);
}

// The handler supplies only the owner, so friend #2 is queued. Without a database handler the
// reference stays open. Once one is set, it is asked for class TIGraphKinds and key Id(2), and its
// entity goes into FFriends.
TEST_F(ObjectGraphReaderTest, ResolvesDeferredReferencesThroughTheDatabaseHandler) {
    testing::RegisterGraphKinds();
    struct Database {
        testing::TGraphKinds stored;
        std::string asked;
        void Resolve(TStrelbyJsonDeserializer&, const TDeferredLoadItem& item, rt::Object*& entity) {
            asked = item.itemType + "." + item.itemKey;
            entity = &stored;
        }
    } database;
    // The handler knows only the owner.
    struct OnlyTheOwner {
        NewObjects& objects;
        void Find(TStrelbyJsonDeserializer& sender, const rt::ClassType& type, const std::string& id, rt::Object*& entity) {
            if (id == Id(1)) objects.Find(sender, type, id, entity);
        }
    } onlyTheOwner{objects};
    reader.OnFindObject = MakeCallback<&OnlyTheOwner::Find>(&onlyTheOwner);
    auto* owner = dynamic_cast<testing::TGraphKinds*>(Read(
        R"({"$typename":"ZAV_GraphKinds","$id":1,"ID":"#1","Friends":[{"$reference":"list","class":"ZAV_GraphKinds",)"
        R"("member":"Friends","$id":"#1","$typename":"ZAV_GraphKinds","key":"#2"}]})"));
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->FFriends.empty());
    ASSERT_EQ(reader.DeferredLoadListCount(), 1u);
    EXPECT_FALSE(reader.TryResolveReference(reader.DeferredLoadListGet(0)));
    reader.OnTryResolveFromDatabase = MakeCallback<&Database::Resolve>(&database);
    // The list kept in the field itself takes the entity.
    EXPECT_TRUE(reader.TryResolveReference(reader.DeferredLoadListGet(0)));
    EXPECT_EQ(database.asked, "TIGraphKinds." + Id(2));
    EXPECT_EQ(owner->FFriends, (std::vector<testing::TGraphKinds*>{&database.stored}));
}

TEST_F(ObjectGraphReaderTest, ReadsBlobsAndVariants) {
    testing::RegisterGraphKinds();
    using Type = TVariantValue::Type;
    // Variant kinds: a text, and a whole number within int64 as Int64. A number beyond int64 and
    // any fraction become Double, true becomes Boolean 1, and null or an array becomes Null. Each
    // row reuses key #1, so the same object is read over again.
    const std::pair<std::string, TVariantValue> rows[] = {
        {R"("x")", TVariantValue::OfText("x")},
        {"-9223372036854775808", TVariantValue::OfInteger(Type::Int64, std::numeric_limits<std::int64_t>::min())},
        {"18446744073709551615", TVariantValue::OfReal(Type::Double, 18446744073709551615.0)},
        {"1.5", TVariantValue::OfReal(Type::Double, 1.5)},
        {"true", TVariantValue::OfInteger(Type::Boolean, 1)},
        {"null", TVariantValue::Null()},
        {"[1]", TVariantValue::Null()},
    };
    for (const auto& [text, expected] : rows) {
        auto* kinds = dynamic_cast<testing::TGraphKinds*>(Read(R"({"$typename":"ZAV_GraphKinds","ID":"#1","Variant":)" + text + "}"));
        ASSERT_NE(kinds, nullptr);
        EXPECT_EQ(kinds->FVariant, expected) << text;
    }
    // A blob read from JSON is always loaded: "" gives an empty byte list and null no content at
    // all.
    const std::pair<std::string, std::optional<std::vector<std::uint8_t>>> blobs[] = {
        {R"("OM9Z")", std::vector<std::uint8_t>{'a', 'b', 'c'}},
        {R"("")", std::vector<std::uint8_t>{}},
        {"null", std::nullopt},
    };
    for (const auto& [text, expected] : blobs) {
        auto* kinds = dynamic_cast<testing::TGraphKinds*>(Read(R"({"$typename":"ZAV_GraphKinds","ID":"#1","Blob":)" + text + "}"));
        ASSERT_NE(kinds, nullptr);
        EXPECT_TRUE(kinds->FBlob.IsLoaded());
        EXPECT_EQ(kinds->FBlob.Peek(), expected) << text;
    }
}

// Supplies entities and bytes for stubs and keeps what it was asked.
struct StubSource final : TJsonProxyLoader, TJsonBlobLoader {
    std::vector<rt::Object*> entities;
    std::vector<TJsonProxyInfo> proxies;
    std::vector<TBlobInfo> blobs;
    // Returns every entity for a list and only the first for a single association, so entities
    // must not be empty when a single one loads.
    std::vector<rt::Object*> LoadProxy(const TJsonProxyInfo& info) override {
        proxies.push_back(info);
        return info.proxyType == TProxyType::List ? entities : std::vector<rt::Object*>(entities.begin(), entities.begin() + 1);
    }
    std::vector<std::uint8_t> ReadBlob(const TBlobInfo& info) override {
        blobs.push_back(info);
        return {'a', 'b', 'c'};
    }
};

// The single proxy names its key, the list proxy none, and the blob stub a numeric key. "LIST" in
// capitals is still read as a list.
constexpr char kStubs[] =
    R"({"$typename":"ZAV_GraphKinds","ID":"#1",)"
    R"("FPeer":{"$proxy":"single","key":"#2","class":"ZAV_GraphKinds","member":"Peer"},)"
    R"("FChildren":{"$proxy":"LIST","class":"ZAV_GraphKinds","member":"Children"},)"
    R"("Blob":{"$lazyblob":true,"key":7,"class":"ZAV_GraphKinds","member":"Blob"}})";

// The reader is destroyed at the closing brace, before any stub loads, yet the later loads still
// reach source. Writing leaves the unread blob as its stub without calling ReadBlob. Each
// association is loaded once: the single one keyed by Id(2), the list keyless.
TEST_F(ObjectGraphReaderTest, StubsLoadThroughTheLoadersAfterTheReaderIsGone) {
    testing::RegisterGraphKinds();
    auto source = std::make_shared<StubSource>();
    testing::TGraphKinds peer, child;
    source->entities = {&peer, &child};
    testing::TGraphKinds* kinds = nullptr;
    {
        TStrelbyJsonDeserializer own;
        own.OnFindObject = MakeCallback<&NewObjects::Find>(&objects);
        own.ProxyLoader = source;
        own.BlobLoader = source;
        // Read is bypassed here, so the "#n" markers are replaced directly.
        kinds = dynamic_cast<testing::TGraphKinds*>(own.FromJson(ParseObjectGraph(WithIds(kStubs))));
    }
    ASSERT_NE(kinds, nullptr);
    EXPECT_FALSE(kinds->FPeer.IsLoaded());
    EXPECT_FALSE(kinds->FChildren.IsLoaded());
    EXPECT_FALSE(kinds->FBlob.IsLoaded());
    // An unread blob is written as its stub; the writer loads associations.
    const std::string written = TStrelbyJsonSerializer().ToJson(kinds);
    EXPECT_NE(written.find(R"("Blob":{"$lazyblob":true,"key":7,"class":"ZAV_GraphKinds","member":"Blob"})"),
              std::string::npos)
        << written;
    EXPECT_TRUE(source->blobs.empty());
    EXPECT_EQ(kinds->FPeer.Get(), &peer);
    EXPECT_EQ(kinds->FChildren.Get(), (std::vector<testing::TGraphKinds*>{&peer, &child}));
    ASSERT_EQ(source->proxies.size(), 2u);
    EXPECT_EQ(source->proxies[0].proxyType, TProxyType::Single);
    EXPECT_EQ(source->proxies[0].key, TVariantValue::OfText(Id(2)));
    EXPECT_EQ(source->proxies[0].memberName, "Peer");
    EXPECT_EQ(source->proxies[1].proxyType, TProxyType::List);
    EXPECT_EQ(source->proxies[1].key, TVariantValue::Null());
    EXPECT_EQ(kinds->FBlob.Content(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    ASSERT_EQ(source->blobs.size(), 1u);
    EXPECT_EQ(source->blobs[0].key, TVariantValue::OfInteger(TVariantValue::Type::Int64, 7));
    EXPECT_EQ(source->blobs[0].className, "ZAV_GraphKinds");
}

// The fixture's reader has no loaders, so its stubs load as null, an empty list and no bytes.
TEST_F(ObjectGraphReaderTest, StubsWithoutLoadersLoadAsNothing) {
    testing::RegisterGraphKinds();
    auto* kinds = dynamic_cast<testing::TGraphKinds*>(Read(kStubs));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->FPeer.Get(), nullptr);
    EXPECT_TRUE(kinds->FChildren.Get().empty());
    EXPECT_EQ(kinds->FBlob.Content(), std::vector<std::uint8_t>{});
    // Keys that reach an association without naming its field take no stub: the object gives no
    // entity.
    kinds = dynamic_cast<testing::TGraphKinds*>(Read(
        R"({"$typename":"ZAV_GraphKinds","ID":"#1","Peer":{"$proxy":"single","class":"ZAV_GraphKinds","member":"Peer"}})"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_TRUE(kinds->FPeer.IsLoaded());
    EXPECT_EQ(kinds->FPeer.Peek(), nullptr);
}

// A $ref to the object itself fills both fields. Reading key #1 again updates the same object, so
// an array for the single field and an object for the list leave them empty, and null clears both.
TEST_F(ObjectGraphReaderTest, AssociationFieldsTakeEntitiesArraysAndNull) {
    testing::RegisterGraphKinds();
    auto* kinds = dynamic_cast<testing::TGraphKinds*>(
        Read(R"({"$typename":"ZAV_GraphKinds","$id":1,"ID":"#1","FPeer":{"$ref":1},"FChildren":[{"$ref":1},)"
             R"({"$typename":"ZAV_GraphKinds","$id":2,"ID":"#2"}]})"));
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(kinds->FChildren.Peek().size(), 2u);
    EXPECT_EQ(kinds->FPeer.Peek(), kinds);
    EXPECT_EQ(kinds->FChildren.Peek()[0], kinds);
    // An array is no single entity, an object no list; null empties either.
    Read(R"({"$typename":"ZAV_GraphKinds","ID":"#1","FPeer":[{"$typename":"ZAV_GraphKinds","ID":"#2"}],"FChildren":{"$typename":"ZAV_GraphKinds","ID":"#2"}})");
    EXPECT_EQ(kinds->FPeer.Peek(), nullptr);
    EXPECT_TRUE(kinds->FChildren.Peek().empty());
    Read(R"({"$typename":"ZAV_GraphKinds","$id":1,"ID":"#1","FPeer":{"$ref":1},"FChildren":[{"$ref":1}]})");
    EXPECT_EQ(kinds->FPeer.Peek(), kinds);
    EXPECT_EQ(kinds->FChildren.Peek().size(), 1u);
    Read(R"({"$typename":"ZAV_GraphKinds","ID":"#1","FPeer":null,"FChildren":null})");
    EXPECT_EQ(kinds->FPeer.Peek(), nullptr);
    EXPECT_TRUE(kinds->FChildren.Peek().empty());
}

// Cycles (root among its own children), bytes 0 and 255, and variants of two kinds must survive.
// The copy writes the same text, and its FFriends and FPeer reach one object.
TEST_F(ObjectGraphReaderTest, NewKindsReadBackWhole) {
    testing::RegisterGraphKinds();
    testing::TGraphKinds root, other;
    root.FID = NumberedGuid(1);
    other.FID = NumberedGuid(2);
    root.FBlob.SetContent(std::vector<std::uint8_t>{0, 255, 7});
    root.FVariant = TVariantValue::OfText("v");
    other.FVariant = TVariantValue::OfInteger(TVariantValue::Type::Int64, -3);
    root.FPeer.Set(&other);
    root.FChildren.Set({&other, &root});
    root.FFriends = {&other};
    other.FBlob.SetContent(std::vector<std::uint8_t>{});
    TStrelbyJsonSerializer writer;
    const std::string written = writer.ToJson(&root);
    auto* read = dynamic_cast<testing::TGraphKinds*>(Read(written));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(writer.ToJson(read), written);
    EXPECT_EQ(read->FChildren.Peek().at(1), read);
    EXPECT_EQ(read->FFriends.at(0), read->FPeer.Peek());
}

// Reading into a list type returns an rt::Value. A $ref repeats an entry, the number 7 is dropped
// without a log line, and an entity of another class is logged and dropped, leaving three entries.
// "{}" gives an empty value, a class type gives the root entity, and a list of unique_ptr cannot
// be a target.
TEST_F(ObjectGraphReaderTest, ReadsDocumentsWhoseRootIsAList) {
    testing::RegisterGraphKinds();
    const rt::Type& listType = rt::typeOf<std::vector<testing::TGraphKinds*>>();
    const rt::Value list = reader.FromJson(
        ParseObjectGraph(WithIds(R"([{"$typename":"ZAV_GraphKinds","$id":1,"ID":"#1"},{"$ref":1},7,)"
                                 R"({"$typename":"ZAV_Area","$id":2,"ID":"#2"},{"$typename":"ZAV_GraphKinds","$id":3,"ID":"#3","FPeer":{"$ref":1}}])")),
        listType);
    const auto& items = list.ref<std::vector<testing::TGraphKinds*>>();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], items[1]);
    EXPECT_EQ(items[2]->FPeer.Peek(), items[0]);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{
                              "Json value not stored in TList<UGraphTest.TIGraphKinds>: TIBF_Area is not a TIGraphKinds"}));
    // Written again, the list reads the same.
    const std::string written = TStrelbyJsonSerializer().ToJson(list);
    EXPECT_EQ(TStrelbyJsonSerializer().ToJson(reader.FromJson(ParseObjectGraph(written), listType)), written);
    EXPECT_TRUE(reader.FromJson(ParseObjectGraph("{}"), listType).isEmpty());
    // A class gives a value holding the root entity.
    EXPECT_EQ(reader.FromJson(ParseObjectGraph(WithIds(R"({"$typename":"ZAV_GraphKinds","ID":"#1"})")),
                              rt::classOf<testing::TGraphKinds>())
                  .asObject(),
              items[0]);
    EXPECT_THROW(reader.FromJson(ParseObjectGraph("[]"), rt::typeOf<std::vector<std::unique_ptr<testing::TGraphKinds>>>()),
                 rt::Error);
}

// The callback runs after an entity's members are read, so the nested area, with its name already
// set, is reported before the file holding it.
TEST_F(ObjectGraphReaderTest, TellsOfEveryEntityOnceItsMembersAreRead) {
    struct Created {
        std::vector<std::string> names;
        void Add(TStrelbyJsonDeserializer&, rt::Object& entity) {
            auto* area = dynamic_cast<TIBF_Area*>(&entity);
            names.push_back(entity.rtClass().name() + (area ? ":" + area->GetName() : ""));
        }
    } created;
    reader.OnEntityCreated = MakeCallback<&Created::Add>(&created);
    Read(R"({"$typename":"ZAV_File","$id":1,"ID":"#1","Areas":[{"$typename":"ZAV_Area","ID":"#2","Name":"Office","File":{"$ref":1}}]})");
    EXPECT_EQ(created.names, (std::vector<std::string>{"TIBF_Area:Office", "TIBF_File"}));
    EXPECT_EQ(reader.Entities().size(), 2u);
}

// The handler releases each object and keeps only its handle. With OwnsEntities set, the reader
// frees them when destroyed. Reading the same keys again supplies nothing new, and an entity whose
// member read throws is still owned.
TEST_F(ObjectGraphReaderTest, OwnsWhatItsHandlerSuppliesWhenAsked) {
    struct Handing {
        std::vector<rt::Handle> handles;
        void Find(TStrelbyJsonDeserializer&, const rt::ClassType& type, const std::string&, rt::Object*& entity) {
            entity = type.create().release();
            handles.push_back(entity->handle());
        }
    } handing;
    {
        TStrelbyJsonDeserializer owning;
        owning.OwnsEntities = true;
        owning.OnFindObject = MakeCallback<&Handing::Find>(&handing);
        const std::string document = WithIds(R"({"$typename":"ZAV_File","$id":1,"ID":"#1","Areas":[{"$typename":"ZAV_Area","ID":"#2","File":{"$ref":1}},)"
                                             R"({"$reference":"list","class":"ZAV_File","member":"Areas","$id":"#1","$typename":"ZAV_Area","key":"#3"}]})");
        owning.FromJson(ParseObjectGraph(document));
        // The same keys again: nothing new is supplied, nothing is freed twice.
        owning.FromJson(ParseObjectGraph(document));
        // Members that fail still leave the entity the reader's.
        EXPECT_THROW(owning.FromJson(ParseObjectGraph(WithIds(R"({"$typename":"ZAV_Area","ID":"#4","Width":"x"})"))),
                     EConvertError);
        ASSERT_EQ(handing.handles.size(), 5u);
        for (rt::Handle handle : handing.handles) EXPECT_NE(rt::ObjectTable::resolve(handle), nullptr);
    }
    // After the reader is gone, no handle resolves any more.
    for (rt::Handle handle : handing.handles) EXPECT_EQ(rt::ObjectTable::resolve(handle), nullptr);
}

// The copy is a separate set of objects, made by the handler one per written object. Writing it
// gives the same text, and its back-links point inside the copy.
TEST_F(ObjectGraphReaderTest, AWrittenAuditFileReadsBackWhole) {
    testing::AuditGraph graph = testing::MakeAuditFile(3, 4);
    TStrelbyJsonSerializer writer;
    const std::string written = writer.ToJson(graph.file);
    auto* file = dynamic_cast<TIBF_File*>(Read(written));
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file, graph.file);
    // Every written member, field-only ones included, reads back: the copy writes the same text.
    EXPECT_EQ(writer.ToJson(file), written);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(objects.made.size(), graph.objects.size());
    ASSERT_EQ(file->GetAreas().size(), 3u);
    for (TIBF_Area* area : file->GetAreas()) {
        EXPECT_EQ(area->Get_File(), file);
        for (TIBF_AreaItem* item : area->GetAreaItems()) {
            EXPECT_EQ(item->GetArea(), area);
            for (TIBF_ControlAreaItem* control : item->GetControlledItems()) EXPECT_EQ(control->GetControl(), item);
        }
    }
    EXPECT_EQ(file->GetUtilities().at(0)->GetTieredCosts().at(1)->GetUtility(), file->GetUtilities()[0]);
    EXPECT_EQ(file->GetToDo().at(0)->GetBacklink(), file);
    EXPECT_EQ(file->GetUtilities()[0]->GetJSONData(), graph.file->GetUtilities()[0]->GetJSONData());
    EXPECT_EQ(file->GetAuditScriptData(), graph.file->GetAuditScriptData());
}

}  // namespace
}  // namespace dral
