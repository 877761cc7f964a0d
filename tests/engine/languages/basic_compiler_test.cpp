// The Basic compiler: scripts run through a scripter whose unit is a Basic one, with the main
// block's result or the error text; the instruction shapes of expressions and declarations; the
// watch script of a Basic unit.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/basic_script.h"
#include "engine/languages/scripter_language.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

class BasicCompilerTest : public ::testing::Test {
protected:
    BasicCompilerTest() {
        // Undeclared names such as s, i and r are used by the scripts without dim, so option
        // explicit is turned off before any source is set.
        scripter->SetOptionExplicit(false);
        // AddScript returns the new Basic unit; making it current is what lets Unit(), Compile and
        // ExecuteSubroutine all act on that one unit.
        scripter->SetCurrentScript(scripter->AddScript(slBasic));
    }

    // A member initializer runs before the constructor body, so the scripter already exists when
    // the constructor calls it.
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();

    // Unit() dereferences the current script without a check, which holds because the constructor
    // always sets one.
    TdiScript& Unit() { return *scripter->CurrentScript(); }
    // The main block's result as text, or the compile or runtime error's message.
    std::string Run(std::string_view text) {
        // The source is replaced on every call, so one fixture can compile several texts in turn,
        // as NewCallsTheClassCreate does with Listing and then Run.
        SetSourceText(Unit(), text);
        try {
            scripter->Compile();
            // The empty name selects the main block, whose value is whatever the script left in
            // Main or passed to return; VarToStr turns it into text such as "True" or "31.5".
            return VarToStr(scripter->ExecuteSubroutine(UString())).ToUtf8();
        } catch (const Exception& e) {
            // Compile errors and runtime errors both end here as message text, so a row checks an
            // error the same way it checks a value.
            return e.Message().ToUtf8();
        }
    }
    // Unlike Run, Listing lets a compile error escape and fail the test; the instruction listing
    // it returns is what the tests search with find.
    std::string Listing(std::string_view text) {
        SetSourceText(Unit(), text);
        scripter->Compile();
        return ListingWithoutPositions(Unit());
    }
};

// One row of the run table; name becomes the test's name and source is the whole Basic text, with
// lines joined by CR LF.
struct RunCase {
    const char* name;
    const char* source;
    const char* expected;  // the main block's result, or the start of the error message
};
// Gives gtest a readable form of a failing row in place of a byte dump of the struct.
void PrintTo(const RunCase& row, std::ostream* os) { PrintRow(os, row.name, row.source, row.expected); }

// Each row gets its own fixture, so each row compiles in a fresh scripter with a fresh unit.
class BasicRunTest : public BasicCompilerTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(BasicRunTest, ResultOrError) {
    const std::string result = Run(GetParam().source);
    // Only the first expected.size() characters of the result are compared, so "Invalid EXIT"
    // matches any message that starts with it; if the result is shorter, substr returns all of it
    // and the comparison fails.
    EXPECT_EQ(result.substr(0, std::string(GetParam().expected).size()), GetParam().expected) << result;
}

