// Area items made from catalogue texts: new objects every call, the base64 with and without its
// line breaks, texts that give no item and texts that fail.
#include "serialization/catalog_item.h"

#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/guid.h"
#include "serialization/object_graph_writer.h"
#include "tests/fixtures/audit_graph.h"

namespace dral {
namespace {

// A minimal area item document with a type name, object id, GUID and name, and no item count.
constexpr char kMinimal[] =
    R"({"$typename":"ZAV_AreaItem","$id":1,"ID":"{00000000-0000-0000-0000-000000000004}","Name":"Troffer 2x4"})";

// Base64 without line breaks.
std::string OneLine(std::string_view text) {
    // EncodeBase64 wraps longer output into CR LF lines; dropping both characters gives the
    // one-line form.
    std::string encoded = EncodeBase64(text);
    std::erase(encoded, '\r');
    std::erase(encoded, '\n');
    return encoded;
}

TEST(CatalogItemTest, MakesANewItemFromTheText) {
    TDeSerializeStringToAreaItem reader;
    const std::string lines = EncodeBase64(kMinimal);
    // Ensures the wrapped form really differs, so the loop reads both forms rather than the same
    // text twice.
    ASSERT_NE(lines.find("\r\n"), std::string::npos);
    for (const std::string& text : {OneLine(kMinimal), lines}) {
        std::unique_ptr<TAreaItemGraph> graph = reader.DeSerializeStringToAreaItem(text);
        ASSERT_NE(graph, nullptr);
        ASSERT_NE(graph->item, nullptr);
        EXPECT_EQ(GUIDToString(graph->item->GetID()), "{00000000-0000-0000-0000-000000000004}");
        EXPECT_EQ(graph->item->GetName(), "Troffer 2x4");
        // An item count absent from the text stays without a value instead of becoming zero.
        EXPECT_FALSE(graph->item->GetItemCount().hasValue());
        EXPECT_EQ(graph->objects.size(), 1u);
    }
    const auto first = reader.DeSerializeStringToAreaItem(OneLine(kMinimal));
    const auto second = reader.DeSerializeStringToAreaItem(OneLine(kMinimal));
    // Each call builds its own item, so two reads of one text give two distinct objects.
    EXPECT_NE(first->item, second->item);
}

TEST(CatalogItemTest, OwnsEveryObjectOfAWrittenItem) {
    testing::AuditGraph source = testing::MakeAuditFile(1, 3);
    TIBF_AreaItem* written = source.file->GetAreas()[0]->GetAreaItems()[2];
    TStrelbyJsonSerializer writer;
    const std::string text = writer.ToJson(written);
    TDeSerializeStringToAreaItem reader;
    const auto graph = reader.DeSerializeStringToAreaItem(EncodeBase64(text));
    ASSERT_NE(graph, nullptr);
    // The item, its area, the area's file and all they hold, each made new.
    EXPECT_EQ(graph->objects.size(), source.objects.size());
    // Writing the rebuilt item again gives exactly the text it came from, and the item keeps index
    // 2 in its rebuilt area.
    EXPECT_EQ(writer.ToJson(graph->item), text);
    EXPECT_EQ(graph->item->GetArea()->GetAreaItems()[2], graph->item);
}

TEST(CatalogItemTest, GivesNoItemOrFails) {
    TDeSerializeStringToAreaItem reader;
    // An empty object, the type ZAV_Nothing and a top-level array give null; cut-off or empty text
    // raise EIncompatibleJsonValueType, as does a number for Name; a ZAV_Area document raises
    // rt::Error.
    EXPECT_EQ(reader.DeSerializeStringToAreaItem(OneLine("{}")), nullptr);
    EXPECT_EQ(reader.DeSerializeStringToAreaItem(OneLine(R"({"$typename":"ZAV_Nothing","ID":"x"})")), nullptr);
    EXPECT_EQ(reader.DeSerializeStringToAreaItem(OneLine("[1]")), nullptr);
    EXPECT_THROW(reader.DeSerializeStringToAreaItem(OneLine("{")), EIncompatibleJsonValueType);
    EXPECT_THROW(reader.DeSerializeStringToAreaItem(""), EIncompatibleJsonValueType);
    EXPECT_THROW(reader.DeSerializeStringToAreaItem(
                     OneLine(R"({"$typename":"ZAV_Area","ID":"{00000000-0000-0000-0000-000000000004}"})")),
                 rt::Error);
    EXPECT_THROW(reader.DeSerializeStringToAreaItem(
                     OneLine(R"({"$typename":"ZAV_AreaItem","ID":"{00000000-0000-0000-0000-000000000004}","Name":1.5,)"
                             R"("B1":"yes"})")),
                 EIncompatibleJsonValueType);
}

}  // namespace
}  // namespace dral
