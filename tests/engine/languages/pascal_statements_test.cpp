// Pascal statements: scripts run through the Pascal scripter with their results or error texts,
// and the instruction shapes of loops, case and try statements.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/error_texts.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/pascal_script.h"
#include "engine/languages/scripter_language.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Runs Pascal scripts through a fresh scripter for each test and checks either what the main block
// returns or the instructions the compiler lays out. Run sets the text, compiles and executes the
// main block, and turns its Result into text, returning the message of any compile or runtime
// exception instead, so one string per row covers both successes and errors. Listing compiles and
// returns the listing without source positions. The parameterized suites push StatementCase rows
// through Run, while the shape tests compare whole listings to pin down how for, case and try
// statements and their jumps are built, including how many try statements a jump leaves.
class PascalStatementsTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each script runs in its own scripter.
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();

    void SetText(std::string_view text) {
        SetSourceText(*scripter->CurrentScript(), text);
    }
    // The main block's Result as text, or the compile or runtime error's message.
    std::string Run(std::string_view text) {
        SetText(text);
        try {
            scripter->Compile();
            // An empty routine name is passed for the main block; VarToStr turns its Result
            // variant into text, so a fractional result such as 552.5 compares as a string.
            return VarToStr(scripter->ExecuteSubroutine(UString())).ToUtf8();
        } catch (const Exception& e) {
            // Errors thrown by Compile and errors thrown while executing both land here, so a
            // row's expected text is either a result or a message ending in Source position:
            // line,column.
            return e.Message().ToUtf8();
        }
    }
    // The compiled listing without source positions.
    std::string Listing(std::string_view text) {
        SetText(text);
        scripter->Compile();
        return ListingWithoutPositions(*scripter->CurrentScript());
    }
};

struct StatementCase {
    const char* name;
    const char* source;
    const char* expected;  // the main block's Result, or the error message
};
// gtest calls this overload to print a row in failure output, so a failing case shows its name,
// source and expected text.
void PrintTo(const StatementCase& row, std::ostream* os) { PrintRow(os, row.name, row.source, row.expected); }

class StatementRunTest : public PascalStatementsTest, public ::testing::WithParamInterface<StatementCase> {};

// Loop rows build their results from digits: for i := 1 to 0 never runs but still sets i to 1,
// giving 1; downto 3 to 1 gives s 3, 32, 321 and leaves i at 0, giving 3210; step 0.5 from 0 to 2
// runs for 0, 0.5, 1, 1.5 and 2, so n and t are 5 and x ends at 2.5, giving 552.5; step 4 from 1
// to 9 gives 159 and leaves i at 13, giving 15913; n is read once as the end value, so growing it
// in the body still gives 3 passes.
TEST_P(StatementRunTest, ResultOrError) { EXPECT_EQ(Run(GetParam().source), GetParam().expected); }

