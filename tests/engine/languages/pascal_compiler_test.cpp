// The Pascal compiler: instruction listings of declarations, routines and expressions, scripts
// run on the machine, and the compile errors with their positions.
#include "engine/languages/pascal_script.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/error_texts.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "platform/utf.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// The host the unit list asks for compile options. Both answers are plain public fields, so a test
// can change them between two compiles of the same unit. By default, undeclared names are allowed
// and `and`/`or` short-circuit.
class PascalHost : public TdiScriptHost {
public:
    bool OptionExplicit() const override { return explicitDeclarations; }
    bool ShortBooleanEval() const override { return shortBooleanEval; }
    bool explicitDeclarations = false;
    bool shortBooleanEval = true;
};

// Holds one unit list with a single Pascal unit. Every helper first replaces the unit's source, so
// one test may compile several texts in turn.
class PascalCompilerTest : public ::testing::Test {
protected:
    PascalHost host;
    // Members are built in declaration order and destroyed in reverse, so `host` exists before
    // `scripts` receives its address and outlives it.
    TdiScripts scripts{nullptr, &host};
    TdiVariruScript* unit = nullptr;

    void SetUp() override {
        // The script class is set before Add, so the added script is one made by
        // TdiVariruScript::Create; the static_cast on the next line depends on that order.
        scripts.SetScriptClass(&TdiVariruScript::Create);
        unit = static_cast<TdiVariruScript*>(scripts.Add());
    }
    void SetText(std::string_view text) {
        SetSourceText(*unit, text);
    }
    // The listing without source positions.
    std::string Listing(std::string_view text) {
        SetText(text);
        // SilentCompile does not throw on an invalid number (see
        // SilentCompileOfInvalidNumberKeepsThePush), so such text still yields a listing.
        unit->SilentCompile();
        return ListingWithoutPositions(*unit);
    }
    std::string CompileMessage(std::string_view text) {
        SetText(text);
        // Compile throws EdiCompileError; MessageOf returns its text, which the error table shows
        // ending in a CRLF and "Source position: row,col".
        return MessageOf<EdiCompileError>([&] { unit->Compile(); });
    }
    ScriptValue RunMain(std::string_view text) {
        SetText(text);
        unit->Compile();
        // The unit must be compiled before its virtual machine runs it. The run tests read the
        // returned value as the main block's Result.
        return unit->VirtualMachine()->ExecuteSubroutine(UString());
    }
};

TEST_F(PascalCompilerTest, UnitWithRoutines) {
    // Routine code sits between the global prologue and the main block, so instruction 1 jumps
    // over it to instruction 9. Each inCall targets its routine's inPrepare (5 for F, 2 for P),
    // and inPushOutput 0 stands between the call to F and the store into g.
    EXPECT_EQ(Listing("var g;\n"
                      "procedure P(a);\n"
                      "var l;\n"
                      "begin\n"
                      "  l := a;\n"
                      "end;\n"
                      "function F(x): Integer;\n"
                      "begin\n"
                      "  Result := x;\n"
                      "end;\n"
                      "begin\n"
                      "  g := F(3);\n"
                      "  P(g);\n"
                      "end."),
              "0000 inGlobalPrepare 1\n"
              "0001 inJump ->9\n"
              "0002 inPrepare 1 'P'\n"
              "0003 inCopyVar -1 i2=0 i3=1 'al'\n"
              "0004 inRet\n"
              "0005 inPrepare 1 'F'\n"
              "0006 inCopyVar -1 i2=0 i3=1 'xResult'\n"
              "0007 inPushVar 0 'Result'\n"
              "0008 inRet\n"
              "0009 inPrepare 1 '___MAIN___'\n"
              "0010 inPushInteger 3\n"
              "0011 inCall ->5 b1 'F'\n"
              "0012 inPushOutput 0\n"
              "0013 inStoreGlobalVar 0 'g'\n"
              "0014 inPushGlobalVar 0 'g'\n"
              "0015 inCall ->2 b1 'P'\n"
              "0016 inPushVar 0 'Result'\n"
              "0017 inRet\n");
}

