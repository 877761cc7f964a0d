// The object-graph writer: the documented example, numbering and references, the value forms,
// the members left out or cut to their identifier, lazy lists loaded before writing, blobs,
// variants, the lazy-loading stubs and documents whose root is a list.
#include "serialization/object_graph_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file_parts.h"
#include "model/program.h"
#include "platform/date_time.h"
#include "tests/fixtures/audit_graph.h"
#include "tests/fixtures/table_rows.h"
#include "tests/serialization/object_graph_test_kinds.h"

namespace dral {
namespace {

using nlohmann::json;
using testing::NumberedGuid;

// Every member of `expected` is in `actual` with the same value (objects compared the same way,
// so `actual` may carry more members).
void ExpectIncludes(const json& actual, const json& expected, const std::string& path = "") {
    // Objects are compared member by member over the expected keys only, arrays element by
    // element, and anything else exactly. For example, expected {"a":[1]} passes against
    // {"a":[1],"b":2} but fails against {"a":[1,2]}.
    if (expected.is_object()) {
        ASSERT_TRUE(actual.is_object()) << path;
        for (const auto& [key, value] : expected.items()) {
            ASSERT_TRUE(actual.contains(key)) << path << "/" << key;
            ExpectIncludes(actual[key], value, path + "/" + key);
        }
    } else if (expected.is_array()) {
        ASSERT_TRUE(actual.is_array()) << path;
        // Array lengths must match exactly, so extra content is allowed only as extra object
        // members, never as extra list entries.
        ASSERT_EQ(actual.size(), expected.size()) << path;
        for (std::size_t i = 0; i < expected.size(); ++i) ExpectIncludes(actual[i], expected[i], path + "/" + std::to_string(i));
    } else {
        EXPECT_EQ(actual, expected) << path;
    }
}

// The example document of the format, without its program (written after the areas here, so
// with another number; see the program test).
constexpr char kExample[] = R"({"$typename":"ZAV_File","$id":1,"$selfcontained":true,
 "ID":"{00000000-0000-0000-0000-000000000001}","FileID":"1042",
 "FileType":"SiteAssessmentData","FileState":"InProgress","Locked":false,
 "FileTypeIndex":null,"LastModifiedDate":"2023-03-20 14:05:09.123",
 "FileMeasures":"W10=","FileProposals":null,
 "BuildingInfo":null,"Utilities":[],"Operating_Schedules":[],"ToDo":[],
 "Areas":[{"$typename":"ZAV_Area","$id":2,"ID":"{00000000-0000-0000-0000-000000000003}",
    "Name":"Office","File":{"$ref":1},
    "AreaItems":[{"$typename":"ZAV_AreaItem","$id":3,
       "ID":"{00000000-0000-0000-0000-000000000004}","Name":"Troffer 2x4",
       "ItemCount":12,"Area":{"$ref":2},"ControlledItems":[]}]}]})";

// Builds the file, area and item of the example, each holding the one above it and listed by it.
// Writing from the file then meets them in the order file, area, item, which numbers them 1, 2 and
// 3, and meets each back-link as a reference.
struct ExampleFile {
    TIBF_File file;
    TIBF_Area area;
    TIBF_AreaItem item;

    ExampleFile() {
        file.SetID(NumberedGuid(1));
        file.SetFileID("1042");
        file.SetFileState(TEnumFileState::InProgress);
        // The date is a day number plus a time fraction. It is expected to be written as
        // "2023-03-20 14:05:09.123".
        file.SetLastModifiedDate(rt::DateTime{EncodeDate(2023, 3, 20) + EncodeTime(14, 5, 9, 123)});
        // FileMeasures is one of the members written as base64, so the expected document does not
        // hold this text as it stands.
        file.SetFileMeasures(NullableString("[]"));
        area.SetID(NumberedGuid(3));
        area.SetName("Office");
        area.Set_File(&file);
        // The back-link and the list entry are set separately. Without Set_File, the area's "File"
        // would not be written as {"$ref":1}.
        file.GetAreas().push_back(&area);
        item.SetID(NumberedGuid(4));
        item.SetName("Troffer 2x4");
        item.SetItemCount(NullableInteger(12));
        item.SetArea(&area);
        area.GetAreaItems().push_back(&item);
    }
};

