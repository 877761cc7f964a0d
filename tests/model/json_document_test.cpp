// The reading rules shared by every JSON document class.
#include "model/json_document.h"

#include <gtest/gtest.h>

namespace dral {
namespace {

// A document with one member of each kind the rules cover.
struct SampleChild {
    // The only member of the child, so the object arrays and the single pointer of the parent can
    // be checked by one label.
    std::string label;
    void WriteJSON(JsonWriter& w) const {
        w.BeginObject();
        WriteMember(w, "label", label);
        w.EndObject();
    }
    void ReadJSON(const nlohmann::json& o) { ReadMember(o, "label", label); }
};

struct SampleDocument {
    // Starts as "unset", so a test can tell whether a read left the member untouched.
    std::string text = "unset";
    bool flag = false;
    int32_t count = 0;
    uint32_t color = 0;
    double size = 0;
    JsonDateTime changed;
    std::vector<std::string> pages;
    std::vector<SampleChild> children;
    std::unique_ptr<SampleChild> single;

    // Only "Text" is capitalised, so a lower-case "text" key in a test shows that keys are matched
    // with case.
    void WriteJSON(JsonWriter& w) const {
        w.BeginObject();
        WriteMember(w, "Text", text);
        WriteMember(w, "flag", flag);
        WriteMember(w, "count", count);
        WriteMember(w, "color", color);
        WriteMember(w, "size", size);
        WriteMember(w, "changed", changed);
        WriteMember(w, "pages", pages);
        WriteMember(w, "children", children);
        WriteMember(w, "single", single);
        w.EndObject();
    }
    void ReadJSON(const nlohmann::json& o) {
        ReadMember(o, "Text", text);
        ReadMember(o, "flag", flag);
        ReadMember(o, "count", count);
        ReadMember(o, "color", color);
        ReadMember(o, "size", size);
        ReadMember(o, "changed", changed);
        ReadMember(o, "pages", pages);
        ReadMember(o, "children", children);
        ReadMember(o, "single", single);
    }
};

TEST(JsonDocument, NullAndBlanksGiveNoDocument) {
    // Blanks around null still count as null, and empty or blank text gives no document instead of
    // an error.
    for (const char* text : {"", "   ", " \r\n\t", "null", " null "}) {
        EXPECT_EQ(ReadJsonDocument<SampleDocument>(text), nullptr) << '"' << text << '"';
    }
}

TEST(JsonDocument, AnythingButAnObjectFails) {
    // "{} x" shows that text after a complete object is refused rather than ignored.
    for (const char* text : {"[]", "1", "\"x\"", "true", "{", "{\"Text\":}", "nul", "{} x"}) {
        try {
            ReadJsonDocument<SampleDocument>(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EJsonDocumentError& e) {
            EXPECT_STREQ(e.what(), kInvalidJsonObjectMessage) << text;
        }
    }
}

TEST(JsonDocument, MissingKeysKeepConstructedValues) {
    // Both a key of the wrong case and a member set to null keep the constructed value. A missing
    // object member stays null.
    auto doc = ReadJsonDocument<SampleDocument>(R"({"text":"other case","count":null})");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->text, "unset");  // keys match with regard to case
    EXPECT_EQ(doc->count, 0);
    EXPECT_EQ(doc->single, nullptr);
}

TEST(JsonDocument, ReadsEveryMemberKind) {
    auto doc = ReadJsonDocument<SampleDocument>(
        R"({"Text":"caf\u00E9 \/ \uD83D\uDE00","flag":true,"count":-7,"color":4294967295,"size":2.5,)"
        R"("changed":"2023-03-20T14:05:09.123Z","pages":["p1","p2"],)"
        R"("children":[{"label":"a"},null,{"label":"b"}],"single":{"label":"s"},"unknown":1})");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->text, "caf\xC3\xA9 / \xF0\x9F\x98\x80");
    EXPECT_TRUE(doc->flag);
    EXPECT_EQ(doc->count, -7);
    EXPECT_EQ(doc->color, 4294967295u);
    EXPECT_EQ(doc->size, 2.5);
    EXPECT_EQ(doc->changed, (JsonDateTime{2023, 3, 20, 14, 5, 9, 123}));
    EXPECT_EQ(doc->pages, (std::vector<std::string>{"p1", "p2"}));
    // The null between the two children is dropped, so "b" lands at index 1, not 2.
    ASSERT_EQ(doc->children.size(), 2u);
    EXPECT_EQ(doc->children[1].label, "b");
    ASSERT_NE(doc->single, nullptr);
    EXPECT_EQ(doc->single->label, "s");
}

TEST(JsonDocument, WrongMemberTypeFailsNamingTheKey) {
    struct Row {
        const char* text;
        const char* key;
    };
    // Each row is of the wrong kind or out of range: 2147483648 is one past the int32 maximum, 1.5
    // is not whole, -1 is below the uint32 range, 1 is not a bool, and "yesterday" is not a date.
    for (Row row : {Row{R"({"Text":5})", "Text"}, Row{R"({"count":2147483648})", "count"},
                    Row{R"({"count":1.5})", "count"}, Row{R"({"color":-1})", "color"},
                    Row{R"({"flag":1})", "flag"}, Row{R"({"changed":"yesterday"})", "changed"},
                    Row{R"({"pages":[1]})", "pages"}, Row{R"({"children":{}})", "children"},
                    Row{R"({"single":[]})", "single"}}) {
        try {
            ReadJsonDocument<SampleDocument>(row.text);
            ADD_FAILURE() << "no error for " << row.text;
        } catch (const EJsonDocumentError& e) {
            // Only asks that the key appear somewhere in the message, not for an exact message.
            EXPECT_NE(std::string(e.what()).find(row.key), std::string::npos) << e.what();
        }
    }
}

TEST(JsonDocument, WritesEmptyMembersAndMissingObjectsAsNull) {
    SampleDocument doc;
    doc.text = "";
    // The default date is written as the fixed text shown, with milliseconds and "Z". Empty
    // vectors are written as [] and a null pointer as null.
    EXPECT_EQ(WriteJsonDocument(doc),
              R"({"Text":"","flag":false,"count":0,"color":0,"size":0,"changed":"1899-12-30T00:00:00.000Z",)"
              R"("pages":[],"children":[],"single":null})");
}

TEST(JsonDocument, WrittenAndReadBackGivesEqualMembers) {
    SampleDocument doc;
    // Quotes, a back-slash, a slash, a line break and non-ASCII letters, all of which must be
    // escaped and read back.
    doc.text = "\"quoted\" \xC3\xA9t\xC3\xA9 \\ /\n";
    doc.flag = true;
    // Written as a subtraction because the literal 2147483648 does not fit an int, so this keeps
    // the int32 minimum an int expression.
    doc.count = -2147483647 - 1;
    doc.size = 0.1;
    doc.changed = {2024, 2, 29, 23, 59, 59, 999};
    doc.pages = {"", "\xE2\x82\xAC"};
    doc.children.push_back({"child"});
    doc.single = std::make_unique<SampleChild>(SampleChild{"one"});
    std::string text = WriteJsonDocument(doc);
    for (char c : text) ASSERT_LT(static_cast<unsigned char>(c), 128u) << text;
    auto back = ReadJsonDocument<SampleDocument>(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text, doc.text);
    EXPECT_EQ(back->count, doc.count);
    EXPECT_EQ(back->size, doc.size);
    EXPECT_EQ(back->changed, doc.changed);
    EXPECT_EQ(back->pages, doc.pages);
    EXPECT_EQ(back->children[0].label, "child");
    EXPECT_EQ(back->single->label, "one");
    // Writing the copy again must give the same text, so doubles such as 0.1 and the date must be
    // written in a form that reads back to the same value.
    EXPECT_EQ(WriteJsonDocument(*back), text);
}

TEST(ParseJsonDateTime, AcceptsShorterFormsAndRejectsOthers) {
    // Missing time parts become zero, and fraction digits past the third are dropped, not rounded:
    // ".1234567" gives 123.
    EXPECT_EQ(ParseJsonDateTime("2023-03-20"), (JsonDateTime{2023, 3, 20, 0, 0, 0, 0}));
    EXPECT_EQ(ParseJsonDateTime("2023-03-20T14:05"), (JsonDateTime{2023, 3, 20, 14, 5, 0, 0}));
    EXPECT_EQ(ParseJsonDateTime("2023-03-20T14:05:09Z"), (JsonDateTime{2023, 3, 20, 14, 5, 9, 0}));
    EXPECT_EQ(ParseJsonDateTime("2023-03-20T14:05:09.1234567Z"), (JsonDateTime{2023, 3, 20, 14, 5, 9, 123}));
    // Refused: a month or day without two digits, a month or hour out of range, a fraction with no
    // digits, a wrong separator, text after "Z", and a sign where a digit must be.
    for (const char* text : {"", "2023-3-20", "2023-13-01", "2023-03-20T25:00", "2023-03-20T14:05:09.Z",
                             "2023-03-20X", "2023-03-20T14:05:09Z+",
                             // A sign is no digit: "-001" was read as year -1, written back as
                             // "-0001", which no longer read, so the document was lost.
                             "-001-01-01", "2023--1-01", "2023-03-20T-1:05"}) {
        EXPECT_FALSE(ParseJsonDateTime(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace dral