// Loops record their steps as digits: s := s * 10 + i.
INSTANTIATE_TEST_SUITE_P(
    Loops, StatementRunTest,
    ::testing::Values(
        StatementCase{"ForUpToBelowStartRunsNoTimesAndLeavesStart",
                      "var i, n;\nbegin n := 0; for i := 1 to 0 do n := n + 1; Result := n * 10 + i; end.", "1"},
        StatementCase{"ForDowntoCountsDownAndLeavesOneBelow",
                      "var i, s;\nbegin s := 0; for i := 3 downto 1 do s := s * 10 + i; Result := s * 10 + i; end.",
                      "3210"},
        StatementCase{"ForWithFractionalStep",
                      "var x, n, t;\nbegin n := 0; t := 0;\n"
                      "  for x := 0 to 2 step 0.5 do begin n := n + 1; t := t + x; end;\n"
                      "  Result := n * 100 + t * 10 + x; end.",
                      "552.5"},
        StatementCase{"ForWithWholeStep",
                      "var i, s;\nbegin s := 0; for i := 1 to 9 step 4 do s := s * 10 + i; Result := s * 100 + i; end.",
                      "15913"},
        StatementCase{"ForEndValueComputedOnce",
                      "var i, n, c;\nbegin n := 3; c := 0; for i := 1 to n do begin n := n + 1; c := c + 1; end;\n"
                      "  Result := c; end.",
                      "3"},
        StatementCase{"ForOverLocalsAndVarArgument",
                      "procedure Count(var i; var s);\nbegin for i := 1 to 3 do s := s * 10 + i; end;\n"
                      "function Sum(n);\nvar k;\nbegin Result := 0; for k := 1 to n do Result := Result + k; end;\n"
                      "var a, b;\nbegin b := 0; Count(a, b); Result := b * 1000 + a * 100 + Sum(10); end.",
                      "123455"},
        StatementCase{"NestedForLoops",
                      "var i, j, s;\nbegin s := 0;\n"
                      "  for i := 1 to 2 do for j := 1 to 2 do s := s * 100 + i * 10 + j;\n"
                      "  Result := s; end.",
                      "11122122"},
        StatementCase{"BreakInWhileInsideForLeavesOnlyTheWhile",
                      "var i, j, s;\nbegin s := 0;\n"
                      "  for i := 1 to 3 do begin\n"
                      "    j := 0;\n"
                      "    while True do begin j := j + 1; if j = 2 then break; end;\n"
                      "    s := s * 10 + i;\n"
                      "  end;\n"
                      "  Result := s * 10 + j; end.",
                      "1232"},
        StatementCase{"ContinueInRepeatGoesToTheUntilTest",
                      "var i, s;\nbegin i := 0; s := 0;\n"
                      "  repeat i := i + 1; if i = 2 then continue; s := s * 10 + i; until i >= 4;\n"
                      "  Result := s; end.",
                      "134"},
        StatementCase{"ContinueAndBreakInFor",
                      "var i, s;\nbegin s := 0;\n"
                      "  for i := 1 to 9 do begin if i = 2 then Continue; if i = 5 then BREAK; s := s * 10 + i; end;\n"
                      "  Result := s * 10 + i; end.",
                      "1345"},
        StatementCase{"ContinueInWhileRetests",
                      "var i, s;\nbegin i := 0; s := 0;\n"
                      "  while i < 4 do begin i := i + 1; if i mod 2 = 0 then continue; s := s * 10 + i; end;\n"
                      "  Result := s; end.",
                      "13"},
        StatementCase{"RepeatRunsOnceBeforeTheTest",
                      "var n;\nbegin n := 0; repeat n := n + 1; until True; Result := n; end.", "1"},
        StatementCase{"IfElseChains",
                      "function Sign(x);\nbegin if x < 0 then Result := -1 else if x = 0 then Result := 0 "
                      "else Result := 1; end;\n"
                      "begin Result := Sign(-5) * 100 + Sign(0) * 10 + Sign(7); if False then Result := 0; end.",
                      "-99"},
        StatementCase{"CaseWithSeveralTestsPerBranch",
                      "function Kind(x);\nbegin Result := 0;\n"
                      "  case x of\n    1, 2: Result := 1;\n    3: Result := 2;\n    else Result := 9;\n  end;\nend;\n"
                      "begin Result := Kind(1) * 1000 + Kind(2) * 100 + Kind(3) * 10 + Kind(4); end.",
                      "1129"},
        StatementCase{"CaseWithoutElseAndWithoutMatchDoesNothing",
                      "function Kind(x);\nbegin Result := 7;\n"
                      "  case x of 1, 2: Result := 1; 3: Result := 2; end;\nend;\n"
                      "begin Result := Kind(3) * 10 + Kind(5); end.",
                      "27"},
        StatementCase{"CaseTestsAreExpressionsFirstEqualWins",
                      "var a, s;\nbegin a := 4; s := 0;\n"
                      "  case a * 2 of a + 4: s := 1; 8: s := 2; end;\n"
                      "  case 'b' of 'a': s := s * 10 + 3; 'b', 'c': s := s * 10 + 4; end;\n"
                      "  Result := s; end.",
                      "14"},
        StatementCase{"NestedCase",
                      "var a, b, s;\nbegin a := 1; b := 2;\n"
                      "  case a of 1: case b of 1: s := 11; 2: s := 12; end; 2: s := 20; end;\n"
                      "  Result := s; end.",
                      "12"},
        StatementCase{"ExitEndsTheRoutineWithItsResult",
                      "function F(x);\nbegin Result := 1; if x > 0 then exit; Result := 2; end;\n"
                      "begin Result := F(1) * 10 + F(0); Exit; Result := 0; end.",
                      "12"},
        StatementCase{"NothingAndEmptyStatements",
                      "var n;\nbegin n := 1;; nothing; ; Result := n; end.", "1"},
        StatementCase{"KeywordsInAnyCase",
                      "var i, s;\nbegin s := 0; for i := 1 to 5 do begin if i = 1 then CONTINUE; "
                      "if i = 3 then Break; s := i; end; Result := s; end.",
                      "2"}),
    RowName());