TEST(ObjectGraphWriterTest, WritesTheDocumentedExample) {
    ExampleFile example;
    TStrelbyJsonSerializer writer;
    const std::string text = writer.ToJson(&example.file);
    const json written = json::parse(text);
    // The comparison is by inclusion, because the writer also writes members the example leaves
    // out, such as Program.
    ExpectIncludes(written, json::parse(kExample));
    // Markers come first, in their order.
    EXPECT_TRUE(text.starts_with(R"({"$typename":"ZAV_File","$id":1,"$selfcontained":true,)")) << text.substr(0, 80);
    // Members without sync and the user links are not written.
    for (const char* absent : {"Building", "AssignedToUsers", "VisibleToUsers"}) EXPECT_FALSE(written.contains(absent)) << absent;
}

TEST(ObjectGraphWriterTest, WritesTheProgramAsItsIdentifierOnly) {
    ExampleFile example;
    TStrelbyJsonSerializer writer;
    // With no program set, the member is still written, as null.
    EXPECT_TRUE(json::parse(writer.ToJson(&example.file))["Program"].is_null());
    TIBF_Program program;
    program.SetID(NumberedGuid(2));
    program.SetTitle("Lighting");
    example.file.Set_Program(&program);
    const json written = json::parse(writer.ToJson(&example.file));
    // The program gets $id 4 because it is met after the file, area and item (1 to 3). Only its
    // markers and ID are written.
    EXPECT_EQ(written["Program"], json::parse(R"({"$typename":"ZAV_Program","$id":4,"ID":"{00000000-0000-0000-0000-000000000002}"})"));
}

TEST(ObjectGraphWriterTest, EveryDocumentNumbersFromOne) {
    ExampleFile example;
    TStrelbyJsonSerializer writer;
    const std::string first = writer.ToJson(&example.file);
    // Writing the same graph twice gives identical text, so numbering restarts with each call. An
    // area written as root is numbered 1.
    EXPECT_EQ(writer.ToJson(&example.file), first);
    EXPECT_EQ(json::parse(writer.ToJson(&example.area))["$id"], 1);
    EXPECT_EQ(writer.ToJson(nullptr), "null");
}

TEST(ObjectGraphWriterTest, ToJsonValueGivesTheDocumentsAsValues) {
    ExampleFile example;
    TStrelbyJsonSerializer writer;
    // Self-contained mode gives the same document as ToJson, parsed.
    EXPECT_EQ(writer.ToJsonValue(&example.file, true), OrderedJson::parse(writer.ToJson(&example.file)));
    // Not self-contained: the root object has no "$selfcontained", and numbering starts afresh.
    const OrderedJson area = writer.ToJsonValue(&example.area, false);
    EXPECT_FALSE(area.contains("$selfcontained"));
    EXPECT_EQ(area["$typename"], "ZAV_Area");
    EXPECT_EQ(area["$id"], 1);
    EXPECT_TRUE(writer.ToJsonValue(nullptr, false).is_null());
    // Stubs have value forms as well: a list proxy and a blob stub.
    const TJsonProxyInfo proxy{TProxyType::List, "ZAV_File", "Areas", TVariantValue::OfText("k")};
    EXPECT_EQ(writer.ToJsonValue(proxy), OrderedJson::parse(writer.ToJson(proxy)));
    const TBlobInfo blob{"ZAV_GraphKinds", "Blob", TVariantValue::Null()};
    // A blob stub with a null key still writes "key":null, in the order marker, key, class,
    // member.
    EXPECT_EQ(writer.ToJsonValue(blob).dump(), R"({"$lazyblob":true,"key":null,"class":"ZAV_GraphKinds","member":"Blob"})");
}

// A writer made with key settings writes its markers and stubs under those names.
TEST(ObjectGraphWriterTest, WritesTheKeyNamesOfItsSettings) {
    // Every marker and the stub key are renamed. The check that no '$' remains in the text shows
    // that no default name survives.
    auto settings = std::make_unique<TJsonKeySettings>();
    settings->typeName = "@type";
    settings->id = "@id";
    settings->selfContained = "@root";
    settings->ref = "@ref";
    settings->proxy = "@proxy";
    settings->stubKey = "k";
    ExampleFile example;
    TStrelbyJsonSerializer writer(TGraphMappingModel::Default(), std::move(settings));
    EXPECT_EQ(writer.Settings().id, "@id");
    const std::string text = writer.ToJson(&example.file);
    EXPECT_TRUE(text.starts_with(R"({"@type":"ZAV_File","@id":1,"@root":true,)")) << text;
    EXPECT_NE(text.find(R"("File":{"@ref":1})"), std::string::npos) << text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
    EXPECT_EQ(writer.ToJson(TJsonProxyInfo{TProxyType::Single, "ZAV_File", "Program", TVariantValue::OfText("x")}),
              R"({"@proxy":"single","k":"x","class":"ZAV_File","member":"Program"})");
}