// Loops record their passes as digits: s = s * 10 + i.
INSTANTIATE_TEST_SUITE_P(
    Statements, BasicRunTest,
    ::testing::Values(
        RunCase{"ForRunsThreePassesAndLeavesFour", "s = 0\r\nfor i = 1 to 3\r\n s = s * 10 + i\r\nnext\r\nMain = s * 10 + i",
                "1234"},
        RunCase{"ForStepMinusOneCountsDown", "s = 0\r\nfor i = 3 to 1 step -1\r\n s = s * 10 + i\r\nnext\r\nMain = s", "321"},
        RunCase{"ForFractionalStep", "n = 0\r\nfor x = 0 to 1 step 0.5\r\n n = n + 1\r\nnext\r\nMain = n * 10 + x", "31.5"},
        RunCase{"DoWhileTestsFirst", "i = 5\r\ndo while i < 3\r\n i = i + 1\r\nloop\r\nMain = i", "5"},
        RunCase{"DoUntilTestsFirst", "i = 0\r\ndo until i >= 3\r\n i = i + 1\r\nloop\r\nMain = i", "3"},
        RunCase{"LoopWhileTestsLast", "i = 5\r\ndo\r\n i = i + 1\r\nloop while i < 3\r\nMain = i", "6"},
        RunCase{"LoopUntilTestsLast", "i = 0\r\ndo\r\n i = i + 1\r\nloop until i = 4\r\nMain = i", "4"},
        RunCase{"ExitDoLeavesWhileEndWhile",
                "i = 0\r\nwhile true\r\n i = i + 1\r\n if i = 3 then exit do\r\nend while\r\nMain = i", "3"},
        RunCase{"ExitForLeavesFor", "for i = 1 to 9\r\n if i = 4 then exit for\r\nnext\r\nMain = i", "4"},
        RunCase{"ExitForInsideWhileIsInvalid",
                "for i = 1 to 3\r\n while true\r\n  exit for\r\n end while\r\nnext", "Invalid EXIT"},
        RunCase{"ExitFunctionEndsTheMainBlock", "Main = 1\r\nexit function\r\nMain = 2", "1"},
        RunCase{"ExitSubInTheMainBlockIsInvalid", "exit sub", "Invalid EXIT"},
        RunCase{"ReturnValueFromTheMainBlock", "return 5\r\nMain = 7", "5"},
        RunCase{"ReturnValueFromSub", "sub P\r\n return 1\r\nend sub\r\nP", "RETURN statement cannot return a value from SUB"},
        RunCase{"FunctionResultIsItsName",
                "function Twice(x)\r\n Twice = x * 2\r\nend function\r\nMain = Twice(21)", "42"},
        RunCase{"ReturnInAFunction", "function F(x)\r\n return x + 1\r\n F = 0\r\nend function\r\nMain = F(1)", "2"},
        RunCase{"ByRefArgument", "sub Inc2(byref a)\r\n a = a + 2\r\nend sub\r\nx = 1\r\nInc2(x)\r\nMain = x", "3"},
        RunCase{"BlockIfElseIfElse",
                "x = 2\r\nif x = 1 then\r\n r = \"one\"\r\nelseif x = 2 then\r\n r = \"two\"\r\nelse\r\n r = \"many\"\r\nend if\r\nMain = r",
                "two"},
        RunCase{"OneLineIfElse", "x = 0\r\nif x = 1 then r = 1 else r = 2\r\nMain = r", "2"},
        RunCase{"SelectCaseWithTwoTests",
                "x = 2\r\nselect case x\r\ncase 1, 2\r\n r = \"low\"\r\ncase else\r\n r = \"high\"\r\nend select\r\nMain = r",
                "low"},
        RunCase{"SelectCaseMatchingNothing", "r = 0\r\nselect case 9\r\ncase 1\r\n r = 1\r\nend select\r\nMain = r", "0"},
        RunCase{"TryCatch", "try\r\n x = 1 / 0\r\ncatch\r\n x = 5\r\nend try\r\nMain = x", "5"},
        RunCase{"EndThenTryCountIsAnAssignment",
                "try\r\n x = 1\r\nfinally\r\n x = 2\r\nend\r\ntryCount = 3\r\nMain = tryCount", "3"},
        RunCase{"ForwardXIsAStatement", "sub P\r\nforwardX = 1\r\nend sub\r\nP\r\nMain = 1", "1"},
        RunCase{"DimStoresTheValueIntoEveryName", "dim a, b = 5\r\nMain = a * 10 + b", "55"},
        RunCase{"DimWithTypeAndValue", "dim a as Integer = 7\r\nMain = a", "7"},
        RunCase{"ConstDeclaration", "const K = 6\r\nMain = K * 7", "42"},
        RunCase{"ConstCannotBeAssigned", "const K = 6\r\nK = 1", "Cannot assign a value to constant 'K'"},
        RunCase{"ForwardThenImplementation", "sub P forward\r\nsub P\r\nend sub\r\nP\r\nMain = 1", "1"},
        RunCase{"RoutineRedeclaration", "sub P\r\nend sub\r\nsub P\r\nend sub",
                "Illegal reimplementation of routine 'P'.\r\nUse forward clause for prototyping"},
        RunCase{"ForwardRedeclaration", "sub P forward\r\nsub P forward", "Illegal redeclaration of routine 'P'"},
        RunCase{"ForwardWithOtherVisibility", "public sub P forward\r\nprivate sub P\r\nend sub",
                "Cannot redeclare routine \"P\" with a different visibility (public/private) than its prototype."},
        RunCase{"ImplementationDiffers", "sub P(a) forward\r\nsub P(a, b)\r\nend sub",
                "Implementation of routine 'P' differs from previous declaration"}),
    RowName());

