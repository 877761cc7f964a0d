// The program's value-list documents: keys exactly as the service writes them, order kept.
#include "model/value_list_models.h"

#include <gtest/gtest.h>

#include "model/json_document.h"

namespace dral {
namespace {

// The values text is already in the exact key spelling and order the writer produces, so writing
// the parsed document back must give the same bytes. The second list's empty Values array has to
// survive that round trip rather than being dropped.
TEST(ValueListModels, ReadAndWriteTheServiceKeys) {
    const std::string values =
        R"({"items":[{"ValueListTypeName":"ZAV_VL_Color","Values":["red","green"]},)"
        R"({"ValueListTypeName":"ZAV_VL_Size","Values":[]}]})";
    auto lists = ReadJsonDocument<TQDEModel_ValueListValues>(values);
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->items.size(), 2u);
    EXPECT_EQ(lists->items[0].ValueListTypeName, "ZAV_VL_Color");
    EXPECT_EQ(lists->items[0].Values, (std::vector<std::string>{"red", "green"}));
    EXPECT_EQ(WriteJsonDocument(*lists), values);

    // This document mixes a capitalised key with the lower-case "value" key, so the round trip
    // checks that both spellings are kept as they are.
    const std::string overrides = R"({"items":[{"ValueListTypeName":"ZAV_VL_Color","value":true}]})";
    auto entries = ReadJsonDocument<TQDEModel_ValueListOverrideManualEntries>(overrides);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->items.size(), 1u);
    EXPECT_TRUE(entries->items[0].value);
    EXPECT_EQ(WriteJsonDocument(*entries), overrides);
}

// Keys are compared with case: the lower-case spellings are not recognised, so the entry is still
// created but keeps its default empty name and empty values instead of failing.
TEST(ValueListModels, KeysMatchWithRegardToCase) {
    auto lists = ReadJsonDocument<TQDEModel_ValueListValues>(R"({"items":[{"valuelisttypename":"X","values":["a"]}]})");
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->items.size(), 1u);
    EXPECT_EQ(lists->items[0].ValueListTypeName, "");
    EXPECT_TRUE(lists->items[0].Values.empty());
    // A recognised key holding the wrong JSON type (a string where a boolean is needed) raises
    // EJsonDocumentError, unlike an unknown key, which is passed over.
    EXPECT_THROW(ReadJsonDocument<TQDEModel_ValueListOverrideManualEntries>(R"({"items":[{"value":"yes"}]})"),
                 EJsonDocumentError);
}

}  // namespace
}  // namespace dral