// In ErrorRunsFinallyThenReachesTheOuterExcept, p is added, the division fails, the inner finally
// adds f and the outer except adds x, giving pfx; break from a try-finally in a loop runs the
// finally once, giving bf, while continue runs it on each of three passes and skips X, giving
// cfcfcf; exit through three nested try statements runs both finally parts, skips the except and
// Y, and calling P twice gives p12p12.
INSTANTIATE_TEST_SUITE_P(
    TryStatements, StatementRunTest,
    ::testing::Values(
        StatementCase{"FinallyWithEmptyProtectedPart",
                      "var s;\nbegin s := 'a'; try finally s := s + 'f'; end; Result := s + 'e'; end.", "afe"},
        StatementCase{"ExceptWithEmptyHandlerSwallowsTheError",
                      "var s;\nbegin s := 'a'; try s := 1 div 0; except end; Result := s + 'e'; end.", "ae"},
        StatementCase{"ErrorRunsFinallyThenReachesTheOuterExcept",
                      "var s;\nbegin s := '';\n"
                      "  try try s := s + 'p'; s := 1 div 0; finally s := s + 'f'; end; except s := s + 'x'; end;\n"
                      "  Result := s; end.",
                      "pfx"},
        StatementCase{"BreakOutOfTryFinallyRunsTheFinallyOnce",
                      "var i, s;\nbegin s := '';\n"
                      "  for i := 1 to 3 do try s := s + 'b'; break; finally s := s + 'f'; end;\n"
                      "  Result := s; end.",
                      "bf"},
        StatementCase{"ContinueOutOfTryFinallyRunsTheFinallyEachTime",
                      "var i, s;\nbegin s := '';\n"
                      "  for i := 1 to 3 do try s := s + 'c'; continue; s := s + 'X'; finally s := s + 'f'; end;\n"
                      "  Result := s; end.",
                      "cfcfcf"},
        StatementCase{"ErrorAfterBreakIsNotCaughtByTheLeftExcept",
                      "var s;\nbegin s := '';\n"
                      "  try\n"
                      "    while True do try s := s + 'b'; break; except s := s + 'X'; end;\n"
                      "    s := 1 div 0;\n"
                      "  except s := s + 'e'; end;\n"
                      "  Result := s; end.",
                      "be"},
        StatementCase{"BreakFromAnExceptPart",
                      "var i, n;\nbegin n := 0;\n"
                      "  for i := 1 to 3 do try n := 1 div 0; except n := n * 10 + i; break; end;\n"
                      "  Result := n * 10 + i; end.",
                      "11"},
        StatementCase{"ExitThroughNestedTryRunsEachFinallyOnce",
                      "var s;\nprocedure P;\nbegin\n"
                      "  try try try s := s + 'p'; exit; finally s := s + '1'; end; except s := s + 'X'; end;\n"
                      "  finally s := s + '2'; end;\n"
                      "  s := s + 'Y';\nend;\n"
                      "begin s := ''; P; P; Result := s; end.",
                      "p12p12"},
        StatementCase{"BreakInsideTryInsideLoopInsideTry",
                      "var i, s;\nbegin s := '';\n"
                      "  try for i := 1 to 3 do try s := s + 'b'; break; finally s := s + 'i'; end;\n"
                      "    s := s + 'a';\n"
                      "  finally s := s + 'o'; end;\n"
                      "  Result := s; end.",
                      "biao"},
        StatementCase{"AbortIsCaughtByExcept",
                      "var s;\nbegin s := 'a'; try abort; s := 'X'; except s := s + 'c'; end; Result := s; end.",
                      "ac"}),
    RowName());

