// The quick form of linked code against the plain steps: the same Pascal programs run with it on
// and off give the same results, error texts (with their stack content) and positions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/host_binding.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "platform/exception.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// What a run shows: the result's text or the error's text and position.
struct Outcome {
    // Filled only when F returns: the value's text, then " kind " and the number from Kind(), so
    // two modes that print the same text but give values of different kinds still compare unequal.
    // It stays empty when the run throws.
    std::string result;
    // Filled only in the catch branch of RunF with the exception's message. For each run exactly
    // one of result and error is non-empty.
    std::string error;
    // The error position is read from the machine after the throw. After a successful run line and
    // col keep their zero defaults, so successful runs compare on the result text alone.
    std::int32_t line = 0;
    std::int32_t col = 0;

    // The defaulted comparison checks all four fields member by member. EXPECT_EQ uses it, so each
    // mode must agree with the plain run on the result, the message and the exact line and column.
    bool operator==(const Outcome&) const = default;
};

// Gives gtest a readable form for failure messages. A failing run prints as {result '', error
// '<message>' @line:col} and a passing one as {result '<text> kind <n>', error '' @0:0}.
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{result '" << o.result << "', error '" << o.error << "' @" << o.line << ":" << o.col << "}";
}

// How the machine runs routine code: every instruction the plain way with each call in a loop of
// its own (the reference), calls entered in place but no fused operations, or both (the default).
enum class Mode { Plain, SameFrameCalls, Quick };

// A host function for the programs: HostSum(a, b) answers a * 10 + b, read as 64-bit integers.
void HostSum(TdiMachineCall& call) {
    // Both arguments are read as 64-bit integers and combined as a * 10 + b. For example
    // HostSum(7, 1) gives 71, and HostSum(-1, 24) gives -10 + 24 = 14.
    call.ReturnOutputArg(ScriptValue::Int64(call.GetInputArgAsInt64(0) * 10 + call.GetInputArgAsInt64(1)));
}

// A host class for the programs' objects: TBox.Create, with a Size.
class TBox : public rt::Object {
    DRAL_RT_CLASS(TBox)
public:
    // The only field the builder below exposes to scripts, under the name Size. Programs set it
    // through o.Size and read it back inside callees.
    std::int32_t Size = 0;
};

// The class may be registered only once, yet RunF calls this before every run.
void RegisterBox() {
    // A static local's initializer runs on the first call only, and the language makes that
    // one-time run thread-safe. Later calls just read the stored flag.
    static const bool done = [] {
        // Publishes TBox as class "TBox" in unit "UQuickFormTest", with its Size field and a
        // no-argument constructor named Create. Scripts call it as TBox.Create.
        rt::ClassBuilder<TBox>("TBox", "UQuickFormTest").field("Size", &TBox::Size).constructor<>("Create");
        // The value itself is never used. It exists only so the lambda can initialize the static
        // flag.
        return true;
    }();
    (void)done;
}

// Builds a new scripter for every call, so each mode starts from its own freshly compiled unit
// with no globals, hooks or machine state left from an earlier run.
Outcome RunF(const char* source, Mode mode) {
    // Must come before DefineClassByRTTI below, which looks the class up through rt::classOf.
    RegisterBox();
    auto scripter = TdiRarorezo::Create();
    // Makes HostSum callable from every program with two arguments. Programs that never call it
    // are unaffected.
    scripter->DefineMethod("HostSum", 2, tkInteger, nullptr, MakeMachineProc<&HostSum>());
    // Exposes the registered TBox to the scripts, which lets them create boxes and reach Size.
    scripter->DefineClassByRTTI(&rt::classOf<TBox>(), "", kPublicAndPublished, false, roNone);
    SetSourceText(*scripter, source);
    // The code is compiled before either switch is set. The switches are applied to the machine
    // afterwards, so the same source and compile run under the chosen mode.
    scripter->Compile();
    TdiVirtualMachine& machine = *scripter->CurrentScript()->VirtualMachine();
    // Plain turns both switches off. SameFrameCalls turns on only the in-place calls. Quick turns
    // both on.
    machine.SetQuickForm(mode == Mode::Quick);
    // The other switch, which is on for both non-plain modes.
    machine.SetSameFrameCalls(mode != Mode::Plain);
    Outcome outcome;
    try {
        // Every program defines a parameterless F and an empty main block "begin end.", so F is
        // the only code that runs.
        const ScriptValue result = scripter->ExecuteSubroutine(u"F");
        // The kind is appended so that, for instance, an integer 5 and a double 5 whose text is
        // the same still differ.
        outcome.result = VarToStr(result).ToUtf8() + " kind " + std::to_string(result.Kind());
    } catch (const Exception& e) {
        outcome.error = e.Message().ToUtf8();
        // Copied right after the throw, while the machine still holds the position of the failing
        // step.
        outcome.line = machine.LastExceptionLine();
        outcome.col = machine.LastExceptionCol();
    }
    return outcome;
}