// Hex literals keep only 32 bits: 0xFFFFFFFF reads as -1 and 0x100000000 as 0, while numbers
// beyond 64-bit integers or the double range fail at compile time with "Invalid number".
INSTANTIATE_TEST_SUITE_P(
    Expressions, BasicRunTest,
    ::testing::Values(
        RunCase{"ConcatenationOfStringAndNumber", "Main = \"a\" & 1", "a1"},
        RunCase{"SumBeforeComparison", "Main = 1 + 2 = 3", "True"},
        RunCase{"HexDigits", "Main = 0x1F", "31"},
        RunCase{"EightHexFsAreMinusOne", "Main = 0xFFFFFFFF", "-1"},
        RunCase{"OnlyTheLastEightHexDigitsCount", "Main = 0x100000000", "0"},
        RunCase{"DoubledQuoteIsOneQuote", "Main = \"a\"\"b\"", "a\"b"},
        RunCase{"TrueInAnyCase", "Main = tRUE", "True"},
        RunCase{"FalseInAnyCase", "Main = FALSE", "False"},
        RunCase{"VariableHidesConstant", "dim Empty = 4\r\nMain = Empty", "4"},
        RunCase{"IntegerBeyondSixtyFourBits", "Main = 99999999999999999999999", "Invalid number \"99999999999999999999999\""},
        RunCase{"RealBeyondDoubleRange", "Main = 1e999", "Invalid number \"1e999\""},
        RunCase{"NewOfAnUnknownClass", "x = new TBar(1)", "Unknown class or create method not found in class: 'TBar'"},
        RunCase{"WithOnAnUntypedVariable", "dim x\r\nwith x\r\nend with",
                "Undefined class in \"with\" clause."},
        RunCase{"ArrayLiteral", "a = [1, 2, 3]\r\nMain = a[1]", "2"}),
    RowName());

// With a string operand, & still compiles to a concatenation and + still to an addition; the
// listing for + must hold no concatenation at all.
TEST_F(BasicCompilerTest, AmpersandConcatenatesAndPlusAdds) {
    const std::string concat = Listing("Main = \"a\" & 1");
    EXPECT_NE(concat.find("inOperConcat"), std::string::npos) << concat;
    const std::string add = Listing("Main = \"a\" + 1");
    EXPECT_NE(add.find("inOperAdd"), std::string::npos) << add;
    EXPECT_EQ(add.find("inOperConcat"), std::string::npos) << add;
}

// A script-visible class TFoo is defined on the object class with a one-argument Create, so that
// new TFoo(...) resolves to it rather than giving the unknown-class error from the Expressions
// table.
TEST_F(BasicCompilerTest, NewCallsTheClassCreate) {
    // Returns input argument 0 plus one, so new TFoo(41) yields 42 and proves the argument reached
    // the callback.
    Callback create{[](TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(m.GetInputArgAsInteger(0) + 1)); }};
    TdiClass* foo = scripter->DefineClass(&rt::classOf<rt::Object>(), "TFoo");
    foo->DefineMethod("Create", 1, tkClass, nullptr, create.Proc(), true);
    const std::string listing = Listing("x = new TFoo(1)");
    EXPECT_NE(listing.find("inCallClassProc"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Create"), std::string::npos) << listing;
    EXPECT_EQ(Run("Main = new TFoo(41)"), "42");
}

TEST_F(BasicCompilerTest, ConstantsPushTheCoreConstants) {
    // The constant pushes are folded into the stores that follow them (the core constant in b).
    const std::string listing = Listing("c = Null : d = EMPTY : e = nothing");
    // Each expected line is searched for verbatim, so its operand fields and the trailing
    // upper-case constant name must all match, even though the source spells Null, EMPTY and
    // nothing in mixed case.
    for (const char* push : {"inStoreVarConst 1 b2 i3=4 'NULL", "inStoreVarConst 2 b3 i3=5 'EMPTY",
                             "inStoreVarConst 3 b4 i3=7 'NOTHING"})
        EXPECT_NE(listing.find(push), std::string::npos) << push << "\n" << listing;
}

TEST_F(BasicCompilerTest, EncodeSingleAssignWritesADummyRoutineAndTheAssignment) {
    // The result is three lines joined by CR LF: an empty dummy routine, a DIM of the given name,
    // then the name assigned the expression text as written.
    EXPECT_EQ(Unit().EncodeSingleAssign(u"X", u"1+2").ToUtf8(), "SUB ____Dummy____ END SUB\r\nDIM X\r\nX = 1+2");
}

// One row of the directive table; the same prefix rule as RunCase applies to className.
struct DirectiveCase {
    const char* name;
    const char* source;
    const char* className;  // the unit's script class afterwards, or the error
};
// Prints a failing row by its name, source and expected outcome.
void PrintTo(const DirectiveCase& row, std::ostream* os) { PrintRow(os, row.name, row.source, row.className); }

// Each row gets a fresh fixture and unit, so no class name carries over from an earlier row.
class BasicDirectiveTest : public BasicCompilerTest, public ::testing::WithParamInterface<DirectiveCase> {};

// Like Run, except that a successful compile yields the unit's script class name instead of a
// result; nothing is executed.
TEST_P(BasicDirectiveTest, DeclaresOrFails) {
    SetSourceText(Unit(), GetParam().source);
    std::string outcome;
    try {
        scripter->Compile();
        outcome = Unit().ScriptInfo().ScriptClassName().ToUtf8();
    } catch (const Exception& e) {
        outcome = e.Message().ToUtf8();
    }
    // Prefix comparison as in ResultOrError; the row for a quote comment expects "", the class
    // name when no directive took effect.
    EXPECT_EQ(outcome.substr(0, std::string(GetParam().className).size()), GetParam().className) << outcome;
}

// A #CLASS on the last line, with no line break after it, must still yield the full name Foo.
INSTANTIATE_TEST_SUITE_P(
    Directives, BasicDirectiveTest,
    ::testing::Values(
        // The form directive reads its form file, which this scripter cannot find.
        DirectiveCase{"FormWithClassAndFile", "#FORM TMyForm, MyForm.dfm\r\nx = 1",
                      "RUNTIME ERROR\r\nCannot find form file \"MyForm.dfm\"."},
        DirectiveCase{"ClassInLowerCase", "#class Foo\r\nx = 1", "Foo"},
        DirectiveCase{"ClassOnTheLastLineKeepsItsLastLetter", "x = 1\r\n#CLASS Foo", "Foo"},
        DirectiveCase{"InAQuoteCommentIsNoDirective", "' #CLASS Foo\r\nx = 1", ""},
        DirectiveCase{"FormWithoutFile", "#FORM TMyForm\r\nx = 1",
                      "Invalid FORM directive syntax. Correct syntax is: \"#FORM CLASSNAME, FILENAME\""},
        DirectiveCase{"ClassWithoutName", "x = 1\r\n#CLASS\r\ny = 2",
                      "Invalid CLASS directive syntax. Correct syntax is \"#CLASS CLASSNAME\""}),
    RowName());

TEST_F(BasicCompilerTest, DirectiveErrorsPointAtTheComment) {
    SetSourceText(Unit(), "x = 1\r\n  #CLASS\r\ny = 2");
    try {
        scripter->Compile();
        // Reached only if Compile returned, which counts as a failure, since the check lives in
        // the catch.
        FAIL() << "compiled";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().ToUtf8().find("Source position: 2,4"), std::string::npos) << e.Message().ToUtf8();
    }
}

