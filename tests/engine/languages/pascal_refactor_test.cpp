// The Pascal editor services on real units: hint and header texts, the base refactor's search and
// character classes, declaring routines, adding used units and writing the form directive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/languages/pascal_refactor.h"
#include "engine/languages/scripter_language.h"
#include "platform/utf.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Drives the Pascal refactor through one scripter per test, working on its current script: the
// texts it builds for methods, properties and compiled routines, the base class's identifier
// characters and case-insensitive search, and the edits that declare an event handler, extend the
// uses clause and write the form directive. Edit tests set the source, make one call and compare
// the whole text, which comes back with CR LF line ends and a final one. Routine lookups need a
// Compile first, since they read the compiled script info.
UString U(std::string_view text) { return UString::FromUtf8(text); }
std::string Utf8(const UString& text) { return text.ToUtf8(); }

class PascalRefactorTest : public ::testing::Test {
protected:
    TdiScript& Unit() { return *scripter->CurrentScript(); }
    TdiScriptRefactor& Refactor() { return Unit().Refactor(); }
    void SetSource(std::string_view text) { SetSourceText(*scripter, text); }
    std::string Source() { return Utf16ToUtf8(Unit().SourceCode().Text()); }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
};

TEST_F(PascalRefactorTest, HintsAndHeadersOfMembersAndRoutines) {
    TdiClass& cls = *scripter->InternalClass();
    TdiMethod* counted = cls.DefineMethod("Counted", 2, tkInteger, nullptr, {}, false, 0, "; Count: Integer = 0");
    // Marks parameter index 1 as passed by reference, which is where the var before Count in the
    // expected hint and header comes from.
    counted->SetVarArgs({1});
    TdiMethod* bare = cls.DefineMethod("Bare", 3, tkNone, nullptr, {});
    // Several indexes are named Index0, Index1 and so on, joined by a bare semicolon; a single
    // index is just Index.
    TdiProperty* twoIndexes = cls.DefineProp("P", tkInteger, {}, {}, nullptr, false, 2);
    TdiProperty* threeIndexes = cls.DefineProp("Q", tkInteger, {}, {}, nullptr, false, 3);
    TdiProperty* oneIndex = cls.DefineProp("Items", tkInteger, {}, {}, nullptr, false, 1);

    EXPECT_EQ(Utf8(Refactor().BuildMethodHint(*counted)), "Param0; var Count: Integer = 0");
    EXPECT_EQ(Utf8(Refactor().BuildMethodHint(*bare)), "Param0; Param1; Param2");
    EXPECT_EQ(Utf8(Refactor().BuildMethodHeader(*counted)), "function Counted(Param0; var Count: Integer = 0)");
    // A method with result type tkNone is written as a procedure, one with a result type as a
    // function.
    EXPECT_EQ(Utf8(Refactor().BuildMethodHeader(*bare)), "procedure Bare(Param0; Param1; Param2)");
    EXPECT_EQ(Utf8(Refactor().BuildPropertyDeclaration(*twoIndexes)), "property P[Index0;Index1]");
    EXPECT_EQ(Utf8(Refactor().BuildPropertyHint(*threeIndexes)), "Index0;Index1;Index2");
    EXPECT_EQ(Utf8(Refactor().BuildPropertyHint(*oneIndex)), "Index");

    SetSource("procedure P(var a, b: Integer; c: string);\nbegin\nend;\n"
              "function F(x: Integer): string;\nbegin\nend;\nbegin\nend.");
    scripter->Compile();
    const TdiRoutineInfo& p = *Unit().ScriptInfo().RoutineByName(U("P"));
    // The header keeps the grouped var a, b as declared, while the hint gives each parameter its
    // own var and type.
    EXPECT_EQ(Utf8(TdiVariruRefactor::BuildProcedureHeader(p)), "procedure P(var a, b: Integer; c: string);");
    EXPECT_EQ(Utf8(Refactor().BuildRoutineHint(p)), "var a: Integer; var b: Integer; c: string");
    const TdiRoutineInfo& f = *Unit().ScriptInfo().RoutineByName(U("F"));
    EXPECT_EQ(Utf8(TdiVariruRefactor::BuildProcedureHeader(f)), "function F(x: Integer): string;");

    // Without a unit the texts still build; the source and its changes are not there.
    TdiVariruRefactor alone(nullptr);
    EXPECT_EQ(Utf8(alone.BuildMethodHint(*counted)), "Param0; var Count: Integer = 0");
    EXPECT_EQ(alone.GetSource(), nullptr);
    // With no unit there is no source to edit, so DeclareRoutine answers 0.
    EXPECT_EQ(alone.DeclareRoutine(U("X")), 0);
    alone.AddUsedUnit(U("A"));
    EXPECT_TRUE(alone.IsStatementEndChar(u';'));
    EXPECT_FALSE(alone.IsStatementEndChar(u','));
}