// The writer takes each class's description from the model it was made with.
TEST(ObjectGraphWriterTest, DescribesClassesThroughItsMappingModel) {
    // Records each class name the writer asks about and then delegates to the default, so the
    // output must equal a default writer's.
    struct CountingModel : TGraphMappingModel {
        mutable std::vector<std::string> asked;
        const GraphClass& ClassOf(const rt::ClassType& type) const override {
            asked.push_back(type.name());
            return TGraphMappingModel::ClassOf(type);
        }
    } model;
    ExampleFile example;
    TStrelbyJsonSerializer writer(model);
    EXPECT_EQ(writer.ToJson(&example.area), TStrelbyJsonSerializer().ToJson(&example.area));
    // Once per entity written whole (the root first), none for the references.
    ASSERT_EQ(model.asked.size(), 3u);
    EXPECT_EQ(model.asked[0], "TIBF_Area");
    // Only the root's position is fixed, so the rest are sorted before comparing.
    std::sort(model.asked.begin() + 1, model.asked.end());
    EXPECT_EQ(model.asked, (std::vector<std::string>{"TIBF_Area", "TIBF_AreaItem", "TIBF_File"}));
}

TEST(ObjectGraphWriterTest, WritesValuesInTheirForms) {
    TIBF_Area area;
    // Large and small doubles are expected in exponent form with a capital E. 2.5 and 0.000025
    // stay plain.
    area.SetWidth(NullableDouble(1e20));
    area.SetDepth(NullableDouble(1.5e-7));
    area.SetHeight(NullableDouble(2.5));
    area.SetExistingWatts(NullableDouble(2.5e-5));
    // An empty GUID is written as null, like an unset ID.
    area.SetCompareID(NullableGUID(TGUID{}));
    TStrelbyJsonSerializer writer;
    const std::string text = writer.ToJson(&area);
    // Unset members take their empty forms: null for the GUID and the nullable integer, "" for the
    // date and the string.
    for (const char* part : {R"("Width":1E20)", R"("Depth":1.5E-7)", R"("Height":2.5)", R"("ExistingWatts":0.000025)", R"("CompareID":null)",
                             R"("ID":null)", R"("LastModifiedDate":"")", R"("AreaCount":null)", R"("Name":"")"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(ObjectGraphWriterTest, WritesBase64MembersInLinesOf76) {
    TIBF_File file;
    // 100 bytes make 136 base64 characters (ceil(100/3)*4). That gives one break at 76, and the
    // remaining 60 characters fit on the second line without another break.
    file.SetFileMeasures(NullableString(std::string(100, 'm')));
    // An empty string is written as "", not null, so it stays distinct from an unset member.
    file.SetFileProposals(NullableString(""));
    TStrelbyJsonSerializer writer;
    const json written = json::parse(writer.ToJson(&file));
    const std::string measures = written["FileMeasures"];
    EXPECT_EQ(measures.find("\r\n"), 76u);
    EXPECT_EQ(measures.find("\r\n", 77), std::string::npos);
    EXPECT_EQ(written["FileProposals"], "");
    // Only the three named members travel as base64.
    file.SetFileNotes(NullableString("[]"));
    // FileNotes is not one of the base64 members, so "[]" appears as is.
    EXPECT_EQ(json::parse(writer.ToJson(&file))["FileNotes"], "[]");
}

TEST(ObjectGraphWriterTest, LaterMeetingsAreReferences) {
    ExampleFile example;
    // The new item is met after the file (1), area (2) and first item (3), so it gets $id 4.
    TIBF_AreaItem second;
    second.SetArea(&example.area);
    example.area.GetAreaItems().push_back(&second);
    // The same item twice in the list: the second is a reference to the first.
    example.area.GetAreaItems().push_back(&example.item);
    TStrelbyJsonSerializer writer;
    const json items = json::parse(writer.ToJson(&example.file))["Areas"][0]["AreaItems"];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1]["$id"], 4);
    EXPECT_EQ(items[1]["Area"], json::parse(R"({"$ref":2})"));
    // The first item listed again is written only as a reference to its number.
    EXPECT_EQ(items[2], json::parse(R"({"$ref":3})"));
}

TEST(ObjectGraphWriterTest, LoadsAnUnloadedListAndWritesItWhole) {
    ExampleFile example;
    const GraphWriteMember* areas = nullptr;
    // The Areas member is found through the writer's class description, so the test installs its
    // loader on the same holder the writer reads.
    for (const GraphWriteMember& member : GraphClassOf(example.file.rtClass()).writeMembers())
        if (member.key == "Areas") areas = &member;
    ASSERT_NE(areas, nullptr);
    // Sets the holder loaded with the area twice. The result has two entries, not three, so the
    // loaded list replaces the one ExampleFile built.
    struct Loader {
        const HolderAccess* access;
        std::vector<rt::Object*> entities;
        int calls = 0;
        void Load(LazyBase& holder) {
            ++calls;
            access->setLoaded(holder, entities);
        }
    } loader{&areas->association->access(), {&example.area, &example.area}};
    // Installing a loader makes the list count as unloaded, so writing must call the loader first.
    areas->association->access().holder(example.file).SetLoader(MakeCallback<&Loader::Load>(&loader));
    TStrelbyJsonSerializer writer;
    const json written = json::parse(writer.ToJson(&example.file));
    // Writing calls the loader exactly once.
    EXPECT_EQ(loader.calls, 1);
    ASSERT_EQ(written["Areas"].size(), 2u);
    EXPECT_EQ(written["Areas"][0]["Name"], "Office");
    // The second copy of the area is a reference to its number 2.
    EXPECT_EQ(written["Areas"][1], json::parse(R"({"$ref":2})"));
}

TEST(ObjectGraphWriterTest, LeavesOutExcludedFields) {
    ExampleFile example;
    TStrelbyJsonSerializer writer;
    // Names are matched against field names ignoring case. "ffileid" drops FileID and "FAREAS"
    // drops Areas, while other members stay.
    writer.excludedPropertyNames = {"ffileid", "FAREAS"};
    const json written = json::parse(writer.ToJson(&example.file));
    EXPECT_FALSE(written.contains("FileID"));
    EXPECT_FALSE(written.contains("Areas"));
    EXPECT_TRUE(written.contains("FileState"));
}

TEST(ObjectGraphWriterTest, WritesTheKindsNoEntityHas) {
    testing::RegisterGraphKinds();
    testing::TGraphKinds kinds, linked;
    kinds.FWide = u'\u00e9';
    // The 64-bit maximum must appear as its exact integer digits.
    kinds.FBig = std::numeric_limits<std::int64_t>::max();
    kinds.FBytes = {'a', 'b', 'c'};
    linked.FID = NumberedGuid(9);
    linked.FBig = -1;
    kinds.FLink.Set(&linked);
    TStrelbyJsonSerializer writer;
    const std::string text = writer.ToJson(&kinds);
    // A zero char is written as "". The unset blob and the empty variant are written as null, and
    // empty lists as []. Link carries SyncOIDOnlyAttribute, so only its markers and ID appear.
    EXPECT_EQ(text, R"({"$typename":"ZAV_GraphKinds","$id":1,"$selfcontained":true,"ID":null,"Ansi":"",)"
                    R"("Wide":"\u00E9","Big":9223372036854775807,"Bytes":"OM9Z","Blob":null,"Variant":null,)"
                    R"("Friends":[],"Link":{"$typename":"ZAV_GraphKinds","$id":2,)"
                    R"("ID":"{00000000-0000-0000-0000-000000000009}"},"Peer":null,"Children":[]})");
    // An entity met first as an identifier stays one: its later meetings are references.
    linked.FLink.Set(&kinds);
    kinds.FAnsi = 'x';
    // A cleared byte array is written as null, unlike an empty blob, which is written as "".
    kinds.FBytes.clear();
    const json written = json::parse(writer.ToJson(&kinds));
    EXPECT_EQ(written["Ansi"], "x");
    EXPECT_TRUE(written["Bytes"].is_null());
    EXPECT_FALSE(written["Link"].contains("Big"));
}

// name labels the test case, value is the variant, and text is the JSON expected for the stub key.
struct VariantRow {
    const char* name;
    TVariantValue value;
    std::string text;
};

// Lets gtest print a row by its name and expected text when a case fails.
void PrintTo(const VariantRow& row, std::ostream* os) { PrintRow(os, row.name, row.text); }

class VariantFormTest : public ::testing::TestWithParam<VariantRow> {};

// A variant written as the key of a stub.
TEST_P(VariantFormTest, WritesTheStubKeyInItsForm) {
    const TJsonProxyInfo info{TProxyType::Single, "ZAV_File", "Program", GetParam().value};
    EXPECT_EQ(TStrelbyJsonSerializer().ToJson(info),
              R"({"$proxy":"single","key":)" + GetParam().text + R"(,"class":"ZAV_File","member":"Program"})");
}

using Variant = TVariantValue;
using VariantType = TVariantValue::Type;

// Reals stay plain down to 1E-5 and switch to exponent form below it. 9.999999999999999E-6 rounds
// to 0.00001 and stays plain, while 9.9E-6 does not. Currency is an integer in ten-thousandths:
// 12345 becomes 1.2345. A Date is written as a quoted date only, and Boolean 1 as true.
INSTANTIATE_TEST_SUITE_P(
    Forms, VariantFormTest,
    ::testing::Values(VariantRow{"Empty", Variant(), "null"}, VariantRow{"Null", Variant::Null(), "null"},
                      VariantRow{"SmallInt", Variant::OfInteger(VariantType::SmallInt, -5), "-5"},
                      VariantRow{"LongWord", Variant::OfInteger(VariantType::LongWord, 4294967295), "4294967295"},
                      VariantRow{"Int64", Variant::OfInteger(VariantType::Int64, std::numeric_limits<std::int64_t>::min()),
                                 "-9223372036854775808"},
                      VariantRow{"UInt64", Variant::OfUnsigned(std::numeric_limits<std::uint64_t>::max()),
                                 "18446744073709551615"},
                      VariantRow{"Double", Variant::OfReal(VariantType::Double, 1.5E-7), "1.5E-7"},
                      VariantRow{"Single", Variant::OfReal(VariantType::Single, 1E20), "1E20"},
                      // Plain down to 0.00001, one decade lower than the project file's numbers.
                      VariantRow{"TenThousandth", Variant::OfReal(VariantType::Double, 1E-4), "0.0001"},
                      VariantRow{"HundredThousandth", Variant::OfReal(VariantType::Double, 1E-5), "0.00001"},
                      VariantRow{"FractionOfHundredThousandth", Variant::OfReal(VariantType::Double, -2.5E-5), "-0.000025"},
                      VariantRow{"FifteenDigitsAtHundredThousandth",
                                 Variant::OfReal(VariantType::Double, 1.23456789012345E-5), "0.0000123456789012345"},
                      VariantRow{"RoundsUpToHundredThousandth", Variant::OfReal(VariantType::Double, 9.999999999999999E-6),
                                 "0.00001"},
                      VariantRow{"BelowHundredThousandth", Variant::OfReal(VariantType::Double, 9.9E-6), "9.9E-6"},
                      VariantRow{"CurrencyBelowOne", Variant::OfInteger(VariantType::Currency, 1), "0.0001"},
                      VariantRow{"Currency", Variant::OfInteger(VariantType::Currency, 12345), "1.2345"},
                      VariantRow{"Date", Variant::OfReal(VariantType::Date, EncodeDate(2023, 3, 20)), R"("2023-03-20")"},
                      VariantRow{"Text", Variant::OfText("{00000000-0000-0000-0000-000000000002}"),
                                 R"("{00000000-0000-0000-0000-000000000002}")"},
                      VariantRow{"Boolean", Variant::OfInteger(VariantType::Boolean, 1), "true"},
                      VariantRow{"ErrorCode", Variant::OfInteger(VariantType::Error, 10), "10"}),
    RowName());

TEST(ObjectGraphWriterTest, WritesStubsAndRefusesOtherVariants) {
    TStrelbyJsonSerializer writer;
    // A list proxy writes "list" where the single proxy writes "single".
    EXPECT_EQ(writer.ToJson(TJsonProxyInfo{TProxyType::List, "ZAV_File", "Areas", TVariantValue::OfText("k")}),
              R"({"$proxy":"list","key":"k","class":"ZAV_File","member":"Areas"})");
    // The key of a blob stub is written in its variant form, here the integer 7.
    EXPECT_EQ(writer.ToJson(TBlobInfo{"ZAV_GraphKinds", "Blob", TVariantValue::OfInteger(TVariantValue::Type::Int64, 7)}),
              R"({"$lazyblob":true,"key":7,"class":"ZAV_GraphKinds","member":"Blob"})");
    // A dispatch interface has no JSON form.
    try {
        writer.ToJson(TJsonProxyInfo{TProxyType::Single, "C", "M", TVariantValue::OfInteger(static_cast<TVariantValue::Type>(9), 0)});
        FAIL() << "no error";
    } catch (const EVariantTypeNotSupported& error) {
        // The message names the variant type by its number.
        EXPECT_STREQ(error.what(), "Could not convert variant of type 9 to a Json value");
    }
}

// Reads nothing and counts the attempts.
class UnreadBlob final : public TBlobController {
public:
    // Gives the stub info the writer should emit in place of the content.
    const TBlobInfo& Info() const override { return info; }
    // Counts calls, so the test can show that writing never reads the blob.
    std::vector<std::uint8_t> ReadBlob() override {
        ++reads;
        return {};
    }
    TBlobInfo info{"ZAV_GraphKinds", "Blob", TVariantValue::OfText("{00000000-0000-0000-0000-000000000001}")};
    int reads = 0;
};

TEST(ObjectGraphWriterTest, WritesBlobsAndVariantMembers) {
    testing::RegisterGraphKinds();
    testing::TGraphKinds kinds;
    kinds.FVariant = TVariantValue::OfReal(TVariantValue::Type::Double, 2.5);
    TStrelbyJsonSerializer writer;
    auto blobText = [&] { return json::parse(writer.ToJson(&kinds))["Blob"]; };
    // An unset blob is written as null, and empty content as "". Other content is written as
    // encoded text.
    EXPECT_TRUE(blobText().is_null());
    kinds.FBlob.SetContent(std::vector<std::uint8_t>{});
    EXPECT_EQ(blobText(), "");
    kinds.FBlob.SetContent(std::vector<std::uint8_t>{'a', 'b'});
    EXPECT_EQ(blobText(), "OM8=");
    // A Double variant member is written as a plain JSON number.
    EXPECT_EQ(json::parse(writer.ToJson(&kinds))["Variant"], 2.5);
    // An unread blob is named by its stub, not read.
    auto controller = std::make_shared<UnreadBlob>();
    kinds.FBlob.SetController(controller);
    // With a controller, the blob is written as the same stub that ToJson gives for the
    // controller's info.
    EXPECT_EQ(blobText(), json::parse(writer.ToJson(controller->info)));
    EXPECT_EQ(controller->reads, 0);
    // The content was neither read nor loaded by writing.
    EXPECT_FALSE(kinds.FBlob.IsLoaded());
}

TEST(ObjectGraphWriterTest, WritesARootListAsOneNumberedArray) {
    testing::RegisterGraphKinds();
    testing::TGraphKinds first, second;
    first.FID = NumberedGuid(1);
    second.FID = NumberedGuid(2);
    second.FPeer.Set(&first);
    TStrelbyJsonSerializer writer;
    // Elements share one numbering. second's Peer refers back to first's number, and the third
    // element, being first again, is only a reference.
    const json written = json::parse(writer.ToJson(rt::Value::of(std::vector<testing::TGraphKinds*>{&first, &second, &first})));
    ASSERT_TRUE(written.is_array());
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0]["$id"], 1);
    // Elements of a root list carry no $selfcontained marker.
    EXPECT_FALSE(written[0].contains("$selfcontained"));
    EXPECT_EQ(written[1]["$id"], 2);
    EXPECT_EQ(written[1]["Peer"], json::parse(R"({"$ref":1})"));
    EXPECT_EQ(written[2], json::parse(R"({"$ref":1})"));
    // An empty root list is written as [].
    EXPECT_EQ(writer.ToJson(rt::Value::of(std::vector<testing::TGraphKinds*>{})), "[]");
    // An entity held in a value is written as the document root.
    EXPECT_EQ(writer.ToJson(rt::Value::of(&first)), writer.ToJson(&first));
}

TEST(ObjectGraphWriterTest, RefusesMembersWithoutAForm) {
    testing::RegisterGraphKinds();
    testing::TGraphUnsupported unsupported;
    TStrelbyJsonSerializer writer;
    try {
        writer.ToJson(&unsupported);
        FAIL() << "no error";
    } catch (const EMemberTypeNotSupported& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot serialize/deserialize member \"TIGraphUnsupported.FFlags\". Unsupported type: set of TGraphFlag");
    }
}

}  // namespace
}  // namespace dral
