// Code insight on Pascal units: the chain at the caret, completion lists for a registered host
// object with their texts, kinds and preselection, parameter hints, and an editor text that is
// compiled silently without touching the unit's source.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/code_insight.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "platform/rt/builder.h"
#include "platform/utf.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

class TInsightHost : public rt::Object {
    DRAL_RT_CLASS(TInsightHost)
};

void RegisterTypes() {
    static const bool done = [] {
        rt::ClassBuilder<TInsightHost>("TInsightHost", "UCodeInsightTest");
        return true;
    }();
    (void)done;
}

UString U(std::string_view text) { return UString::FromUtf8(text); }

constexpr const char* kSource =
    "var Counter;\n"
    "procedure Reset;\n"
    "begin\n"
    "  Counter := 0;\n"
    "end;\n"
    "function Twice(a: Integer): Integer;\n"
    "var Local;\n"
    "begin\n"
    "  Result := a * 2;\n"
    "end;\n"
    "begin\n"
    "  Reset;\n"
    "end.\n";

class CodeInsightTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        TdiClass& cls = *scripter->Classes()->AddClassByRTTI(&rt::classOf<TInsightHost>(), "TInsightHost");
        cls.DefineProp("Items", tkInteger, nothing.Proc(), {}, nullptr, false, 1);
        cls.DefineMethod("GetProperty", 1, tkVariant, nullptr, nothing.Proc(), false, 0, "Name: string");
        cls.DefineMethod("Refresh", 0, tkNone, nullptr, nothing.Proc());
        cls.DefineMethod("GetName", 0, tkString, nullptr, nothing.Proc());
        scripter->InternalClass()->AddObject("Dral", &host);
        SetSourceText(*scripter, kSource);
    }

    TdiScript& Unit() { return *scripter->CurrentScript(); }

    // The list at the end of `text` (the source with a line typed before the main block's end).
    std::vector<std::string> ListAt(std::string text, std::int32_t& defaultIndex, bool withKinds = false) {
        // Editor text has CR LF line ends; the caret is where "|" stands.
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
        std::vector<std::string> texts;
        const std::int32_t caret = static_cast<std::int32_t>(text.find('|')) + 1;
        TScripterCodeInsight real(Unit(), U(text.erase(static_cast<std::size_t>(caret - 1), 1)));
        real.SetContext(&context);
        for (const TCompletionEntry& entry : real.CreateCodeCompletionList(caret, defaultIndex)) {
            texts.push_back(entry.Text.ToUtf8() + (withKinds ? " #" + std::to_string(entry.Kind) : ""));
        }
        return texts;
    }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TInsightHost host;
    Callback nothing{[](TdiMachineCall&) {}};
    TCodeInsightContext context;
};

TEST_F(CodeInsightTest, ExtractExpressionDropsArgumentLists) {
    TScripterCodeInsight insight(Unit(), UString());
    struct Row {
        const char* text;
        std::int32_t pos;  // 0: the end of the text
        const char* chain;
    };
    const Row rows[] = {
        {"x := Foo(1, 2).Bar[3].Ba", 0, "Foo.Bar.Ba"},
        {"x := Dral.", 0, "Dral."},
        {"x := Dral.GetName", 9, "Dral.GetName"},  // a caret inside a name runs on to its end
        {"  ", 0, ""},
        {"a + b", 0, "b"},
    };
    for (const Row& row : rows) {
        const std::u16string text = Utf8ToUtf16(row.text);
        const std::int32_t pos = row.pos ? row.pos : static_cast<std::int32_t>(text.size()) + 1;
        EXPECT_EQ(insight.ExtractExpression(text, pos).ToUtf8(), row.chain) << row.text;
    }
    EXPECT_EQ(TScripterCodeInsight::SplitList(U("Dral."), u".").size(), 1u);
    EXPECT_TRUE(TScripterCodeInsight::SplitList(U(""), u".").empty());
}