TEST_F(PascalCompilerTest, UnitWithoutRoutinesHasNoJump) {
    // Each variable of an array list gets inInitArray with one dimension over the shared size.
    EXPECT_EQ(Listing("var a, b: array[10];\nbegin a[1] := 2; end."),
              "0000 inGlobalPrepare 2\n"
              "0001 inPushInteger 10\n"
              "0002 inInitArray\n"
              "0003 inStoreGlobalVar 0 'a'\n"
              "0004 inInitArray\n"
              "0005 inStoreGlobalVar 1 'b'\n"
              "0006 inDrop 1\n"
              "0007 inPrepare 1 '___MAIN___'\n"
              "0008 inPushInteger 2\n"
              "0009 inPushInteger 1\n"
              "0010 inStoreGlobalIdxVar 0 b1 'a'\n"
              "0011 inPushVar 0 'Result'\n"
              "0012 inRet\n");
    // The listing does not print inInitArray's operand, so the first inInitArray (the third
    // instruction) is read directly: its 1 is the dimension count from `array[10]`.
    EXPECT_EQ(unit->FirstInstruction()->Next->Next->vInteger, 1);
}

TEST_F(PascalCompilerTest, OperatorPrecedence) {
    // x, y and z are undeclared, so they become main-block locals 1 to 3 after Result at 0; hence
    // inPrepare 4. The `2 * 3` is multiplied before the add, and `1 - 2 - 3` subtracts left to
    // right as (1 - 2) - 3. `not` applies to a before the comparison with b.
    EXPECT_EQ(Listing("var a, b;\nbegin\nx := 1 + 2 * 3;\ny := 1 - 2 - 3;\nz := not a = b;\nend."),
              "0000 inGlobalPrepare 2\n"
              "0001 inPrepare 4 '___MAIN___'\n"
              "0002 inPushInteger 1\n"
              "0003 inPushInteger 2\n"
              "0004 inPushInteger 3\n"
              "0005 inOperMul\n"
              "0006 inOperAdd\n"
              "0007 inStoreVar 1 'x'\n"
              "0008 inPushInteger 1\n"
              "0009 inPushInteger 2\n"
              "0010 inOperSub\n"
              "0011 inPushInteger 3\n"
              "0012 inOperSub\n"
              "0013 inStoreVar 2 'y'\n"
              "0014 inPushGlobalVar 0 'a'\n"
              "0015 inOperNot\n"
              "0016 inPushGlobalVar 1 'b'\n"
              "0017 inOperEqual\n"
              "0018 inStoreVar 3 'z'\n"
              "0019 inPushVar 0 'Result'\n"
              "0020 inRet\n");
}

TEST_F(PascalCompilerTest, ShortCircuitLabels) {
    const char* source = "var a, b, c;\nbegin c := a or b; end.";
    // With short-circuit evaluation on, inTestIfTrue at 3 can jump straight to the store at 6,
    // skipping the push of b and inOperOr.
    EXPECT_EQ(Listing(source),
              "0000 inGlobalPrepare 3\n"
              "0001 inPrepare 1 '___MAIN___'\n"
              "0002 inPushGlobalVar 0 'a'\n"
              "0003 inTestIfTrue ->6\n"
              "0004 inPushGlobalVar 1 'b'\n"
              "0005 inOperOr\n"
              "0006 inStoreGlobalVar 2 'c'\n"
              "0007 inPushVar 0 'Result'\n"
              "0008 inRet\n");
    // Listing recompiles, so the changed host option applies here: both operands are pushed and
    // then ORed, one instruction shorter.
    host.shortBooleanEval = false;
    EXPECT_EQ(Listing(source),
              "0000 inGlobalPrepare 3\n"
              "0001 inPrepare 1 '___MAIN___'\n"
              "0002 inPushGlobalVar 0 'a'\n"
              "0003 inPushGlobalVar 1 'b'\n"
              "0004 inOperOr\n"
              "0005 inStoreGlobalVar 2 'c'\n"
              "0006 inPushVar 0 'Result'\n"
              "0007 inRet\n");
}