TEST_F(PascalRefactorTest, BaseCharacterClassesSearchAndAbstractCalls) {
    TdiScriptRefactor base(nullptr);
    for (char16_t c : std::u16string_view(u"aZ09._")) EXPECT_TRUE(base.IsQualifiedIdentifierChar(c)) << char(c);
    for (char16_t c : std::u16string_view(u" ([\u00e9")) EXPECT_FALSE(base.IsQualifiedIdentifierChar(c));
    // The base class leaves the statement-end test abstract; the Pascal class answers it even
    // without a unit.
    EXPECT_THROW(base.IsStatementEndChar(u';'), EAbstractError);

    // Upper-casing keeps the length ("ß" stays), so positions are positions in the source.
    SetSource("// straße\n{$form A, b}\nbegin end.");
    const std::int32_t at = Refactor().SourcePos(u"{$FORM", 1);
    // The source is stored with CR LF, so the first line takes 11 UTF-16 units and the directive,
    // found although written in lower case, starts at the 1-based position 12.
    EXPECT_EQ(at, static_cast<std::int32_t>(std::u16string(u"// straße\r\n").size()) + 1);
    // Each miss, including a start past the end or at 0, gives 0.
    EXPECT_EQ(Refactor().SourcePos(u"{$FORM", at + 1), 0);
    EXPECT_EQ(Refactor().SourcePos(u"{$FORM", 1000), 0);
    EXPECT_EQ(Refactor().SourcePos(u"{$FORM", 0), 0);
    SetSource("begin end.");
    EXPECT_EQ(Refactor().SourcePos(u"{$FORM", 1), 0);
}

TEST_F(PascalRefactorTest, DeclareRoutineKeepsExistingOnesAndAddsNewOnesBeforeTheMainBlock) {
    SetSource("var x;\n\nprocedure Old;\nbegin\nend;\n\nbegin\n  x := 1;\nend.");
    const std::string before = Source();
    EXPECT_EQ(scripter->DeclareEventHandler(U("Old")), 2 + 2);
    EXPECT_EQ(Source(), before);
    EXPECT_EQ(Unit().Refactoring(), 0);

    EXPECT_EQ(scripter->DeclareEventHandler(U("Button1Click")), 6 + 2);
    EXPECT_EQ(Source(),
              "var x;\r\n\r\nprocedure Old;\r\nbegin\r\nend;\r\n\r\nprocedure Button1Click;\r\nbegin\r\n\r\nend;\r\n\r\n"
              "begin\r\n  x := 1;\r\nend.\r\n");
    scripter->Compile();
    EXPECT_NE(Unit().ScriptInfo().RoutineByName(U("Button1Click")), nullptr);
}

TEST_F(PascalRefactorTest, DeclareRoutineSplitsAMainBlockThatSharesItsLine) {
    // The main block begins at column 4 of "end;begin": the line splits after "end;".
    SetSource("procedure A;\nbegin\nend;begin\nend.");
    EXPECT_EQ(scripter->DeclareEventHandler(U("B")), 4 + 2);
    EXPECT_EQ(Source(), "procedure A;\r\nbegin\r\nend;\r\n\r\nprocedure B;\r\nbegin\r\n\r\nend;\r\n\r\nbegin\r\nend.\r\n");
    EXPECT_NO_THROW(scripter->Compile());
}