// One parameterized case: a row name for the test and a Pascal source that defines F.
struct Program {
    const char* name;
    const char* source;
};

// Prints only the name, so failure output names the row instead of dumping the whole source text.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class QuickFormEquivalenceTest : public ::testing::TestWithParam<Program> {};

// The plain mode is the reference. Each of the other two modes gets its own EXPECT line, so a
// failure message shows which mode differed.
TEST_P(QuickFormEquivalenceTest, SameOutcomeWithAndWithoutTheQuickForm) {
    const Outcome plain = RunF(GetParam().source, Mode::Plain);
    // Runs the same source three times in all, each in a new scripter, so the Quick run cannot see
    // anything left by the plain run.
    EXPECT_EQ(RunF(GetParam().source, Mode::Quick), plain);
    EXPECT_EQ(RunF(GetParam().source, Mode::SameFrameCalls), plain);
}

// Each source string uses \n so errors carry real line numbers. Several rows are built to fail on
// purpose: by zero, past an array bound, at the recursion limit. The error text and position then
// matter as much as results do.
const Program kPrograms[] = {
    {"IntegerLoopWithModAndStores",
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 1000 do s := (s + i mod 7) mod 1003;\n"
     " Result := s;\nend;\nbegin end."},
    {"SumLeavesThirtyTwoBits",
     "function F; var i, s;\nbegin s := 2147483000;\n for i := 1 to 1000 do s := s + i;\n"
     " Result := s;\nend;\nbegin end."},
    {"SixtyFourBitOverflowGoesByTheRules",
     "function F; var a, b;\nbegin a := 9223372036854775807; b := a + 1;\n"
     " Result := b;\nend;\nbegin end."},
    {"ProductOverflow",
     "function F; var a;\nbegin a := 3037000500; a := a * a;\n"
     " Result := a;\nend;\nbegin end."},
    {"ModByZeroIsTheError",
     "function F; var i, s, z;\nbegin s := 0; z := 0;\n for i := 1 to 10 do\n"
     "   s := s + i mod z;\n Result := s;\nend;\nbegin end."},
    {"DivByMinusOne",
     "function F; var a, m;\nbegin a := -2147483648; m := -1;\n a := a div m;\n Result := a;\nend;\nbegin end."},
    {"MixedKindsInTheSameOperator",
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 10 do\n"
     "   if i mod 3 = 0 then s := s + 0.5 else s := s + i;\n Result := s;\nend;\nbegin end."},
    {"TextComparedWithInteger",
     "function F; var a;\nbegin a := 'x';\n if a < 3 then Result := 1 else Result := 2;\nend;\nbegin end."},
    {"ByReferenceArguments",
     "procedure P(var x; n);\nbegin x := x + n;\nend;\n"
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 5 do P(s, i);\n Result := s;\nend;\nbegin end."},
    {"ErrorThreeCallsDeep",
     "function C(n); var z;\nbegin z := 0;\n Result := n div z;\nend;\n"
     "function B(n);\nbegin Result := C(n + 1) + 1;\nend;\n"
     "function A(n);\nbegin Result := B(n * 2) + 1;\nend;\n"
     "function F;\nbegin Result := A(3);\nend;\nbegin end."},
    {"ForLoopToTheLargestValue",
     "function F; var i, s;\nbegin s := 0;\n for i := 9223372036854775805 to 9223372036854775807 do s := s + 1;\n"
     " Result := s;\nend;\nbegin end."},
    {"RecursionToTheStackLimit",
     "function R(n);\nbegin Result := R(n + 1) + 1;\nend;\n"
     "function F;\nbegin Result := R(0);\nend;\nbegin end."},
    {"RecursionCaught",
     "function R(n);\nbegin Result := R(n + 1) + 1;\nend;\n"
     "function F;\nbegin try Result := R(0); except Result := 'caught'; end;\nend;\nbegin end."},
    {"NestedOperatorKinds",
     "function F; var a, b, c, s;\nbegin a := 7; b := 65536; c := 65536;\n s := a + b * c;\n"
     " a := a - b div c;\n Result := s * 10 + a;\nend;\nbegin end."},
    {"NestedOperatorOverflowsInside",
     "function F; var a, b, c;\nbegin a := 1; b := 4294967296; c := 4294967296;\n"
     " a := a + b * c;\n Result := a;\nend;\nbegin end."},
    {"NestedComparisonTakesTheJump",
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 20 do if s < i * 3 then s := s + (i mod 4);\n"
     " Result := s;\nend;\nbegin end."},
    {"NestedOperatorOnText",
     "function F; var a, b, c;\nbegin a := 'x'; b := 2; c := 3;\n Result := a + b * c;\nend;\nbegin end."},
    {"LocalsOverflowTheStackInThePrologue",
     "function R(n); var a, b, c, d, e, f, g, h, i, j, k, l;\nbegin Result := R(n + 1);\nend;\n"
     "function F;\nbegin Result := R(0);\nend;\nbegin end."},
    {"LocalsStartNullInEveryCall",
     "function G(k); var a;\nbegin if k > 0 then a := k;\n Result := a;\nend;\n"
     "function F; var s;\nbegin s := G(3);\n s := G(0);\n Result := s;\nend;\nbegin end."},
    {"TextResultsOfCallsInAnExpression",
     "function T(s; n);\nbegin Result := s + s;\n if n > 0 then Result := T(Result, n - 1);\nend;\n"
     "function F;\nbegin Result := T('a', 2) + T('b', 1);\nend;\nbegin end."},
    {"GlobalsWithIntegerAndInt64Operands",
     "var g, i;\nfunction F;\nbegin g := 0;\n for i := 1 to 1000 do g := (g + i mod 7) mod 1003 + i;\n"
     " Result := g * 1000 + i;\nend;\nbegin end."},
    {"ComparisonsStoredInGlobalAndLocal",
     "var g;\nfunction F; var i, b;\nbegin i := 5;\n g := i < 7;\n b := 7 <= i;\n"
     " if b then g := 3;\n Result := g;\nend;\nbegin end."},
    {"UnsignedLiteralOperand",
     "function F; var a;\nbegin a := 1;\n a := a + 18446744073709551615;\n Result := a;\nend;\nbegin end."},
    {"ForLoopToADoubleBound",
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 10.5 do s := s + i;\n Result := s * 100 + i;\nend;\nbegin end."},
    {"LoopTestTurnsToTextMidway",
     "function F; var i, n, s;\nbegin i := 0; n := 10; s := 0;\n"
     " repeat s := s + i; if i = 5 then n := 'z'; i := i + 1; until i >= n;\n"
     " Result := s;\nend;\nbegin end."},
    {"ErrorInTheFirstOperationOfACallee",
     "function G(n; z);\nbegin Result := n div z;\nend;\n"
     "function F;\nbegin Result := G(7, 1) + G(7, 0);\nend;\nbegin end."},
    {"FirstOperationOfACalleeOnOtherKinds",
     "function G(n);\nbegin Result := n + 1;\nend;\n"
     "function F;\nbegin Result := G(1) + G(2.5) + G('a');\nend;\nbegin end."},
    {"ErrorInTheOperationAfterACall",
     "function G(n);\nbegin Result := n;\nend;\n"
     "function F; var z;\nbegin z := 0;\n Result := G(5) mod z;\nend;\nbegin end."},
    {"OperationAfterACallLeavesSixtyFourBits",
     "function G(n);\nbegin Result := n;\nend;\n"
     "function F; var s;\nbegin s := G(9223372036854775807) + 1;\n Result := s;\nend;\nbegin end."},
    {"OperationAfterACallOnOtherKinds",
     "function G(n);\nbegin if n mod 2 = 0 then Result := n else Result := 'x';\nend;\n"
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 6 do s := G(i) + s;\n Result := s;\nend;\nbegin end."},
    {"CallResultsTestedInALoop",
     "function G(n);\nbegin Result := n mod 5;\nend;\n"
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 50 do if G(i) < 3 then s := s + G(i + 1);\n"
     " Result := s;\nend;\nbegin end."},
    {"FibonacciComparisonsAndResults",
     "function Fib(n);\nbegin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\nend;\n"
     "function F;\nbegin Result := Fib(15);\nend;\nbegin end."},
    // One-index element loads and stores.
    {"SieveOnAGlobalArray",
     "var flags: array[101]; i, j, n;\nfunction F;\nbegin n := 0;\n for i := 2 to 100 do flags[i] := True;\n"
     " for i := 2 to 100 do if flags[i] then begin n := n + 1; j := i * i;\n"
     "   while j <= 100 do begin flags[j] := False; j := j + i; end; end;\n"
     " Result := n;\nend;\nbegin end."},
    {"LocalArrayLoadsInArithmeticAndStoresOfResults",
     "function F; var a: array[10]; i, s;\nbegin for i := 0 to 9 do a[i] := i * 3;\n"
     " for i := 1 to 9 do a[i] := a[i] + a[i - 1];\n s := 0;\n for i := 0 to 9 do s := s * 2 + a[i];\n"
     " Result := s;\nend;\nbegin end."},
    {"ElementLoadPastTheBound",
     "function F; var a: array[3]; i;\nbegin a[0] := 1; i := 3;\n Result := a[i];\nend;\nbegin end."},
    {"ElementStorePastTheBound",
     "function F; var a: array[3]; i;\nbegin i := -1;\n a[i] := 5;\n Result := a[0];\nend;\nbegin end."},
    {"ElementIndexOfOtherKinds",
     "function F; var a: array[3]; d, t;\nbegin a[1] := 4; d := 1.0; t := '2';\n a[t] := a[d] + 1;\n"
     " Result := a[2];\nend;\nbegin end."},
    {"ElementIndexBeyondThirtyTwoBits",
     "function F; var a: array[3]; i;\nbegin i := 4294967297;\n a[i] := 1;\n Result := a[1];\nend;\nbegin end."},
    {"ElementOfAVariableThatIsNoArray",
     "function F; var a, i;\nbegin a := 5; i := 0;\n Result := a[i];\nend;\nbegin end."},
    {"StoreIntoAVariableThatIsNoArray",
     "function F; var a, i;\nbegin a := 'abc'; i := 1;\n a[i] := 'x';\n Result := a;\nend;\nbegin end."},
    {"ConditionOnElementsOfOtherKinds",
     "function F; var a: array[4]; i, s;\nbegin a[0] := True; a[1] := 0; a[2] := -1; a[3] := 'x';\n"
     " s := 0;\n for i := 0 to 3 do if a[i] then s := s + i;\n Result := s;\nend;\nbegin end."},
    {"ElementStoreLeavesACopyAsItWas",
     "function F; var a: array[3]; b; i;\nbegin i := 1; a[i] := 5; b := a;\n a[i] := 9;\n"
     " Result := b[i] * 10 + a[i];\nend;\nbegin end."},
    {"TextElementsLoadedAndReplaced",
     "function F; var a: array[3]; i, s;\nbegin s := '';\n for i := 0 to 2 do a[i] := 'x';\n"
     " for i := 0 to 2 do begin s := s + a[i]; a[i] := i; end;\n Result := s + a[2];\nend;\nbegin end."},
    {"ElementStoreThroughAReferenceArgument",
     "procedure P(var a; i);\nbegin a[i] := i * 2;\nend;\n"
     "function F; var b: array[4]; i;\nbegin for i := 0 to 3 do P(b, i);\n Result := b[3] + b[1];\nend;\nbegin end."},
    {"ArrayStoredIntoItsOwnElement",
     "function F; var a: array[2]; i;\nbegin i := 0; a[1] := 7;\n a[i] := a;\n"
     " Result := a[1] + a[0][1];\nend;\nbegin end."},
    {"ConstantsStoredOverElementsOfEveryKind",
     "function F; var a: array[4]; i, s;\nbegin a[0] := 'x'; a[1] := 2.5; a[3] := a;\n"
     " for i := 0 to 3 do a[i] := True;\n for i := 0 to 3 do if a[i] then a[i] := False;\n"
     " s := 0;\n for i := 0 to 3 do if a[i] then s := s + 1 else s := s + 10;\n Result := s;\nend;\nbegin end."},
    {"ConstantStoredAtAnIndexOfAnotherKind",
     "var g: array[3];\nfunction F; var d;\nbegin d := 'q';\n g[d] := True;\n Result := g[0];\nend;\nbegin end."},
    {"TwoIndexesTakeThePlainWay",
     "function F; var a: array[3]; i;\nbegin i := 1; a[i] := 3;\n a[i, i] := 4;\n Result := a[1];\nend;\nbegin end."},
    // Calls of script routines with their argument pushes, and returns with the result's push.
    {"CallsWithNoneToThreePushedArguments",
     "var g;\nfunction Z;\nbegin Result := 7;\nend;\nfunction One(a);\nbegin Result := a * 2;\nend;\n"
     "function Two(a, b);\nbegin Result := a - b;\nend;\nfunction Three(a, b, c);\nbegin Result := a * 100 + b * 10 + c;\nend;\n"
     "function F; var i, s;\nbegin s := 0; g := 3;\n for i := 1 to 20 do s := s + Z + One(i) + Two(s, i) + Three(g, i, 4);\n"
     " Result := s;\nend;\nbegin end."},
    {"ArgumentsOfEveryKindAndTheirReleases",
     "function T(a, b);\nbegin Result := a + b;\nend;\n"
     "function F; var i, s, t, d;\nbegin s := ''; t := 'x'; d := 1.5;\n"
     " for i := 1 to 5 do begin s := T(s, t); s := T(s, i); d := T(d, d); end;\n Result := s + ' ' + T(d, 0);\nend;\nbegin end."},
    {"CalleeLocalsHoldingTextsBetweenCalls",
     "function G(n); var a, b;\nbegin if n > 0 then begin a := 'p' + n; b := a + a; end;\n Result := a + b + n;\nend;\n"
     "function F; var i, s;\nbegin s := '';\n for i := 0 to 80 do s := G(i mod 3);\n Result := s;\nend;\nbegin end."},
    {"CallResultAsAnArgument",
     "function Inc(n);\nbegin Result := n + 1;\nend;\n"
     "function F; var s;\nbegin s := Inc(Inc(Inc(1)));\n Result := Inc(s) * 10 + Inc(Inc(s));\nend;\nbegin end."},
    {"ArgumentsPushedBeforeTheLastOnes",
     "function G(a, b, c);\nbegin Result := a * 100 + b * 10 + c;\nend;\n"
     "function F; var x;\nbegin x := 3;\n Result := G(x + 1, x * 2, x) + G(x - 1, 5, x);\nend;\nbegin end."},
    {"ReferenceArgumentsPassedOnAndRead",
     "function G(a);\nbegin Result := a * 3;\nend;\n"
     "procedure P(var x; n);\nbegin x := G(x) + G(n);\nend;\n"
     "function F; var s, i;\nbegin s := 1;\n for i := 1 to 4 do P(s, i);\n Result := s;\nend;\nbegin end."},
    {"ProceduresReturnWithoutAResult",
     "var g;\nprocedure Add(n);\nbegin g := g + n;\nend;\nprocedure Twice(n);\nbegin Add(n); Add(n);\nend;\n"
     "function F; var i;\nbegin g := 0;\n for i := 1 to 10 do Twice(i);\n Result := g;\nend;\nbegin end."},
    {"RecursionWithTextArgumentsToTheLimit",
     "function R(s; n);\nbegin Result := R(s + 'a', n + 1);\nend;\n"
     "function F;\nbegin Result := R('', 0);\nend;\nbegin end."},
    {"RecursionLimitReachedThroughTwoRoutines",
     "function B(n); forward;\nfunction A(n);\nbegin Result := B(n + 1);\nend;\n"
     "function B(n);\nbegin if n > 5000 then Result := n else Result := A(n + 1);\nend;\n"
     "function F;\nbegin try Result := A(0); except Result := 'caught'; end;\nend;\nbegin end."},
    {"ErrorInACalleeCalledWithPushedArguments",
     "function G(a, b);\nbegin Result := a div b;\nend;\n"
     "function F; var i, s;\nbegin s := 0;\n for i := 3 downto -1 do s := s + G(12, i);\n Result := s;\nend;\nbegin end."},
    {"LocalsCopiedOfEveryKindAndOverTexts",
     "procedure P(var x; n); var a, b;\nbegin a := x; b := n; x := a + b;\nend;\n"
     "function F; var i, s, t, u;\nbegin s := 1; t := 'ab';\n for i := 1 to 4 do begin u := t; t := s; s := u; P(s, i); end;\n"
     " u := 2.5; s := u;\n Result := s + t;\nend;\nbegin end."},
    {"ManyLocalsInTheCallee",
     "function G(n); var a, b, c, d, e, f, h, k, l, m;\nbegin a := n; m := a + 1; Result := m;\nend;\n"
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 30 do s := s + G(i);\n Result := s;\nend;\nbegin end."},
    // Slots above the stack top: a fused operation writes only those read afterwards. Reps left
    // above the top (a call's arguments) are released when their slots are written again.
    {"CalleeResultPushedAfterItsFusedOperations",
     "function G(n); var a;\nbegin a := n * 3;\n Result := (a + n * 2) + 1;\n if a > 20 then exit;\n"
     " Result := Result * 2;\nend;\n"
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 10 do s := s + G(i) * 2;\n Result := s;\nend;\nbegin end."},
    {"ProcedureCalledForAValue",
     "procedure P(n); var a, b;\nbegin a := n * 3;\n b := (a + n * 2) + 1;\nend;\n"
     "function F; var s;\nbegin s := P(5);\n Result := s;\nend;\nbegin end."},
    {"ProcedureWithALoopCalledForValues",
     "procedure P(n); var i, s;\nbegin s := 0;\n for i := 1 to n do s := s + i * 2;\nend;\n"
     "function F;\nbegin Result := P(4) + P(2);\nend;\nbegin end."},
    {"FunctionWithAHostCallCalledForAValue",
     "function G(n); var a;\nbegin a := HostSum(n, 1);\n Result := a + n;\nend;\n"
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 5 do s := s + G(i);\n Result := s;\nend;\nbegin end."},
    {"ObjectMembersInACalleeCalledForValues",
     "function G(o; n);\nbegin o.Size := n * 2;\n Result := o.Size + HostSum(n, o.Size);\nend;\n"
     "function F; var o, i, s;\nbegin o := TBox.Create; s := 0;\n for i := 1 to 5 do s := s + G(o, i) * 2;\n"
     " o.Free;\n Result := s;\nend;\nbegin end."},
    {"HostCallsAfterFusedOperations",
     "function F; var a, b, s, i;\nbegin a := 3; b := 4; s := 0;\n"
     " for i := 1 to 5 do begin s := a * b + i; s := HostSum(s, a + b) + HostSum(a - b, s * 2); end;\n"
     " Result := s;\nend;\nbegin end."},
    {"StaleTextsAndArraysAboveTheTop",
     "function G(a; t);\nbegin Result := t + a[0];\nend;\n"
     "function F; var a: array[2]; i, j, s, t;\nbegin a[0] := 'x'; t := 'y'; s := '';\n"
     " for i := 1 to 5 do begin s := G(a, t + s); j := i + 1; j := i * 2 + j; if j > 100 then j := 0; end;\n"
     " for i := 0 to 1 do a[i] := s + 'z';\n for i := 0 to 1 do if a[i] = s then j := j + 1 else j := j + 2;\n"
     " Result := s;\n if j = 20 then Result := s + 'ok';\nend;\nbegin end."},
    {"StaleObjectsAboveTheTop",
     "function Size(o);\nbegin Result := o.Size;\nend;\n"
     "function F; var o, i, j, s;\nbegin s := 0;\n"
     " for i := 1 to 5 do begin o := TBox.Create; o.Size := i; s := s + Size(o); j := i + 1; j := i * 2 + j; o.Free; end;\n"
     " Result := s * 100 + j;\nend;\nbegin end."},
};

// The test-name generator uses each row's name. Names must therefore be unique and contain only
// letters, digits or underscores, which gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Programs, QuickFormEquivalenceTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the slot test: a source, plus the Lean flag that every instruction of its compiled
// unit is expected to carry.
struct LeanRow {
    const char* name;
    const char* source;
    bool lean;
};

// The linker's proof that no step reads a slot above the stack top that a fused operation's push
// wrote, over compiled units: a call's output pushed after it is the only such read, and a script
// callee must leave its output below its top on every return.
TEST(QuickFormSlotsTest, TheLinkerLeavesSlotsAboveTheTopOnlyWhereNoStepReadsThem) {
    // Five rows expect true. The two false rows are a procedure used for a value and a function
    // holding a try statement, the cases the comments inside the table explain.
    const LeanRow rows[] = {
        {"NoCalls", "function F; var i, s;\nbegin s := 0;\n for i := 1 to 3 do s := s + i * 2;\n Result := s;\nend;\nbegin end.",
         true},
        {"FunctionsCalledForValues",
         "function G(n);\nbegin if n < 2 then exit;\n Result := G(n - 1) + n;\nend;\n"
         "function F;\nbegin Result := G(4);\nend;\nbegin end.",
         true},
        {"ProcedureCalledAsAStatement",
         "var g;\nprocedure P(n);\nbegin g := n * 2;\nend;\nfunction F;\nbegin P(3);\n Result := g;\nend;\nbegin end.",
         true},
        {"HostFunctionResults",
         "function F; var a;\nbegin a := 2 * 3;\n Result := HostSum(a, 1) + HostSum(a + 1, 2);\nend;\nbegin end.",
         true},
        // Whatever the procedure's code left above its locals is its "result".
        {"ProcedureCalledForAValue",
         "procedure P(n); var a;\nbegin a := n * 2 + 1;\nend;\nfunction F;\nbegin Result := P(3);\nend;\nbegin end.",
         false},
        {"FunctionWithAHostCallCalledForAValue",
         "function G(n);\nbegin Result := HostSum(n, 1) + 1;\nend;\nfunction F;\nbegin Result := G(3) * 2;\nend;\nbegin end.",
         true},
        // The walk of the callee does not follow try statements.
        {"FunctionWithATryStatementCalledForAValue",
         "function G(n);\nbegin try Result := n * 2; except Result := 0; end;\nend;\n"
         "function F;\nbegin Result := G(3) + 1;\nend;\nbegin end.",
         false},
    };
    // Each row compiles in a scripter of its own with HostSum defined, since two rows call it and
    // the compile must resolve the name.
    for (const LeanRow& row : rows) {
        // SCOPED_TRACE adds the row name to every failure inside the loop, because the checks
        // themselves do not mention the row.
        SCOPED_TRACE(row.name);
        auto scripter = TdiRarorezo::Create();
        scripter->DefineMethod("HostSum", 2, tkInteger, nullptr, MakeMachineProc<&HostSum>());
        SetSourceText(*scripter, row.source);
        scripter->Compile();
        ScriptCode& code = *scripter->CurrentScript();
        // The instructions' Quick data are read only after this call. The test relies on them
        // being set at that point; nothing is executed.
        code.VirtualMachine()->SolveAbsoluteAddressing();
        int fused = 0;
        // Walks the instruction chain through Next from the unit's first instruction. It stops
        // right after LastInstruction, so any instruction linked beyond the unit is not checked.
        for (const TSimplifiedCode* at = code.FirstInstruction(); at; at = at->Next) {
            // Compared for every instruction, not once per unit. All instructions of a unit must
            // carry the row's flag, so one callee that breaks the rule clears it everywhere.
            EXPECT_EQ(at->Quick->Lean, row.lean);
            // Counts instructions whose shape marks them as fused.
            if (at->Quick->Shape != TQuickShape::None) ++fused;
            if (at == code.LastInstruction()) break;
        }
        // Requires at least one fused instruction per row. This makes sure the quick form really
        // fused something, so the Lean check is made on code that has fused pushes.
        EXPECT_GT(fused, 0);
    }
}

// A plain global, because the hook is passed as a free function through MakeMachineProc with no
// object. The test resets it before the run so repeated runs count from zero.
int hookCalls = 0;

// The hook runs after every step: three plain ones (the prologue and the two stores), then the
// loop's first step and test.
void RaiseOnTheFourthCall(TdiMachineCall& call) {
    // The counter is raised before the comparison, so the first three calls pass and the fourth
    // raises "stop" as a script runtime error.
    if (++hookCalls == 4) call.RuntimeError(UString(u"stop"));
}

// A loop's step and test run as one operation; an error the yield hook raises after it is placed
// at the test, the last instruction run.
TEST(QuickFormYieldTest, AnErrorFromTheHookAfterALoopsStepAndTestIsPlacedAtTheTest) {
    auto scripter = TdiRarorezo::Create();
    SetSourceText(*scripter,
                  "function F; var i, n;\nbegin i := 0; n := 1000;\n repeat\n  i := i + 1;\n until i >= n;\n"
                  " Result := i;\nend;\nbegin end.");
    scripter->Compile();
    TdiVirtualMachine& machine = *scripter->CurrentScript()->VirtualMachine();
    hookCalls = 0;
    // The second argument sets how many steps pass between hook calls. 1 means every step here,
    // against 3 in the next test, and the zero duration adds no time condition in this call.
    machine.SetYieldHook(MakeMachineProc<&RaiseOnTheFourthCall>(), 1, std::chrono::milliseconds(0));
    // The error from the hook ends the run, so ExecuteSubroutine throws instead of returning 1000.
    EXPECT_THROW(scripter->ExecuteSubroutine(u"F"), Exception);
    // Exactly four calls: after the error the run stops, and no further step reaches the hook.
    EXPECT_EQ(hookCalls, 4);
    EXPECT_EQ(machine.LastExceptionLine(), 5);
}

// Counts hook calls within one run of F. Reset in every round of the loop below.
int hookSteps = 0;
// The hook call that raises. Set per round to the loop variable.
int hookRaiseAt = 0;
void RaiseAtTheChosenCall(TdiMachineCall& call) {
    // The counter grows on every call, and only the call whose count equals hookRaiseAt raises. In
    // a round where F's run ends before that many calls, nothing is raised.
    if (++hookSteps == hookRaiseAt) call.RuntimeError(UString(u"stop"));
}

// The yield hook's error at any step of a recursion run in fused calls and returns leaves every
// call entered on the way (the script's handler takes it), and the machine runs the next routine
// from a clean state: one row per hook call the error comes at.
TEST(QuickFormYieldTest, AnErrorFromTheHookInsideFusedCallsLeavesEveryCall) {
    auto scripter = TdiRarorezo::Create();
    // F wraps Fib(8) in a handler that turns any error into the text 'caught'. G calls Fib(10)
    // with no handler, to check the machine after the error.
    SetSourceText(*scripter,
                  "function Fib(n);\nbegin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\nend;\n"
                  "function F;\nbegin try Result := Fib(8); except Result := 'caught'; end;\nend;\n"
                  "function G;\nbegin Result := Fib(10);\nend;\nbegin end.");
    scripter->Compile();
    TdiVirtualMachine& machine = *scripter->CurrentScript()->VirtualMachine();
    // Forty rounds, each raising at a different hook call, so the error comes at many depths of
    // the recursion. Since every round expects 'caught', F's run must reach at least forty hook
    // calls.
    for (int at = 1; at <= 40; ++at) {
        SCOPED_TRACE(at);
        // Both globals persist between rounds, so they are reset before each run of F.
        hookSteps = 0;
        hookRaiseAt = at;
        // Every third step: the calls and returns between run fused.
        machine.SetYieldHook(MakeMachineProc<&RaiseAtTheChosenCall>(), 3, std::chrono::milliseconds(0));
        // The hook's error must reach F's except branch from wherever the recursion was. Anything
        // other than 'caught' means the error was lost or not taken by the script's handler.
        EXPECT_EQ(VarToStr(scripter->ExecuteSubroutine(u"F")).ToUtf8(), "caught");
        // After the handled error the debug stack level must be back to zero, with no Fib
        // activation left from the fused calls that were running.
        EXPECT_EQ(machine.DebugStackLevel(), 0);
        // Clears the hook so G runs to the end with no raise. Fib(10) must give 55, showing that
        // the earlier error left no state that changes a later routine's result.
        machine.SetYieldHook({});
        EXPECT_EQ(VarToStr(scripter->ExecuteSubroutine(u"G")).ToUtf8(), "55");
    }
}

}  // namespace
}  // namespace dral