TEST_F(CodeInsightTest, MembersOfARegisteredObjectAreListedSortedWithTheirHintsAndKinds) {
    const std::string before = Utf16ToUtf8(Unit().SourceCode().Text());
    std::int32_t defaultIndex = 0;
    const std::string text = std::string(kSource).insert(std::string(kSource).find("end.\n"), "  Dral.|\n");
    EXPECT_EQ(ListAt(text, defaultIndex, true),
              (std::vector<std::string>{"GetName: string #2", "GetProperty(Name: string) #2", "Items[Index] #0", "Refresh #1"}));
    EXPECT_EQ(defaultIndex, -1);
    EXPECT_EQ(context.LastUsedToken().ToUtf8(), "TINSIGHTHOST");
    // The unit's own source is unchanged, and its next compile runs it as before.
    EXPECT_EQ(Utf16ToUtf8(Unit().SourceCode().Text()), before);
    EXPECT_FALSE(Unit().SilentCompiled());
    EXPECT_NO_THROW(scripter->Compile());
    EXPECT_EQ(VarToStr(scripter->ExecuteSubroutine(U("Twice"), IntToScriptValue(4))).ToUtf8(), "8");

    // (Members defined without type information show no type text; a typed one reads
    // "GetName: string".)
    // A choice recorded under the class's chain is preselected; the newest matching one wins.
    context.LastEntries().Add(U("TInsightHost"), U("GetName"));
    context.LastEntries().Add(U("TInsightHost"), U("GetProperty"));
    context.LastEntries().Add(U("TOther"), U("GetName"));
    const std::string get = std::string(kSource).insert(std::string(kSource).find("end.\n"), "  Dral.Get|\n");
    const std::vector<std::string> list = ListAt(get, defaultIndex);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(defaultIndex, 1);
    EXPECT_EQ(list[1], "GetProperty(Name: string)");
}

TEST_F(CodeInsightTest, UnqualifiedNamesListRoutinesGlobalsAndTheScopesLocals) {
    std::int32_t defaultIndex = 0;
    const std::string inTwice = std::string(kSource).insert(std::string(kSource).find("  Result"), "  Lo|\n");
    EXPECT_EQ(ListAt(inTwice, defaultIndex, true), (std::vector<std::string>{"Local #16"}));
    const std::string main = std::string(kSource).insert(std::string(kSource).find("end.\n"), "  T|\n");
    // The constant True is a member of the internal default instance, reachable unqualified.
    EXPECT_EQ(ListAt(main, defaultIndex, true), (std::vector<std::string>{"True #16", "Twice(a: Integer): Integer #18"}));
    // A chain whose second link resolves to nothing lists nothing.
    const std::string broken = std::string(kSource).insert(std::string(kSource).find("end.\n"), "  Dral.Nothing.|\n");
    EXPECT_TRUE(ListAt(broken, defaultIndex).empty());
    EXPECT_EQ(defaultIndex, -1);
}

TEST_F(CodeInsightTest, ParameterHints) {
    TScripterCodeInsight insight(Unit(), U(kSource));
    EXPECT_EQ(insight.GetParameterHint(U("Reset"), 1).ToUtf8(), "<no parameters expected>");
    EXPECT_EQ(insight.GetParameterHint(U("Twice"), 1).ToUtf8(), "a: Integer");
    EXPECT_EQ(insight.GetParameterHint(U("NoSuchName"), 1).ToUtf8(), "");

    struct Row {
        const char* text;
        bool found;
        const char* token;
        std::int32_t index;
    };
    const Row rows[] = {
        {"Foo(a, (b + c", true, "Foo", 1},
        {"x := Dral.GetProperty('a, b', ", true, "Dral.GetProperty", 1},
        {"Foo(a; Bar(b, c, d", true, "Bar", 2},
        {"Foo(a);", false, "", 0},
    };
    for (const Row& row : rows) {
        const std::u16string text = Utf8ToUtf16(row.text);
        TScripterCodeInsight hint(Unit(), UString(std::u16string_view(text)));
        UString token;
        std::int32_t index = -1;
        EXPECT_EQ(hint.GetParameterHintInfo(static_cast<std::int32_t>(text.size()) + 1, token, index), row.found) << row.text;
        if (row.found) {
            EXPECT_EQ(token.ToUtf8(), row.token) << row.text;
            EXPECT_EQ(index, row.index) << row.text;
        }
    }
}

}  // namespace
}  // namespace dral