TEST_F(PascalCompilerTest, Literals) {
    // Each literal assignment becomes one inStoreVar* instruction. $FFFFFFFF is read as 32 bits
    // and stored as -1, while 18446744073709551615 is listed whole with a u suffix. The listing
    // runs a literal's text into the target name, with i3 as its length: 'It''s\r\n' is 6
    // characters followed by e, and NIL is 3 followed by g. inPrepare 8 counts Result and a to g.
    EXPECT_EQ(Listing("a := -5;\nb := $FFFFFFFF;\nc := 18446744073709551615;\nd := 2.5;\n"
                      "e := 'It''s'#13#$0A;\nf := [1, 'x'];\ng := nil;"),
              "0000 inPrepare 8 '___MAIN___'\n"
              "0001 inStoreVarInteger 1 -5 'a'\n"
              "0002 inStoreVarInteger 2 -1 'b'\n"
              "0003 inStoreVarInteger 3 18446744073709551615u 'c'\n"
              "0004 inStoreVarDouble 4 2.5 'd'\n"
              "0005 inStoreVarString 5 i3=6 'It''s\\r\\ne'\n"
              "0006 inPushInteger 1\n"
              "0007 inPushString 'x'\n"
              "0008 inArrayOf 2\n"
              "0009 inStoreVar 6 'f'\n"
              "0010 inStoreVarConst 7 b4 i3=3 'NILg'\n"
              "0011 inPushVar 0 'Result'\n"
              "0012 inRet\n");
}

// One run case: a script and the text its main block's Result must convert to.
struct RunCase {
    const char* name;
    const char* source;
    const char* result;  // the main block's Result as text
};
// GoogleTest finds this overload by argument-dependent lookup to print a case in failure messages.
void PrintTo(const RunCase& row, std::ostream* os) { PrintRow(os, row.name, row.source, row.result); }

// Inherits the fixture's helpers and host, and takes its case through GetParam.
class PascalRunTest : public PascalCompilerTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(PascalRunTest, MainResult) {
    ScriptValue result = RunMain(GetParam().source);
    // Result is compared as UTF-8 text made by VarToStr, so a boolean case expects "True" and an
    // integer case expects digits.
    EXPECT_EQ(Utf16ToUtf8(VarToStr(result).View()), GetParam().result);
}

// Arithmetic is 1 + 6 - 2 + 3 = 8. In VarParameter, v gains 2 twice through the var parameter
// while w, passed by value, stays 1, giving 5 * 10 + 1 = 51. FunctionsWithAndWithoutParentheses is
// 1 + 1 + (1 + 10) = 13, and ShortCircuit gets 0 because neither call to Hit runs.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PascalRunTest,
    ::testing::Values(
        RunCase{"Arithmetic", "Result := 1 + 2 * 3 - 8 div 4 + 7 mod 4;", "8"},
        RunCase{"Forward",
                "function Twice(x); forward;\n"
                "function Quad(x);\nbegin Result := Twice(Twice(x)); end;\n"
                "function Twice(x);\nbegin Result := x + x; end;\n"
                "begin Result := Quad(3); end.",
                "12"},
        RunCase{"VarParameter",
                "procedure AddTwo(var a; b);\nbegin a := a + 2; b := 0; end;\n"
                "var v, w;\nbegin v := 1; w := 1; AddTwo(v, w); AddTwo(v, w); Result := v * 10 + w; end.",
                "51"},
        RunCase{"GlobalVarParameter",
                "var g;\nprocedure Bump(var a);\nbegin a := a + 1; end;\n"
                "begin g := 41; Bump(g); Result := g; end.",
                "42"},
        RunCase{"FunctionsWithAndWithoutParentheses",
                "function One;\nbegin Result := 1; end;\n"
                "function Add(a, b);\nbegin Result := a + b; end;\n"
                "begin Result := One + One() + Add(One, 10); end.",
                "13"},
        RunCase{"StringWithCodes", "Result := 'It''s'#13#$0A;", "It's\r\n"},
        RunCase{"HexIsThirtyTwoBits", "Result := $FFFFFFFF;", "-1"},
        RunCase{"VariableNamedTrueHidesConstant", "var True;\nbegin True := 5; Result := True; end.", "5"},
        RunCase{"Constants", "Result := True;", "True"},
        RunCase{"GlobalConstant", "const Answer = 6 * 7;\nbegin Result := Answer; end.", "42"},
        RunCase{"LocalArray", "var a: array[3];\nbegin a[1] := 7; Result := a[1]; end.", "7"},
        RunCase{"ArrayLiteral", "v := [1, 2, 3];\nResult := v[2];", "3"},
        RunCase{"ShortCircuit",
                "var n;\nfunction Hit;\nbegin n := n + 1; Result := True; end;\n"
                "begin n := 0; b := False and Hit; b := True or Hit; Result := n; end.",
                "0"},
        RunCase{"CommentsGluedToTokens", "x := 2// note\ny := x{c}* 3 (* d *);\nResult := y// done\n", "6"},
        RunCase{"KeywordPrefixedNames",
                "RepeatCount := 1;\nelseCount := 2;\nUsesCount := 3;\nResult := RepeatCount + elseCount + UsesCount;",
                "6"}),
    RowName());