INSTANTIATE_TEST_SUITE_P(
    Errors, StatementRunTest,
    ::testing::Values(
        StatementCase{"BreakOutsideLoop", "begin\n  break;\nend.",
                      "BREAK allowed only inside FOR, WHILE or REPEAT.\r\nSource position: 2,8"},
        StatementCase{"ContinueOutsideLoop", "begin\n  continue;\nend.",
                      "CONTINUE allowed only inside FOR, WHILE or REPEAT.\r\nSource position: 2,11"},
        StatementCase{"BreakInARoutineCalledFromALoop",
                      "procedure P;\nbegin break; end;\nvar i;\nbegin for i := 1 to 2 do P; end.",
                      "BREAK allowed only inside FOR, WHILE or REPEAT.\r\nSource position: 2,13"},
        StatementCase{"ExitWithParenthesesIsNoKeyword", "begin\n  Exit();\nend.",
                      "Unknown method or routine: 'Exit'.\r\nSource position: 2,9"},
        StatementCase{"VariableNamedExitHidesTheKeyword", "var exit;\nbegin exit := 1; exit; end.",
                      "Variable 'exit' cannot be called as a function or routine.\r\nSource position: 2,23"},
        StatementCase{"UndeclaredLoopVariable", "begin\n  for k := 1 to 2 do begin end;\nend.",
                      "Undeclared variable 'k'.\r\nSource position: 2,18"},
        StatementCase{"StepBeyondTheDoubleRange", "var i;\nbegin for i := 1 to 2 step 1e999 do begin end; end.",
                      "Invalid number \"1e999\".\r\nSource position: 2,29"},
        StatementCase{"DowntoTakesNoStep", "var i;\nbegin for i := 3 downto 1 step 1 do ; end.",
                      "Syntax error.\r\nSource position: 2,28"}),
    RowName());

TEST_F(PascalStatementsTest, SilentCompileOfFaultyStatementsKeepsGoing) {
    // Code insight compiles silently: errors are skipped and the statements after them still
    // compile with balanced compile stacks.
    SetText("begin\n  break;\n  for k := 1 to 2 step 1e999 do continue;\n  case 1 of 1: exit; end;\n  Result := 5;\nend.");
    TdiScript* unit = scripter->CurrentScript();
    // The break outside a loop and the for over undeclared k with step 1e999 would each make
    // Compile throw; SilentCompile skips them and keeps compiling the case and the assignment
    // after them.
    EXPECT_NO_THROW(unit->SilentCompile());
    // The main routine's info is still built once the faulty statements are skipped.
    EXPECT_NE(unit->ScriptInfo().MainRoutine(), nullptr);
}

TEST_F(PascalStatementsTest, ForLoopShape) {
    // The end value is stored once; the step is a literal added after the body, and a negative
    // step (downto) tests with >=.
    EXPECT_EQ(Listing("var i;\nbegin for i := 1 to 2 step 0.5 do begin end; for i := 2 downto 1 do begin end; end."),
              "0000 inGlobalPrepare 1\n"
              "0001 inPrepare 3 '___MAIN___'\n"
              "0002 inPushInteger 1\n"
              "0003 inStoreVarInteger 1 2 '#ForStop1'\n"
              "0004 inStoreGlobalVar 0 'i'\n"
              "0005 inPushGlobalVar 0 'i'\n"
              "0006 inPushVar 1 '#ForStop1'\n"
              "0007 inOperLE\n"
              "0008 inJumpIfFalse ->13\n"
              "0009 inPushDouble 0.5\n"
              "0010 inPushGlobalVar 0 'i'\n"
              "0011 inOperAdd\n"
              "0012 inJump ->4\n"
              "0013 inPushInteger 2\n"
              "0014 inStoreVarInteger 2 1 '#ForStop2'\n"
              "0015 inStoreGlobalVar 0 'i'\n"
              "0016 inPushGlobalVar 0 'i'\n"
              "0017 inPushVar 2 '#ForStop2'\n"
              "0018 inOperGE\n"
              "0019 inJumpIfFalse ->24\n"
              "0020 inPushInteger -1\n"
              "0021 inPushGlobalVar 0 'i'\n"
              "0022 inOperAdd\n"
              "0023 inJump ->15\n"
              "0024 inPushVar 0 'Result'\n"
              "0025 inRet\n");
}

