// The global script properties document.
#include "model/global_properties.h"

#include <gtest/gtest.h>

#include "model/json_document.h"

namespace dral {
namespace {

// Copies the listed name–value pairs into the items of a new set, keeping their order.
GlobalProperties Set(std::initializer_list<GlobalProperty> items) {
    GlobalProperties set;
    set.items = items;
    return set;
}

struct WriteRow {
    const char* name;
    GlobalProperties set;
    const char* expected;
};

TEST(GlobalProperties, WritesTheExactText) {
    WriteRow rows[] = {
        {"TwoItems", Set({{"a", "1"}, {"b", "x"}}),
         R"({"items":[{"name":"a","value":"1"},{"name":"b","value":"x"}]})"},
        {"Empty", Set({}), R"({"items":[]})"},
        {"Escapes", Set({{"caf\xC3\xA9", "a/b"}, {"smile", "\xF0\x9F\x98\x80"}}),
         R"({"items":[{"name":"caf\u00E9","value":"a\/b"},{"name":"smile","value":"\uD83D\uDE00"}]})"},
        {"QuotesAndEmpty", Set({{"q\"", ""}}), R"({"items":[{"name":"q\"","value":""}]})"},
    };
    for (const WriteRow& row : rows) EXPECT_EQ(row.set.ToJSONString(), row.expected) << row.name;
}

TEST(GlobalProperties, CreateFromStringGivesEmptySetForEmptyTextAndEmptyObject) {
    // An "items" of null reads like a missing one and leaves the list empty. Only a document that
    // is null as a whole gives no set.
    for (const char* text : {"", "{}", R"({"items":[]})", R"({"items":null})"}) {
        auto set = GlobalProperties::CreateFromString(text);
        ASSERT_NE(set, nullptr) << text;
        EXPECT_TRUE(set->items.empty()) << text;
    }
}

TEST(GlobalProperties, CreateFromStringGivesNoSetForNullAndBlanks) {
    EXPECT_EQ(GlobalProperties::CreateFromString("null"), nullptr);
    EXPECT_EQ(GlobalProperties::CreateFromString("  "), nullptr);
}

TEST(GlobalProperties, CreateFromStringFailsForATextThatIsNoObject) {
    // ADD_FAILURE reports a text that is read without error. An exception of any other type
    // escapes and fails the test.
    for (const char* text : {"[]", "abc", "42", R"("items")"}) {
        try {
            GlobalProperties::CreateFromString(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EJsonDocumentError& e) {
            EXPECT_STREQ(e.what(), "The input value is not a valid Object");
        }
    }
}

TEST(GlobalProperties, WrittenAndReadBackKeepsNamesValuesAndOrder) {
    // The items are out of alphabetical order and hold a quoted value, non-ASCII text and a slash,
    // so the loop checks both escaping and that order is kept.
    GlobalProperties set = Set({{"zeta", "\"quoted\""}, {"\xC3\x84rger", "\xC3\xBC\xC3\xB6"}, {"alpha", "1/2"}});
    auto back = GlobalProperties::CreateFromString(set.ToJSONString());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->items.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back->items[i].name, set.items[i].name);
        EXPECT_EQ(back->items[i].value, set.items[i].value);
    }
}

TEST(GlobalProperties, MissingMembersOfAnItemStayEmpty) {
    // Keys are case-sensitive: "Name" is not read, so the second item's name stays empty while its
    // value is still read.
    auto set = GlobalProperties::CreateFromString(R"({"items":[{"name":"only"},{"Name":"x","value":"v"}]})");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->items.size(), 2u);
    EXPECT_EQ(set->items[0].value, "");
    EXPECT_EQ(set->items[1].name, "");
}

TEST(GlobalProperties, IndexOfNameIgnoresCase) {
    // "Foo" and "foo" both match "FOO", and the result 0 shows the first match is returned.
    // Letters outside ASCII are folded too, and a name that is not found gives -1.
    GlobalProperties set = Set({{"Foo", "1"}, {"\xC3\x89t\xC3\xA9", "2"}, {"foo", "3"}});
    EXPECT_EQ(set.IndexOfName("FOO"), 0);
    EXPECT_EQ(set.IndexOfName("\xC3\xA9T\xC3\x89"), 1);
    EXPECT_EQ(set.IndexOfName("bar"), -1);
}

}  // namespace
}  // namespace dral