// s := s + x grows s's text in place when nothing else holds it; every other holder keeps
// what it saw, and the + rules stay those of the operator.
INSTANTIATE_TEST_SUITE_P(
    TextAppend, PascalRunTest,
    ::testing::Values(
        RunCase{"CopiesTakenBetweenAppendsStay",
                "var s, t, u, i;\nbegin s := '';\n"
                "for i := 1 to 4 do begin s := s + 'ab'; if i = 2 then t := s; end;\n"
                "u := s; s := s + 'c'; s := s + s;\nResult := t + '|' + u + '|' + s; end.",
                "abab|abababab|ababababcababababc"},
        RunCase{"ByReferenceArgument",
                "var g, h;\nprocedure Add(var a; x);\nbegin a := a + x; a := a + x; end;\n"
                "begin g := 'a'; h := g; Add(g, 'b'); Add(g, 'c'); Result := h + '|' + g; end.",
                "a|abbcc"},
        RunCase{"LocalOfARoutine",
                "function Twice(x);\nvar s;\nbegin s := x; s := s + s; s := s + '-'; s := s + x; Result := s; end;\n"
                "var t;\nbegin t := 'ab'; Result := Twice(t) + '|' + Twice(t) + '|' + t; end.",
                "abab-ab|abab-ab|ab"},
        RunCase{"ArrayElementAndArrayCopy",
                "var a: array[2];\nbegin a[0] := 'x'; a[0] := a[0] + 'y'; b := a;\n"
                "a[0] := a[0] + 'z'; a[1] := a[0]; a[1] := a[1] + '!';\n"
                "Result := b[0] + '|' + a[0] + '|' + a[1]; end.",
                "xy|xyz|xyz!"},
        RunCase{"TextPlusNumberStaysArithmetic", "s := '1'; s := s + '2'; s := s + 1; Result := s * 2;", "26"},
        RunCase{"UnassignedPlusTextIsTheText", "s := Unassigned; s := s + 'a'; s := s + 'b'; Result := s;", "ab"}),
    RowName());

TEST_F(PascalCompilerTest, ShortCircuitOffEvaluatesBoth) {
    // With short-circuit evaluation off, both calls to Hit run, so n ends at 2, where the
    // ShortCircuit run case gets 0 from the same script.
    host.shortBooleanEval = false;
    ScriptValue result = RunMain(
        "var n;\nfunction Hit;\nbegin n := n + 1; Result := True; end;\n"
        "begin n := 0; b := False and Hit; b := True or Hit; Result := n; end.");
    EXPECT_EQ(VarToInteger(result), 2);
}

TEST_F(PascalCompilerTest, ForwardPrototypeKeptUnderHashName) {
    // The forward prototype and the implementation share the name P. After compiling, the
    // prototype is listed under "#P" and the implementation under P, which links back to it
    // through Prototype().
    SetText("procedure P(a); forward;\nprocedure P(a);\nbegin end;\nbegin P(1); end.");
    unit->Compile();
    TdiRoutinesInfo& routines = unit->ScriptInfo().Routines();
    // IndexOf answers -1 for a missing name; asserting first keeps GetItem below from being called
    // with -1.
    ASSERT_NE(routines.IndexOf(UString(u"#P")), -1);
    TdiRoutineInfo* implementation = unit->ScriptInfo().RoutineByName(UString(u"P"));
    ASSERT_NE(implementation, nullptr);
    EXPECT_NE(implementation->DeclarationInstruction(), nullptr);
    EXPECT_EQ(implementation->Prototype(), routines.GetItem(routines.IndexOf(UString(u"#P"))));
}