TEST_F(PascalRefactorTest, AddUsedUnitWritesOrExtendsTheUsesClause) {
    SetSource("begin\nend.");
    Refactor().AddUsedUnit(U("A, B"));
    EXPECT_EQ(Source(), "uses\r\n  A, B;\r\nbegin\r\nend.\r\n");
    EXPECT_EQ(Unit().Refactoring(), 0);

    // Names match regardless of case: b is already there as B, and of C and c only the first is
    // added.
    Refactor().AddUsedUnit(U("b, C, c"));
    EXPECT_EQ(Source(), "uses\r\n  A, B, C;\r\nbegin\r\nend.\r\n");
    const std::string before = Source();
    Refactor().AddUsedUnit(U("a, B"));
    EXPECT_EQ(Source(), before);

    SetSource("{$FORM TForm1, Form1.sfm}\nbegin\nend.");
    Refactor().AddUsedUnit(U("A"));
    // A uses clause goes after the form directive, separated from it by a blank line.
    EXPECT_EQ(Source(), "{$FORM TForm1, Form1.sfm}\r\n\r\nuses\r\n  A;\r\nbegin\r\nend.\r\n");
}

TEST_F(PascalRefactorTest, AddUsedUnitSkipsEntriesWithoutASourcePosition) {
    SetSource("begin\nend.");
    scripter->Compile();
    // A native library the code declares is used without a uses clause.
    TdiUsedUnit& native = *Unit().UsedUnits().Add();
    native.UnitName = U("_DLL_");
    // An entry whose position is negative doesn't count as a uses clause in the text, so the new
    // clause is written at the top as if none existed.
    native.DeclSourcePos = -1;
    Refactor().AddUsedUnit(U("A"));
    EXPECT_EQ(Source(), "uses\r\n  A;\r\nbegin\r\nend.\r\n");
}

TEST(PascalUsesTextTest, NamesWrapWhenTheyWouldEndPastColumn60) {
    EXPECT_EQ(Utf8(GetUnitsInsertStr(U("A,B"), 4)), "A, B");
    // Alpha ends at column 60; the comma and space stay on its line, and Beta would end past 60,
    // so it starts a new line indented by two.
    EXPECT_EQ(Utf8(GetUnitsInsertStr(U("Alpha,Beta"), 55)), "Alpha, \r\n  Beta");
    // The end of the name at exactly column 60 still fits.
    EXPECT_EQ(Utf8(GetUnitsInsertStr(U("Alpha"), 55)), "Alpha");
    // Alphas would end at 61, so even the first name moves to a new line.
    EXPECT_EQ(Utf8(GetUnitsInsertStr(U("Alphas"), 55)), "\r\n  Alphas");
}

TEST_F(PascalRefactorTest, UpdateFormHeaderReplacesTheDirective) {
    SetSource("begin\nend.");
    Refactor().UpdateFormHeader(U("TForm1"), U("One.sfm"));
    EXPECT_EQ(Source(), "{$FORM TForm1, One.sfm}\r\nbegin\r\nend.\r\n");
    // A second call replaces the directive found at the top instead of adding another.
    Refactor().UpdateFormHeader(U("TForm2"), U("Two.sfm"));
    EXPECT_EQ(Source(), "{$FORM TForm2, Two.sfm}\r\nbegin\r\nend.\r\n");

    // A directive without "}" ends with its line: the lines after it stay.
    SetSource("{$form TOld, old.sfm\nbegin\nend.");
    Refactor().UpdateFormHeader(U("TNew"), U("New.sfm"));
    EXPECT_EQ(Source(), "{$FORM TNew, New.sfm}\r\nbegin\r\nend.\r\n");
}

}  // namespace
}  // namespace dral