// private applies to every name in its list, both a and b; routines report visibility with their
// own rvPrivate constant, separate from vvPrivate for globals.
TEST_F(BasicCompilerTest, PrivateGlobalsAndRoutines) {
    SetSourceText(Unit(), "private a, b\r\npublic c\r\nprivate sub P\r\nend sub\r\nP");
    scripter->Compile();
    const TdiScriptInfo& info = Unit().ScriptInfo();
    EXPECT_EQ(info.Globals().FindByName(UString(u"a"))->Visibility(), vvPrivate);
    EXPECT_EQ(info.Globals().FindByName(UString(u"b"))->Visibility(), vvPrivate);
    EXPECT_EQ(info.Globals().FindByName(UString(u"c"))->Visibility(), vvPublic);
    EXPECT_EQ(info.RoutineByName(UString(u"P"))->Visibility(), rvPrivate);
}

TEST_F(BasicCompilerTest, ExternalRoutineDefaultsToStdCall) {
    // Two external routines: Abs2 names its library, alias and typed result with no calling
    // convention, and Q names cdecl with no alias.
    SetSourceText(Unit(), "function Abs2 lib \"libc.so.6\" alias \"abs\" (x) as Integer\r\nsub Q lib \"m\" cdecl\r\nx = 1");
    scripter->Compile();
    // External routines are looked up under their name with a leading "@".
    const TdiRoutineInfo* abs2 = Unit().ScriptInfo().RoutineByName(UString(u"@Abs2"));
    ASSERT_NE(abs2, nullptr);
    // With no convention keyword the routine gets ccStdCall.
    EXPECT_EQ(abs2->CallingConvention(), ccStdCall);
    EXPECT_EQ(abs2->ExternalDll().ToUtf8(), "libc.so.6");
    EXPECT_EQ(abs2->ExternalName().ToUtf8(), "abs");
    const TdiRoutineInfo* q = Unit().ScriptInfo().RoutineByName(UString(u"@Q"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->CallingConvention(), ccCDecl);
    // Without an alias, the external name is the routine's own name.
    EXPECT_EQ(q->ExternalName().ToUtf8(), "Q");
}

}  // namespace
}  // namespace dral