TEST_F(PascalCompilerTest, FunctionWithoutParenthesesHasResult) {
    // F has no parameter list, yet it still gets a Result variable whose index is the routine's
    // result index and whose declared type keeps the header's Integer.
    SetText("function F: Integer;\nbegin Result := 2; end;\nbegin end.");
    unit->Compile();
    TdiRoutineInfo* f = unit->ScriptInfo().RoutineByName(UString(u"F"));
    ASSERT_NE(f, nullptr);
    TdiVariableInfo* result = f->VariableByName(UString(u"Result"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(f->ResultIndex(), result->VarIndex());
    EXPECT_EQ(Utf16ToUtf8(result->TypeDecl().View()), "Integer");
}

TEST_F(PascalCompilerTest, UndeclaredTargetBecomesLocal) {
    // The host allows undeclared names by default, so assigning x adds it to the main routine's
    // variables.
    SetText("x := 1;");
    unit->Compile();
    EXPECT_NE(unit->ScriptInfo().MainRoutine()->VariableByName(UString(u"x")), nullptr);
}

TEST_F(PascalCompilerTest, SilentCompileOfInvalidNumberKeepsThePush) {
    SetText("x := 1e999;");
    // The same text makes Compile report "Invalid number" (see the error table); a silent compile
    // goes on and still emits an integer store for the assignment.
    EXPECT_NO_THROW(unit->SilentCompile());
    EXPECT_EQ(unit->FirstInstruction()->Next->OpCode, inStoreVarInteger);
}

TEST_F(PascalCompilerTest, Directives) {
    // A {$CLASS name} directive gives the unit that class name and the class behavior.
    SetText("{$CLASS TMyClass}\nx := 1;");
    unit->Compile();
    EXPECT_EQ(Utf16ToUtf8(unit->ScriptInfo().ScriptClassName().View()), "TMyClass");
    EXPECT_EQ(unit->ScriptInfo().Behavior(), sbClass);
    // Without a scripter there is no form file: a normal compile fails on it, a silent one
    // records the form.
    SetText("{$FORM TMyForm, MyForm.dfm}\nx := 1;");
    EXPECT_EQ(ErrorOf([&] { unit->Compile(); }), "Cannot find form file \"MyForm.dfm\".");
    // After the failed normal compile, a silent compile of the same text records the form's class
    // name and the form behavior.
    unit->SilentCompile();
    EXPECT_EQ(Utf16ToUtf8(unit->ScriptInfo().ScriptClassName().View()), "TMyForm");
    EXPECT_EQ(unit->ScriptInfo().Behavior(), sbForm);
    // This parenthesised directive without a name compiles, unlike {$CLASS}, which the error table
    // rejects, and the recompile sets the behavior back to normal.
    SetText("(*$CLASS*)\nx := 1;");
    EXPECT_NO_THROW(unit->Compile());
    EXPECT_EQ(unit->ScriptInfo().Behavior(), sbNormal);
}

TEST_F(PascalCompilerTest, UsedUnitsInSourceOrder) {
    // `uses` and `imports` both add to the used units in source order; the `uses` entry Forms is
    // marked default and the `imports` entry Extra is not. Forms is at 15 because `uses Classes, `
    // is 14 characters long.
    SetText("uses Classes, Forms;\nimports Extra;\nx := 1;");
    unit->Compile();
    TdiUsedUnits& used = unit->UsedUnits();
    ASSERT_EQ(used.Count(), 3);
    EXPECT_EQ(Utf16ToUtf8(used.GetItem(0)->UnitName.View()), "Classes");
    EXPECT_EQ(Utf16ToUtf8(used.GetItem(1)->UnitName.View()), "Forms");
    EXPECT_TRUE(used.GetItem(1)->IsDefault);
    EXPECT_EQ(Utf16ToUtf8(used.GetItem(2)->UnitName.View()), "Extra");
    EXPECT_FALSE(used.GetItem(2)->IsDefault);
    EXPECT_EQ(used.GetItem(1)->DeclSourcePos, 15);
}

TEST_F(PascalCompilerTest, HundredKeywordPrefixedStatementsCompile) {
    // A hundred statements assign a name that begins with the keyword `repeat`; the last one
    // assigns 99, which Result returns.
    std::string source;
    for (int i = 0; i < 100; ++i) source += "RepeatCount := " + std::to_string(i) + ";\n";
    source += "Result := RepeatCount;";
    EXPECT_EQ(VarToInteger(RunMain(source)), 99);
}

TEST_F(PascalCompilerTest, EncodeSingleAssign) {
    // The text uses CRLF line ends and holds a do-nothing procedure, a var declaration for the
    // name, and a block assigning the expression to it.
    EXPECT_EQ(Utf16ToUtf8(unit->EncodeSingleAssign(UString(u"v"), UString(u"1 + 2")).View()),
              "procedure ____Dummy; begin end;\r\nvar v;\r\nbegin\r\n  v := 1 + 2;\r\nend;");
}

// One error case: the source, the full expected message with its position, and whether the host
// demands declared names.
struct ErrorCase {
    const char* name;
    const char* source;
    const char* message;
    // Off by default; in the table only UnknownIdentifier turns it on.
    bool explicitDeclarations = false;
};
void PrintTo(const ErrorCase& row, std::ostream* os) {
    PrintRow(os, row.name, row.source, row.message, row.explicitDeclarations);
}

class PascalErrorTest : public PascalCompilerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PascalErrorTest, Message) {
    // The option is set before CompileMessage compiles, so that compile uses it.
    host.explicitDeclarations = GetParam().explicitDeclarations;
    EXPECT_EQ(CompileMessage(GetParam().source), GetParam().message);
}

// Positions are row,column counted from 1. In SyntaxError, `y := ;` fails at 2,6, the `;` after
// the five characters `y := `.
INSTANTIATE_TEST_SUITE_P(
    Errors, PascalErrorTest,
    ::testing::Values(
        ErrorCase{"Redeclaration", "procedure P; forward;\nprocedure P; forward;\nbegin end.",
                  "Illegal redeclaration of routine 'P'.\r\nSource position: 2,12"},
        ErrorCase{"Reimplementation", "procedure P;\nbegin end;\nprocedure P;\nbegin end;\nbegin end.",
                  "Illegal reimplementation of routine 'P'.\r\nUse forward clause for prototyping.\r\n"
                  "Source position: 3,12"},
        ErrorCase{"ImplementationDiffers", "procedure P(a); forward;\nprocedure P(b);\nbegin end;\nbegin end.",
                  "Implementation of routine 'P' differs from previous declaration.\r\nSource position: 2,14"},
        ErrorCase{"ImplementationCountDiffers", "procedure P(a); forward;\nprocedure P(a, b);\nbegin end;\nbegin end.",
                  "Implementation of routine 'P' differs from previous declaration.\r\nSource position: 2,18"},
        ErrorCase{"InvalidNumber", "x := 1e999;", "Invalid number \"1e999\".\r\nSource position: 1,7"},
        ErrorCase{"UnsignedOverflow", "x := 18446744073709551616;",
                  "Invalid number \"18446744073709551616\".\r\nSource position: 1,7"},
        ErrorCase{"FormDirective", "x := 1;\n{$FORM TMyForm}\ny := 2;",
                  "Invalid FORM directive syntax. Correct syntax is: \"$FORM CLASSNAME, FILENAME\".\r\n"
                  "Source position: 2,2"},
        ErrorCase{"ClassDirectiveWithoutName", "{$CLASS}\nx := 1;",
                  "Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\".\r\nSource position: 1,2"},
        ErrorCase{"SyntaxError", "x := 1;\ny := ;", "Syntax error.\r\nSource position: 2,6"},
        ErrorCase{"UnknownIdentifier", "x := y;", "Unknown identifier or variable is not declared: 'y'.\r\n"
                                                  "Source position: 1,7",
                  true},
        ErrorCase{"UnknownRoutine", "Foo(1);", "Unknown method or routine: 'Foo'.\r\nSource position: 1,7"},
        ErrorCase{"MemberOfUnknown", "x.y := 1;", "Unknown identifier or variable is not declared: 'x'.\r\n"
                                                  "Source position: 1,3"},
        ErrorCase{"NotEnoughParameters", "procedure P(a, b);\nbegin end;\nbegin P(1); end.",
                  "Not enough actual parameters for subroutine 'P'. Expected 2 parameters.\r\nSource position: 3,12"},
        ErrorCase{"TooManyParameters", "procedure P;\nbegin end;\nbegin P(1); end.",
                  "Too many parameters for subroutine 'P'. Expected 0 parameters.\r\nSource position: 3,12"},
        ErrorCase{"ExpectsVariableReference", "procedure P(var a);\nbegin end;\nbegin P(1 + 2); end.",
                  "Subroutine 'P' expects variable reference.\r\nSource position: 3,9"},
        ErrorCase{"VariableCalled", "var v;\nbegin v; end.",
                  "Variable 'v' cannot be called as a function or routine.\r\nSource position: 2,9"},
        ErrorCase{"AssignToRoutine", "procedure P(a);\nbegin end;\nbegin P(1) := 2; end.",
                  "Assign to routine 'P' is not allowed.\r\nSource position: 3,12"}),
    RowName());

// A call or an element access carries its list's length in one byte of the instruction: 255 is
// the most a list may hold; a longer one is a compile error at its first excess element (a
// truncated count would leave the excess on the stack at every call).
TEST_F(PascalCompilerTest, ArgumentAndIndexListsHoldAtMost255) {
    // list(3, "a") gives "a0, a1, a2" and list(3, "") gives "0, 1, 2".
    const auto list = [](int count, const char* prefix) {
        std::string text;
        for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::string(prefix) + std::to_string(i);
        return text;
    };
    const auto program = [&](int count) {
        // F takes count parameters and returns the first plus the last. It is called 20 times with
        // the arguments 0 to count - 1, so 255 arguments give 0 + 254 = 254.
        return "var r, i;\nfunction F(" + list(count, "a") + ");\nbegin Result := a0 + a" + std::to_string(count - 1) +
               "; end;\nbegin for i := 1 to 20 do r := F(" + list(count, "") + "); Result := r; end.";
    };
    EXPECT_EQ(VarToInteger(RunMain(program(255))), 254);
    const std::string tooLong = program(256);
    const std::string message = CompileMessage(tooLong);
    // The 1-based column of the 256th argument in the last line.
    const std::size_t column = tooLong.rfind(", 255)") + 2 - tooLong.rfind('\n');
    EXPECT_EQ(message, "Too many arguments for 'F': a call or index list takes at most 255.\r\nSource position: 4," +
                           std::to_string(column));
    // An index list of 256 fails the same way; only the first 40 characters are compared, which
    // leaves out the position.
    EXPECT_EQ(CompileMessage("var a;\nbegin a[" + list(256, "") + "] := 1; end.").substr(0, 40),
              "Too many arguments for 'a': a call or in");
}

// Whether an argument is a variable is known per position, however long the list: a literal for
// a var parameter past the 32nd is an error even when a variable stands at the position 32
// places before it.
TEST_F(PascalCompilerTest, VarParametersPastThe32ndNeedAVariable) {
    // params is a0 to a31, 32 value parameters; the var parameter x follows as the 33rd.
    std::string params;
    for (int i = 0; i < 32; ++i) params += (i ? ", a" : "a") + std::to_string(i);
    const auto program = [&](const std::string& first, const std::string& last) {
        // The arguments are `first` and thirty-one zeros, then `last` for x. program("v", "w")
        // leaves v at 1 through a value parameter and sets w to 7 through x, so 1 * 10 + 7 = 17.
        std::string args = first;
        for (int i = 1; i < 32; ++i) args += ", 0";
        return "var v, w;\nprocedure P(" + params + "; var x);\nbegin x := 7; end;\nbegin v := 1; w := 1; P(" + args +
               ", " + last + "); Result := v * 10 + w; end.";
    };
    EXPECT_EQ(VarToInteger(RunMain(program("v", "w"))), 17);
    const std::string literal = program("v", "5");
    // The same column rule as above: the 5 stands two characters past the separator that rfind
    // finds.
    const std::size_t column = literal.rfind(", 5)") + 2 - literal.rfind('\n');
    EXPECT_EQ(CompileMessage(literal),
              "Subroutine 'P' expects variable reference.\r\nSource position: 4," + std::to_string(column));
}

// Operators are numbered through the whole unit (a short-circuit operator's label carries the
// number): past 2^20 of them the number must neither spill into the operator nor repeat a label.
TEST_F(PascalCompilerTest, OperatorsPastTheMillionthKeepTheirMeaning) {
    // Each statement adds 0 to 0 through 256 `+` operators.
    std::string statement = "x := 0";
    for (int i = 0; i < 256; ++i) statement += "+0";
    statement += ";\n";
    std::string text = "var x, y;\nbegin\n";
    // (1 << 20) / 256 + 1 = 4097 statements give 4097 * 256 = 1,048,832 operators, past 2^20 =
    // 1,048,576, before the checked lines.
    for (int i = 0; i < (1 << 20) / 256 + 1; ++i) text += statement;
    // x is 42 + 3 = 45, since div truncates 7 / 2 to 3. x = 45 makes the `or` true, so y becomes
    // 45 + 1000 = 1045.
    text += "x := 6 * 7 + 7 div 2; y := x;\nif (x = 45) or (x = 1) then y := y + 1000;\nResult := y;\nend.";
    EXPECT_EQ(VarToInteger(RunMain(text)), 1045);
}

}  // namespace
}  // namespace dral
