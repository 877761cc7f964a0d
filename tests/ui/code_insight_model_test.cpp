// The pure parts of the watch list and the editor's code insight: value texts by watch status,
// completion entries' kind words, images and trimming, which methods the word list takes, and
// the engine's caret position for editor text with characters beyond one byte and one unit.
#include "ui/code_insight_model.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/class_members.h"
#include "engine/core/scripter_library.h"
#include "engine/core/value_arrays.h"
#include "tests/fixtures/table_rows.h"
#include "ui/qt_text.h"
#include "ui/watch_list_model.h"

namespace dral {
namespace {

struct WatchTextRow {
    const char* name;
    TWatchStatus status;
    ScriptValue result;
    const char* expected;
};
void PrintTo(const WatchTextRow& row, std::ostream* os) { PrintRow(os, row.name, row.expected); }

class WatchValueTextTest : public ::testing::TestWithParam<WatchTextRow> {};

// The result is shown only under wsEvaluated. The NotEvaluated row carries the integer 5 and still
// expects the status text.
TEST_P(WatchValueTextTest, ShowsTheStatusOrTheValue) {
    // The comparison is done in UTF-8 std::string, so the "é𝄞" row checks that a two-byte
    // character and a character needing a UTF-16 surrogate pair both survive the conversion out of
    // QString.
    EXPECT_EQ(WatchValueText(GetParam().status, GetParam().result).toStdString(), GetParam().expected);
}

// Two elements with no bounds given; the Array row shows them indexed from 0 ("{0: 10}, {1: 20},
// "), and the nested row puts this whole array inside another one.
const ScriptValue kTenTwenty[] = {ScriptValue::Integer(10), ScriptValue::Integer(20)};

INSTANTIATE_TEST_SUITE_P(
    Statuses, WatchValueTextTest,
    ::testing::Values(
        WatchTextRow{"NotEvaluated", wsNotEvaluated, ScriptValue::Integer(5), "(not evaluated)"},
        WatchTextRow{"CompileError", wsCompileError, ScriptValue(), "(compile error on expression)"},
        WatchTextRow{"RuntimeError", wsRuntimeError, ScriptValue(), "(runtime error on expression)"},
        WatchTextRow{"NoProcess", wsProcessNotAvailable, ScriptValue(), "(process not accessible)"},
        WatchTextRow{"Integer", wsEvaluated, ScriptValue::Integer(5), "5"},
        WatchTextRow{"Text", wsEvaluated, ScriptValue::Text(UString(u"é𝄞")), "é𝄞"},
        WatchTextRow{"NullIsEmpty", wsEvaluated, ScriptValue::Null(), ""},
        WatchTextRow{"Array", wsEvaluated, MakeScriptArray(kTenTwenty), "(Array): {0: 10}, {1: 20}, "},
        WatchTextRow{"ArrayFromLowBoundThree", wsEvaluated,
                     [] {
                         // Bound {3, 2} gives the indexes 3 and 4, as the expected text shows.
                         // Elements()[0] is therefore index 3. Index 4 is left unset and prints
                         // nothing after its colon, and every entry, the last included, ends with
                         // ", ".
                         ScriptValue a = MakeScriptArray({ScriptArrayBound{3, 2}});
                         a.MutableArray().Elements()[0] = ScriptValue::Integer(7);
                         return a;
                     }(),
                     "(Array): {3: 7}, {4: }, "},
        WatchTextRow{"NestedArrayShowsItsKindName", wsEvaluated,
                     [] {
                         // An array held as an element is not expanded. Its entry shows the kind
                         // name "Array Variant" in place of its contents.
                         ScriptValue a = MakeScriptArray({ScriptArrayBound{0, 1}});
                         a.MutableArray().Elements()[0] = MakeScriptArray(kTenTwenty);
                         return a;
                     }(),
                     "(Array): {0: Array Variant}, "}),
    RowName());

struct DressRow {
    const char* name;
    std::int32_t kind;
    const char* prefix;
    int image;
};
void PrintTo(const DressRow& row, std::ostream* os) { PrintRow(os, row.name, row.kind, row.prefix, row.image); }

class CompletionDressTest : public ::testing::TestWithParam<DressRow> {};

TEST_P(CompletionDressTest, GivesTheKindWordAndImage) {
    // In the rows, kinds 0 to 3 are members and 16 to 19 are globals. Member procedures and
    // functions share image 4, while global routines get 6 and 5. Any other kind, 4 or -1 here,
    // gets an empty prefix and image 0.
    const TCompletionDress dress = CompletionDressOf(GetParam().kind);
    EXPECT_STREQ(dress.prefix, GetParam().prefix);
    EXPECT_EQ(dress.image, GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CompletionDressTest,
                         ::testing::Values(DressRow{"Property", 0, "property ", 2},
                                           DressRow{"Procedure", 1, "procedure ", 4},
                                           DressRow{"Function", 2, "function ", 4},
                                           DressRow{"Event", 3, "event ", 3},
                                           DressRow{"Variable", 16, "var ", 1},
                                           DressRow{"Routine", 17, "procedure ", 6},
                                           DressRow{"RoutineFunction", 18, "function ", 5},
                                           DressRow{"GlobalEvent", 19, "event ", 3},
                                           DressRow{"Other", 4, "", 0},
                                           DressRow{"Negative", -1, "", 0}),
                         RowName());

struct TrimRow {
    const char* name;
    const char* entry;
    const char* inserted;
};
void PrintTo(const TrimRow& row, std::ostream* os) { PrintRow(os, row.name, row.entry, row.inserted); }

class TrimCompletionEntryTest : public ::testing::TestWithParam<TrimRow> {};

// As the rows show, only the name is inserted. The kind word is dropped and the text is cut at the
// first "(", "[" or ":". In the last row the parenthesis comes before the bracket, so the name
// ends there.
TEST_P(TrimCompletionEntryTest, InsertsTheName) {
    EXPECT_EQ(TrimCompletionEntry(QString::fromUtf8(GetParam().entry)).toStdString(), GetParam().inserted);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TrimCompletionEntryTest,
    ::testing::Values(TrimRow{"Function", "function TableLookupDual(ATable, APrimary, ASecondary): Variant",
                              "TableLookupDual"},
                      TrimRow{"Variable", "var x", "x"},
                      TrimRow{"Plain", "Count", "Count"},
                      TrimRow{"IndexedProperty", "property Items[Index: Integer]: Variant", "Items"},
                      TrimRow{"TypedProperty", "property Count: Integer", "Count"},
                      TrimRow{"ParenthesisBeforeBracket", "function F(a: array[0..1])", "F"}),
    RowName());

TEST(CompletionEntryNameTest, IsTheTextAfterTheKindWord) {
    // Unlike TrimCompletionEntry, this drops only the kind word and keeps the argument list. A
    // text with no kind word comes back unchanged.
    EXPECT_EQ(CompletionEntryName(QStringLiteral("function GetProperty(AName)")), QStringLiteral("GetProperty(AName)"));
    EXPECT_EQ(CompletionEntryName(QStringLiteral("Count")), QStringLiteral("Count"));
}

struct MethodRow {
    const char* name;
    const char* method;
    int args;
    bool returnsLibrary;
    bool accepted;
};
void PrintTo(const MethodRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.method, row.args, row.returnsLibrary, row.accepted);
}

class AcceptMethodTest : public ::testing::TestWithParam<MethodRow> {};

TEST_P(AcceptMethodTest, TakesWhatScriptsCall) {
    // A method list with no owner; Add appends a method and returns it for the row to fill in.
    TdiMethods methods(nullptr);
    TdiMethod& method = *methods.Add();
    method.SetName(GetParam().method);
    method.SetArgCount(GetParam().args);
    if (GetParam().returnsLibrary) {
        // The library's runtime class is defined before rt::classOf is asked for it.
        TdiRarorezoLibrary::DefineRtClass();
        method.SetResultClass(&rt::classOf<TdiRarorezoLibrary>());
    }
    EXPECT_EQ(AcceptMethod(method), GetParam().accepted);
}

// "create" in any case is refused whatever its argument count. Free and Destroy are refused with
// no arguments but taken with one. A method whose result is the library class is refused even
// under an ordinary name.
INSTANTIATE_TEST_SUITE_P(Methods, AcceptMethodTest,
                         ::testing::Values(MethodRow{"CreateWithArguments", "create", 2, false, false},
                                           MethodRow{"CreateAnyCase", "CREATE", 0, false, false},
                                           MethodRow{"FreeWithout", "Free", 0, false, false},
                                           MethodRow{"DestroyWithout", "Destroy", 0, false, false},
                                           MethodRow{"FreeWithOne", "Free", 1, false, true},
                                           MethodRow{"DestroyWithOne", "Destroy", 1, false, true},
                                           MethodRow{"ResultIsALibrary", "Load", 1, true, false},
                                           MethodRow{"Ordinary", "TableLookup", 2, false, true}),
                         RowName());

struct PositionRow {
    const char* name;
    const char* text;
    int line;
    int index;  // characters into the line
    std::int32_t position;
};
void PrintTo(const PositionRow& row, std::ostream* os) { PrintRow(os, row.name, row.text, row.line, row.index); }

class CodeInsightPositionTest : public ::testing::TestWithParam<PositionRow> {};

// The position is the engine's index of the character after the caret in the CR LF text.
TEST_P(CodeInsightPositionTest, CountsUtf16UnitsOfTheCrLfText) {
    const QString text = QString::fromUtf8(GetParam().text);
    // The line and index are counted in the editor's LF text, and the result is a position in the
    // CR LF text.
    const std::int32_t position = CodeInsightPosition(text, GetParam().line, GetParam().index);
    EXPECT_EQ(position, GetParam().position);
    const UString source = CodeInsightSource(text);
    // The first position - 1 units of the CR LF source must all exist, so the position never
    // points past the text handed to the engine.
    EXPECT_EQ(source.View().substr(0, static_cast<std::size_t>(position - 1)).size(),
              static_cast<std::size_t>(position - 1));
}

INSTANTIATE_TEST_SUITE_P(Carets, CodeInsightPositionTest,
                         ::testing::Values(PositionRow{"Start", "abc", 0, 0, 1},
                                           PositionRow{"EndOfFirstLine", "abc\nd", 0, 3, 4},
                                           PositionRow{"SecondLine", "abc\nDRAL.", 1, 5, 11},
                                           PositionRow{"AfterAccent", "é\nDRAL.", 1, 5, 9},
                                           PositionRow{"AfterClef", "𝄞\nDRAL.", 1, 5, 10},
                                           PositionRow{"ClefOnTheLine", "x𝄞 DRAL.", 0, 8, 10}),
                         RowName());

TEST(CodeInsightSourceTest, JoinsLinesWithCrLf) {
    // Every LF becomes CR LF, the trailing one included.
    EXPECT_EQ(CodeInsightSource(QStringLiteral("a\nb\n")), UString(u"a\r\nb\r\n"));
}

}  // namespace
}  // namespace dral
