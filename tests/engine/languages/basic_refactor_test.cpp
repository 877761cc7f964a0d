// The Basic editor services on real units: hint and header texts, statement ends, declaring
// routines, adding used units and writing the form directive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/languages/basic_refactor.h"
#include "engine/languages/scripter_language.h"
#include "platform/exception.h"
#include "platform/utf.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// U turns UTF-8 literals into engine strings, and Utf8 turns them back, so that expectations
// compare plain std::string values.
UString U(std::string_view text) { return UString::FromUtf8(text); }
std::string Utf8(const UString& text) { return text.ToUtf8(); }

class BasicRefactorTest : public ::testing::Test {
protected:
    // Each test gets a fresh scripter with one Basic unit as the current script. Option Explicit
    // is off, so undeclared names such as x in "x = 1" still compile.
    BasicRefactorTest() {
        scripter->SetOptionExplicit(false);
        scripter->SetCurrentScript(scripter->AddScript(slBasic));
    }
    // Unit dereferences CurrentScript, so it relies on the constructor having set a current script
    // first.
    TdiScript& Unit() { return *scripter->CurrentScript(); }
    TdiScriptRefactor& Refactor() { return Unit().Refactor(); }
    void SetSource(std::string_view text) { SetSourceText(Unit(), text); }
    // Reads the unit's text back as UTF-8. Edited sources come back with CR LF line ends, which is
    // why the expectations carry "\r\n".
    std::string Source() { return Utf16ToUtf8(Unit().SourceCode().Text()); }

    // The in-class initializer runs before the constructor body, so scripter already exists when
    // the constructor uses it.
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
};

TEST_F(BasicRefactorTest, HintsHeadersAndStatementEnds) {
    TdiClass& cls = *scripter->InternalClass();
    // Only the second parameter has declaration text. SetVarArgs({1}) makes that second parameter
    // ByRef, so the hint reads "ByRef Count AS Integer = 0", while the undeclared first one shows
    // as Param0.
    TdiMethod* counted = cls.DefineMethod("Counted", 2, tkInteger, nullptr, {}, false, 0, "; Count: Integer = 0");
    counted->SetVarArgs({1});
    TdiProperty* items = cls.DefineProp("Items", tkInteger, {}, {}, nullptr, false, 1);
    EXPECT_EQ(Utf8(Refactor().BuildMethodHint(*counted)), "Param0, ByRef Count AS Integer = 0");
    // For host-defined members, the header and property-declaration builders throw EAbstractError
    // instead of returning text.
    EXPECT_THROW(Refactor().BuildMethodHeader(*counted), EAbstractError);
    EXPECT_THROW(Refactor().BuildPropertyDeclaration(*items), EAbstractError);

    EXPECT_TRUE(Refactor().IsStatementEndChar(u':'));
    EXPECT_TRUE(Refactor().IsStatementEndChar(u'\r'));
    EXPECT_TRUE(Refactor().IsStatementEndChar(u'\n'));
    EXPECT_FALSE(Refactor().IsStatementEndChar(u';'));

    // The compile fills ScriptInfo with P and F. BuildProcedureHeader upper-cases keywords (SUB,
    // BYREF, AS), while the hint writes "ByRef".
    SetSource("sub P(byref a as Integer, b)\nend sub\nfunction F(x) as String\nend function\ndim y\nP(y, 2)");
    scripter->Compile();
    const TdiRoutineInfo& p = *Unit().ScriptInfo().RoutineByName(U("P"));
    EXPECT_EQ(Utf8(TdiBasicRefactor::BuildProcedureHeader(p)), "SUB P(BYREF a AS Integer, b)");
    EXPECT_EQ(Utf8(Refactor().BuildRoutineHint(p)), "ByRef a AS Integer, b");
    const TdiRoutineInfo& f = *Unit().ScriptInfo().RoutineByName(U("F"));
    EXPECT_EQ(Utf8(TdiBasicRefactor::BuildProcedureHeader(f)), "FUNCTION F(x) AS String");
}

TEST_F(BasicRefactorTest, DeclareRoutineKeepsExistingOnesAndAddsNewOnesBeforeTheMainBlock) {
    SetSource("sub Old\nend sub\n\nx = 1");
    const std::string before = Source();
    // An existing routine is not declared again: the call returns its one-based line (index 0 plus
    // 1) and leaves the source untouched.
    EXPECT_EQ(scripter->DeclareEventHandler(U("Old")), 0 + 1);
    EXPECT_EQ(Source(), before);

    TdiScriptInfo symbols;
    TdiRoutineInfo& f = *symbols.DeclareRoutine(U("F"), nullptr, true);
    f.SetResultTypeDecl(U("Integer"));
    // F goes in front of the main block. Its line index is 3, after "sub Old", "end sub" and the
    // blank line, so the call returns 4.
    EXPECT_EQ(Refactor().DeclareRoutine(f), 3 + 1);
    EXPECT_EQ(Source(), "sub Old\r\nend sub\r\n\r\nFUNCTION F AS Integer\r\n\r\nEND FUNCTION\r\n\r\nx = 1\r\n");
    EXPECT_EQ(Unit().Refactoring(), 0);
    scripter->Compile();
    EXPECT_NE(Unit().ScriptInfo().RoutineByName(U("F")), nullptr);
}

TEST_F(BasicRefactorTest, AddUsedUnitAfterTheDirectiveOrAtTheStart) {
    SetSource("#FORM TForm1, Form1.sfm\nx = 1");
    Refactor().AddUsedUnit(U("A, B"));
    EXPECT_EQ(Source(), "#FORM TForm1, Form1.sfm\r\n\r\nuses\r\n  A, B\r\nx = 1\r\n");
    // Names are matched without regard to case, so "b" is not added twice and only C joins the
    // clause; the next call adds nothing.
    Refactor().AddUsedUnit(U("b, C"));
    EXPECT_EQ(Source(), "#FORM TForm1, Form1.sfm\r\n\r\nuses\r\n  A, B, C\r\nx = 1\r\n");
    const std::string before = Source();
    Refactor().AddUsedUnit(U("a, c"));
    EXPECT_EQ(Source(), before);

    // Neither a uses clause nor a directive: the clause goes first, as in Pascal units.
    SetSource("x = 1");
    Refactor().AddUsedUnit(U("A"));
    EXPECT_EQ(Source(), "uses\r\n  A\r\nx = 1\r\n");
}

TEST_F(BasicRefactorTest, UpdateFormHeaderWritesOneDirective) {
    SetSource("x = 1");
    Refactor().UpdateFormHeader(U("TForm1"), U("One.sfm"));
    EXPECT_EQ(Source(), "#FORM TForm1, One.sfm\r\nx = 1\r\n");
    // A second call replaces the existing directive rather than adding another one.
    Refactor().UpdateFormHeader(U("TForm2"), U("Two.sfm"));
    EXPECT_EQ(Source(), "#FORM TForm2, Two.sfm\r\nx = 1\r\n");
}

}  // namespace
}  // namespace dral