TEST_F(PascalStatementsTest, CaseShape) {
    // Every test but a branch's last jumps to the match when equal; the last jumps to the next
    // branch when different.
    EXPECT_EQ(Listing("var x, s;\nbegin case x of 1, 2: s := 1; 3: s := 2; end; end."),
              "0000 inGlobalPrepare 2\n"
              "0001 inPrepare 2 '___MAIN___'\n"
              "0002 inPushGlobalVar 0 'x'\n"
              "0003 inStoreVar 1 '#Case1'\n"
              "0004 inPushInteger 1\n"
              "0005 inVarTest ->8 b1 i2=1 '#Case1'\n"
              "0006 inPushInteger 2\n"
              "0007 inVarTest ->11 b0 i2=1 '#Case1'\n"
              "0008 inPushInteger 1\n"
              "0009 inStoreGlobalVar 1 's'\n"
              "0010 inJump ->16\n"
              "0011 inPushInteger 3\n"
              "0012 inVarTest ->16 b0 i2=1 '#Case1'\n"
              "0013 inPushInteger 2\n"
              "0014 inStoreGlobalVar 1 's'\n"
              "0015 inJump ->16\n"
              "0016 inPushVar 0 'Result'\n"
              "0017 inRet\n");
}

TEST_F(PascalStatementsTest, JumpsCountTheTryStatementsTheyLeave) {
    // break leaves the two try statements opened inside the loop, not the one around it; exit
    // from the except part leaves every try statement still open; the loop's own jump leaves none.
    const std::string listing = Listing(
        "var i;\nbegin\n"
        "  try while i < 3 do try try break; finally end; except exit; end; finally end;\n"
        "end.");
    // Both leaving jumps carry leave=2, for different pairs: break at 0009 leaves the try-except
    // and try-finally opened in the loop, while exit at 0010, in the except part where the inner
    // try-finally is already over, leaves the try-except and the outer try-finally. Both go to
    // 0012, the main block's return; the loop's jump back to the test at 0003 carries no count.
    EXPECT_EQ(listing,
              "0000 inGlobalPrepare 1\n"
              "0001 inPrepare 1 '___MAIN___'\n"
              "0002 inTryFinally ->12 ->12\n"
              "0003 inPushGlobalVar 0 'i'\n"
              "0004 inPushInteger 3\n"
              "0005 inOperLess\n"
              "0006 inJumpIfFalse ->12\n"
              "0007 inTryExcept ->10 ->11\n"
              "0008 inTryFinally ->10 ->10\n"
              "0009 inJump ->12 leave=2\n"
              "0010 inJump ->12 leave=2\n"
              "0011 inJump ->3\n"
              "0012 inPushVar 0 'Result'\n"
              "0013 inRet\n");
}

// A jump carries the count of try statements it leaves in one byte: leaving 255 at once works,
// leaving more is a compile error (a count cut to one byte would leave the outer ones open).
TEST_F(PascalStatementsTest, AJumpLeavesAtMost255TryStatements) {
    const auto nested = [](int depth) {
        std::string text = "var i, c;\nbegin c := 0;\n  for i := 1 to 3 do begin\n";
        for (int k = 0; k < depth; ++k) text += "try ";
        text += "c := c + 1; break;\n";
        for (int k = 0; k < depth; ++k) text += "finally c := c + 100; end; ";
        return text + "\n  end;\n  Result := c * 10 + i;\nend.";
    };
    // The loop breaks on its first pass: c is 1 after the body, each of the 255 finally parts adds
    // 100, giving 25501, and i stays 1, so the result is 255011.
    EXPECT_EQ(Run(nested(255)), std::to_string((1 + 255 * 100) * 10 + 1));
    // One more level makes the compile fail; only the line of the reported position is checked.
    const std::string message = Run(nested(256));
    EXPECT_TRUE(message.starts_with("BREAK, CONTINUE or EXIT leaves more than 255 try statements at once.\r\n"
                                    "Source position: 4,"))
        << message;
}

// A runtime error past the columns a source position holds names its own line and the last
// column the position holds, not a column wrapped back to the start of the line.
TEST_F(PascalStatementsTest, RuntimeErrorPastTheLastColumnKeepsItsLine) {
    const std::string message = Run("var a, b;\nbegin a := 0;" + std::string(5000, ' ') + "b := 1 div a; end.");
    EXPECT_NE(message.find("Division by zero"), std::string::npos) << message;
    EXPECT_NE(message.find("Source position: 2,4095"), std::string::npos) << message;
}

}  // namespace
}  // namespace dral
