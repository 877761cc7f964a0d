// Every operator, load, store, test and jump on hand-built lists, one named row each: the body
// of a routine F leaves one value above its locals (the result), or the run fails with a text.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "code_assembler.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

// One table row: a routine F with `locals` locals runs `body`, and its result or failure text must
// match `expected`. The parameterized test builds and runs every row the same way.
struct Row {
    const char* name;
    // Passed to `a.Prepare("F", row.locals)`. Rows that store into or read from locals 0, 1 or 2
    // must reserve at least that many.
    std::int32_t locals;
    // A factory, so each run builds fresh values. When it is unset or returns nothing, F receives
    // Null; otherwise F receives one array holding the values in order. In single-argument rows,
    // variable -1 reaches that argument.
    std::function<std::vector<ScriptValue>()> arguments;  // may be empty
    // Emits everything between F's Prepare and its closing Ret. It is run once per test, into an
    // assembler that belongs to that test, so label names can repeat across rows.
    std::function<void(CodeAssembler&)> body;
    // Compared exactly, unless it starts with "error: ". In that case only the text after those 7
    // characters must appear somewhere in the caught message.
    std::string expected;  // VarContent of the result, or "error: <part of the message>"
};
// Lets googletest print a failing row by its name, local count and expectation, instead of as raw
// bytes.
void PrintTo(const Row& row, std::ostream* os) { PrintRow(os, row.name, row.locals, row.expected); }

// Script text from a UTF-8 literal.
ScriptValue Text(const char* s) { return StringToScriptValue(U(s)); }

// A one-dimensional array whose indexes start at 0, as the array-of-arrays rows show: index (1, 1)
// reaches "c".
ScriptValue Array(std::vector<ScriptValue> items) { return MakeScriptArray(std::span<const ScriptValue>(items)); }

// Each `{low, count}` pair gives one dimension. `{0, 2}` and `{0, 3}` give indexes 0..1 and 0..2,
// so element (1, 2) holds 12.
ScriptValue Grid() {  // [0..1, 0..2] with element i*10+j
    ScriptValue grid = MakeScriptArray({{0, 2}, {0, 3}});
    // Fills all six cells, so every in-bounds read finds an Integer.
    for (std::int32_t i = 0; i < 2; ++i)
        for (std::int32_t j = 0; j < 3; ++j)
            ScriptArrayPut(grid, std::vector<std::int32_t>{i, j}, ScriptValue::Integer(i * 10 + j));
    return grid;
}

// The low bound is 5, so indexes 4 and 7 fall outside and must fail. The rows below test this.
ScriptValue Shifted() {  // [5..6] = ('p', 'q')
    ScriptValue array = MakeScriptArray({{5, 2}});
    // Elements are put by their real index 5 and 6, not by 0 and 1.
    ScriptArrayPut(array, std::vector<std::int32_t>{5}, Text("p"));
    ScriptArrayPut(array, std::vector<std::int32_t>{6}, Text("q"));
    return array;
}

// A body storing `value` at `position` of local 0 (a text) and leaving local 0.
std::function<void(CodeAssembler&)> StoreIntoText(const char* text, const char* value, std::int64_t position) {
    // The value is pushed before the position, and StoreIdxVar takes both. With text a position of
    // 2 replaces the second character ("abc" becomes "axyc"), 0 inserts in front, and a position
    // past the end appends.
    return [=](CodeAssembler& a) {
        a.Str(text);
        a.Op(inStoreVar, 0);
        a.Str(value);
        a.Int(position);
        // `vByte` gives the number of indexes popped, here one.
        a.Op(inStoreIdxVar, 0).vByte = 1;
        a.Op(inPushVar, 0);
    };
}

// A body leaving the character of `text` at `position`. Position 2 gives "b" and 0 gives "a" as 1
// would, while a position past the end gives an empty text.
std::function<void(CodeAssembler&)> ReadFromText(const char* text, std::int64_t position) {
    return [=](CodeAssembler& a) {
        a.Str(text);
        a.Op(inStoreVar, 0);
        a.Int(position);
        // One index. Local 0 is read, not changed.
        a.Op(inPushIdxVar, 0).vByte = 1;
    };
}

// Binary operator on two pushed values.
std::function<void(CodeAssembler&)> Binary(std::function<void(CodeAssembler&)> left,
                                           std::function<void(CodeAssembler&)> right, TInstruction op) {
    // The left operand is pushed first and so lies deeper. `Binary(I(2), I(5), inOperSub)`
    // computes 2 - 5 = -3, not 5 - 2.
    return [=](CodeAssembler& a) {
        left(a);
        right(a);
        a.Op(op);
    };
}
auto I(std::int64_t v) { return [=](CodeAssembler& a) { a.Int(v); }; }
auto D(double v) { return [=](CodeAssembler& a) { a.Dbl(v); }; }
auto S(const char* v) { return [=](CodeAssembler& a) { a.Str(v); }; }
auto C(std::uint8_t v) { return [=](CodeAssembler& a) { a.Const(v); }; }

// Jump over a push of 1 when taken, leaving 0 or 1 to say whether the jump was taken.
std::function<void(CodeAssembler&)> Taken(std::function<void(CodeAssembler&)> condition, TInstruction jump) {
    // The rows expect only the 0 or 1 as F's result, so the conditional jump must take its operand
    // off the stack whether it jumps or not.
    return [=](CodeAssembler& a) {
        condition(a);
        a.To(jump, "taken");
        a.Int(0);
        // Without this unconditional jump the not-taken path would also push 1 and leave two
        // values.
        a.To(inJump, "end");
        a.Label("taken");
        a.Int(1);
        a.Label("end");
    };
}

// Built once in a function-local static, so `ValuesIn` reads a vector that lives for the whole
// run.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        // --- pushes ---
        {"PushInteger", 0, {}, I(5), "5"},
        {"PushIntegerUnsigned", 0, {}, [](CodeAssembler& a) { a.Int(-1).vByte = 1; }, "18446744073709551615"},
        {"PushDouble", 0, {}, D(2.5), "Double:2.5"},
        {"PushString", 0, {}, S("abc"), "UnicodeString:abc"},
        {"PushConstTrue", 0, {}, C(kConstTrue), "Boolean:True"},
        {"PushConstNull", 0, {}, C(kConstNull), "Null"},
        {"PushConstUnassigned", 0, {}, C(kConstUnassigned), "Empty"},
        {"PushConstNil", 0, {}, C(kConstNil), "Byte:0"},
        {"PushClassUnknown", 0, {},
         [](CodeAssembler& a) { a.Op(inPushClass, -1).vString = U("TNoSuch"); },
         "error: Invalid class reference 'TNoSuch'.\r\nSource position: 0,0"},
        // --- shuffles ---
        {"Duplicate", 0, {}, [](CodeAssembler& a) { a.Int(4); a.Op(inDuplicate); a.Op(inOperMul); }, "16"},
        {"Duplicate2", 0, {},
         [](CodeAssembler& a) { a.Int(7); a.Int(2); a.Op(inDuplicate2); a.Op(inOperSub); a.Op(inOperMul);
                                // 7 2 becomes 7 2 7 2. Sub leaves 7 2 5, the first Mul leaves 7
                                // 10, and the second leaves 70. This shows both copied values keep
                                // their order.
                                a.Op(inOperMul); }, "70"},
        {"Drop", 0, {}, [](CodeAssembler& a) { a.Int(1); a.Int(2); a.Int(3); a.Op(inDrop, 2); }, "1"},
        {"Swap2", 0, {}, [](CodeAssembler& a) { a.Int(10); a.Int(3); a.Op(inSwap2); a.Op(inOperSub); }, "-7"},
        {"DropUnderflow", 0, {}, [](CodeAssembler& a) { a.Op(inDrop, 5); },
         "error: Stack underflow when evaluating instruction Drop"},
        // --- comparisons ---
        {"OperNE", 0, {}, Binary(I(1), I(2), inOperNE), "Boolean:True"},
        {"OperGE", 0, {}, Binary(I(2), I(2), inOperGE), "Boolean:True"},
        {"OperLE", 0, {}, Binary(I(3), I(2), inOperLE), "Boolean:False"},
        {"OperEqual", 0, {}, Binary(S("a"), S("a"), inOperEqual), "Boolean:True"},
        {"OperGreater", 0, {}, Binary(D(2.5), I(2), inOperGreater), "Boolean:True"},
        {"OperLess", 0, {}, Binary(I(2), D(2.5), inOperLess), "Boolean:True"},
        // --- arithmetic ---
        {"OperAdd", 0, {}, Binary(I(2), I(3), inOperAdd), "5"},
        {"OperAddTexts", 0, {}, Binary(S("ab"), S("cd"), inOperAdd), "UnicodeString:abcd"},
        {"OperConcatNull", 0, {}, Binary(C(kConstNull), S("x"), inOperConcat), "UnicodeString:x"},
        {"OperConcatNumber", 0, {}, Binary(S("n="), I(4), inOperConcat), "UnicodeString:n=4"},
        {"OperSub", 0, {}, Binary(I(2), I(5), inOperSub), "-3"},
        {"OperMul", 0, {}, Binary(D(1.5), I(4), inOperMul), "Double:6"},
        {"OperSlash", 0, {}, Binary(I(7), I(2), inOperSlash), "Double:3.5"},
        {"OperDiv", 0, {}, Binary(I(-7), I(2), inOperDiv), "Integer:-3"},
        {"OperDivTiesToEven", 0, {}, Binary(D(2.5), I(1), inOperDiv), "Integer:2"},
        {"OperDivByZero", 0, {}, Binary(I(7), I(0), inOperDiv),
         "error: when evaluating instruction OperDiv ($0,$0,$0,$0,'')"},
        {"OperMod", 0, {}, Binary(I(-7), I(2), inOperMod), "Integer:-1"},
        {"OperOr", 0, {}, Binary(I(1), I(2), inOperOr), "Integer:3"},
        {"OperOrBooleans", 0, {}, Binary(C(kConstTrue), C(kConstFalse), inOperOr), "Integer:-1"},
        {"OperXor", 0, {}, Binary(I(6), I(3), inOperXor), "Integer:5"},
        {"OperAnd", 0, {}, Binary(C(kConstTrue), C(kConstTrue), inOperAnd), "Integer:-1"},
        {"OperShl", 0, {}, Binary(I(1), I(32), inOperShl), "Integer:0"},
        {"OperShr", 0, {}, Binary(I(-1), I(60), inOperShr), "Integer:15"},
        {"OperExp", 0, {}, Binary(I(2), I(10), inOperExp), "Double:1024"},
        {"OperNeg", 0, {}, [](CodeAssembler& a) { a.Dbl(1.5); a.Op(inOperNeg); }, "Double:-1.5"},
        {"OperNotTrue", 0, {}, [](CodeAssembler& a) { a.Const(kConstTrue); a.Op(inOperNot); }, "Boolean:False"},
        {"OperNotZero", 0, {}, [](CodeAssembler& a) { a.Int(0); a.Op(inOperNot); }, "Boolean:True"},
        {"OperIsNil", 0, {}, Binary(C(kConstNil), C(kConstNull), inOperIs), "Boolean:False"},
        // --- jumps and tests ---
        {"JumpIfFalseTaken", 0, {}, Taken(C(kConstFalse), inJumpIfFalse), "1"},
        {"JumpIfFalseNotTaken", 0, {}, Taken(I(3), inJumpIfFalse), "0"},
        {"JumpIfTrueOnOrResult", 0, {}, Taken(Binary(C(kConstTrue), C(kConstFalse), inOperOr), inJumpIfTrue), "1"},
        {"JumpIfTrueNotTaken", 0, {}, Taken(I(0), inJumpIfTrue), "0"},
        {"JumpOnNull", 0, {}, Taken(C(kConstNull), inJumpIfTrue),
         "error: when evaluating instruction JumpIfTrue"},
        {"TestIfFalseKeepsOperandWhenJumping", 0, {},
         [](CodeAssembler& a) { a.Int(0); a.To(inTestIfFalse, "x"); a.Op(inDrop, 1); a.Int(9); a.Label("x"); }, "0"},
        {"TestIfFalseKeepsOperandOtherwise", 0, {},
         [](CodeAssembler& a) { a.Int(5); a.To(inTestIfFalse, "x"); a.Int(1); a.Op(inOperAdd); a.Label("x"); }, "6"},
        {"TestIfTrueJumpsOnTrue", 0, {},
         [](CodeAssembler& a) { a.Const(kConstTrue); a.To(inTestIfTrue, "x"); a.Op(inDrop, 1); a.Int(9); a.Label("x"); }, "Boolean:True"},
        {"TestIfTrueJumpsOnAllBitsSet", 0, {},
         [](CodeAssembler& a) { a.Int(-1); a.To(inTestIfTrue, "x"); a.Op(inDrop, 1); a.Int(9); a.Label("x"); }, "-1"},
        {"TestIfTrueFallsThroughOnFalse", 0, {},
         [](CodeAssembler& a) { a.Const(kConstFalse); a.To(inTestIfTrue, "x"); a.Op(inDrop, 1); a.Int(9); a.Label("x"); }, "9"},
        // Short-circuit integer `or`: 6 or 1 computes 7 instead of stopping at the non-zero 6.
        {"TestIfTrueLetsIntegerOrCompute", 0, {},
         [](CodeAssembler& a) { a.Int(6); a.To(inTestIfTrue, "x"); a.Int(1); a.Op(inOperOr); a.Label("x"); }, "Integer:7"},
        {"JumpPastTheEndEndsTheRoutine", 0, {},
         [](CodeAssembler& a) { a.Int(1); a.Op(inJump, 9999); a.Int(2); }, "1"},
        // --- stores and loads ---
        {"StoreVarAndPushVar", 1, {}, [](CodeAssembler& a) { a.Int(3); a.Op(inStoreVar, 0); a.Op(inPushVar, 0); }, "3"},
        {"StoreVarKeepsTheReference", 2, {},
         [](CodeAssembler& a) {
             // Pushes a reference to L0 rather than its Empty value, so that StoreVar puts the
             // reference itself into L1.
             a.Op(inPushVarByRef, 0);
             a.Op(inStoreVar, 1);       // L1 holds a reference to L0
             a.Int(8);
             a.Op(inStoreVarRef, 1);    // writes through into L0
             a.Op(inPushVar, 0);
         }, "8"},
        {"StoreVarRefOnPlainVariable", 1, {}, [](CodeAssembler& a) { a.Int(4); a.Op(inStoreVarRef, 0); a.Op(inPushVar, 0); }, "4"},
        {"StoreVarInteger", 1, {}, [](CodeAssembler& a) { a.Op(inStoreVarInteger, 0).SetInt64(12); a.Op(inPushVar, 0); }, "12"},
        {"StoreVarRefIntegerThroughReference", 2, {},
         [](CodeAssembler& a) {
             a.Op(inPushVarByRef, 0);
             a.Op(inStoreVar, 1);
             // The literal travels in the instruction through SetInt64, so nothing is pushed
             // before the store.
             TSimplifiedCode& store = a.Op(inStoreVarRefInteger, 1);
             store.SetInt64(-1);
             store.vByte = 1;  // unsigned literal 2^64-1 arrives signed through a reference
             // L0 reads back -1, which shows the unsigned flag did not survive the write through
             // L1.
             a.Op(inPushVar, 0);
         }, "-1"},
        {"StoreVarDouble", 1, {}, [](CodeAssembler& a) { a.Op(inStoreVarDouble, 0).SetDouble(0.25); a.Op(inPushVar, 0); }, "Double:0.25"},
        {"StoreVarRefDouble", 2, {},
         [](CodeAssembler& a) { a.Op(inPushVarByRef, 0); a.Op(inStoreVar, 1);
                                // Writes 1.5 from the instruction itself, through L1's reference,
                                // into L0.
                                a.Op(inStoreVarRefDouble, 1).SetDouble(1.5); a.Op(inPushVar, 0); }, "Double:1.5"},
        {"StoreVarStringTakesThePrefix", 1, {},
         [](CodeAssembler& a) { TSimplifiedCode& s = a.Op(inStoreVarString, 0); s.vString = U("hix"); s.SetInteger3(2);
                                // `Integer3` gives how many characters of `vString` are stored: 2
                                // of "hix" leaves "hi".
                                a.Op(inPushVar, 0); }, "UnicodeString:hi"},
        {"StoreVarRefString", 2, {},
         [](CodeAssembler& a) { a.Op(inPushVarByRef, 0); a.Op(inStoreVar, 1);
                                // The same length rule applies when writing through a reference: 2
                                // of "okv" puts "ok" into L0 via L1.
                                TSimplifiedCode& s = a.Op(inStoreVarRefString, 1); s.vString = U("okv"); s.SetInteger3(2);
                                a.Op(inPushVar, 0); }, "UnicodeString:ok"},
        {"StoreVarConst", 1, {}, [](CodeAssembler& a) { a.Op(inStoreVarConst, 0).vByte = kConstFalse; a.Op(inPushVar, 0); }, "Boolean:False"},
        {"StoreVarRefConst", 2, {},
         [](CodeAssembler& a) { a.Op(inPushVarByRef, 0); a.Op(inStoreVar, 1);
                                // `vByte` carries the constant's code, here True, written through
                                // L1 into L0.
                                a.Op(inStoreVarRefConst, 1).vByte = kConstTrue; a.Op(inPushVar, 0); }, "Boolean:True"},
        {"CopyVar", 2, {},
         [](CodeAssembler& a) { a.Int(6); a.Op(inStoreVar, 0); a.Op(inCopyVar, 0).SetInteger2(1); a.Op(inPushVar, 1); }, "6"},
        {"CopyVarRef", 3, {},
         [](CodeAssembler& a) { a.Int(6); a.Op(inStoreVar, 0); a.Op(inPushVarByRef, 2); a.Op(inStoreVar, 1);
                                // L1 holds a reference to L2. CopyVarRef from L0 to L1 (Integer2 =
                                // 1) writes L0's 6 through that reference, so L2 reads 6.
                                a.Op(inCopyVarRef, 0).SetInteger2(1); a.Op(inPushVar, 2); }, "6"},
        {"StoreInputCopiesArguments", 2, [] { return std::vector<ScriptValue>{Text("p"), Text("q")}; },
         [](CodeAssembler& a) { a.Op(inStoreInput, 0); a.Op(inStoreInput, 1); a.Op(inPushVar, 1); a.Op(inPushVar, 0);
                                // The arguments are copied into locals 0 and 1 in order.
                                // Concatenating L1 then L0 gives "qp", which shows local 0 took
                                // "p".
                                a.Op(inOperConcat); }, "UnicodeString:qp"},
        {"PushVarByRefOfAReferenceRefersToTheTarget", 3, {},
         [](CodeAssembler& a) {
             a.Op(inPushVarByRef, 0);
             a.Op(inStoreVar, 1);        // L1 -> L0
             a.Op(inPushVarByRef, 1);    // a reference to L0, not to L1
             a.Op(inStoreVar, 2);
             a.Int(5);
             // Writing 5 through L2 reaches L0. This shows the earlier PushVarByRef of L1 followed
             // the reference instead of pointing at L1.
             a.Op(inStoreVarRef, 2);
             a.Op(inPushVar, 0);
         }, "5"},
        {"Globals", 0, {},
         [](CodeAssembler& a) { a.Int(2); a.Op(inStoreGlobalVar, 1); a.Op(inCopyGlobalVar, 1).SetInteger2(0);
                                // 2 goes into global 1. CopyGlobalVar moves it to global 0
                                // (Integer2 = 0), so reading global 0 gives 2. Both slots exist
                                // because the test prepares two globals.
                                a.Op(inPushGlobalVar, 0); }, "2"},
        {"GlobalByReference", 1, {},
         [](CodeAssembler& a) { a.Op(inPushGlobalVarByRef, 0); a.Op(inStoreVar, 0); a.Str("g"); a.Op(inStoreVarRef, 0);
                                // Local 0 holds a reference to global 0, so StoreVarRef places "g"
                                // into the global itself.
                                a.Op(inPushGlobalVar, 0); }, "UnicodeString:g"},
        // --- variable tests ---
        {"VarTestJumpsOnExpectedResult", 1, {},
         [](CodeAssembler& a) { a.Int(3); a.Op(inStoreVar, 0); a.Int(3);
                                // The pushed 3 is tested against local 0 (Integer2), which also
                                // holds 3. With `vByte` 1 the row expects the jump to "hit" to be
                                // taken, giving 1.
                                TSimplifiedCode& t = a.To(inVarTest, "hit"); t.vByte = 1; t.SetInteger2(0);
                                a.Int(0); a.To(inJump, "end"); a.Label("hit"); a.Int(1); a.Label("end"); }, "1"},
        {"VarTestInteger", 1, {},
         [](CodeAssembler& a) { a.Int(3); a.Op(inStoreVar, 0);
                                // Local 0's 3 is tested against the literal 4 in Integer3. With
                                // `vByte` left unset the row still expects the jump to be taken.
                                TSimplifiedCode& t = a.To(inVarTestInteger, "hit"); t.SetInteger2(0); t.SetInteger3(4);
                                a.Int(0); a.To(inJump, "end"); a.Label("hit"); a.Int(1); a.Label("end"); }, "1"},
        {"VarTestDouble", 1, {},
         [](CodeAssembler& a) { a.Dbl(0.5); a.Op(inStoreVar, 0);
                                // Local 0 is named through vInteger1 directly, and the 0.5 literal
                                // through SetDouble. Both hold 0.5, and with `vByte` 1 the jump is
                                // expected.
                                TSimplifiedCode& t = a.To(inVarTestDouble, "hit"); t.vInteger1 = 0; t.SetDouble(0.5); t.vByte = 1;
                                a.Int(0); a.To(inJump, "end"); a.Label("hit"); a.Int(1); a.Label("end"); }, "1"},
        {"VarTestString", 1, {},
         [](CodeAssembler& a) { a.Str("ab"); a.Op(inStoreVar, 0);
                                // Integer3 takes 2 characters of "abX", giving "ab", which is what
                                // local 0 holds.
                                TSimplifiedCode& t = a.To(inVarTestString, "hit"); t.SetInteger2(0); t.SetInteger3(2);
                                t.vString = U("abX"); t.vByte = 1;
                                a.Int(0); a.To(inJump, "end"); a.Label("hit"); a.Int(1); a.Label("end"); }, "1"},
        {"VarTestVar", 2, {},
         [](CodeAssembler& a) { a.Int(1); a.Op(inStoreVar, 0); a.Int(2); a.Op(inStoreVar, 1);
                                // Locals 0 (value 1) and 1 (value 2) are tested against each
                                // other. With `vByte` 1 the row expects no jump, so the result is
                                // 0.
                                TSimplifiedCode& t = a.To(inVarTestVar, "hit"); t.SetInteger2(0); t.SetInteger3(1); t.vByte = 1;
                                a.Int(0); a.To(inJump, "end"); a.Label("hit"); a.Int(1); a.Label("end"); }, "0"},
        // --- temporary stack ---
        {"SaveAndLoadStackValues", 0, {},
         [](CodeAssembler& a) { a.Int(10); a.Int(3); a.Op(inSaveStackValue, 2); a.Int(100); a.Op(inDrop, 1);
                                // The pair 10, 3 goes to the temporary stack, and 100 is pushed
                                // and dropped. LoadStackValue 2 brings back 10, 3 in their order,
                                // so Sub gives 7 rather than -7.
                                a.Op(inLoadStackValue, 2); a.Op(inOperSub); }, "7"},
        {"LoadFromEmptyTempStack", 0, {}, [](CodeAssembler& a) { a.Op(inLoadStackValue, 1); },
         "error: Stack underflow when evaluating instruction LoadStackValue"},
        // --- element read and store ---
        {"StoreTextAtTwo", 1, {}, StoreIntoText("abc", "xy", 2), "UnicodeString:axyc"},
        {"StoreTextPastTheEnd", 1, {}, StoreIntoText("abc", "xy", 9), "UnicodeString:abcxy"},
        {"StoreTextAtZero", 1, {}, StoreIntoText("abc", "xy", 0), "UnicodeString:xyabc"},
        {"ReadTextAtZero", 1, {}, ReadFromText("abc", 0), "UnicodeString:a"},
        {"ReadTextAtTwo", 1, {}, ReadFromText("abc", 2), "UnicodeString:b"},
        {"ReadTextPastTheEnd", 1, {}, ReadFromText("abc", 4), "UnicodeString:"},
        {"ReadTextWithTwoIndexes", 1, {},
         [](CodeAssembler& a) { a.Str("abc"); a.Op(inStoreVar, 0); a.Int(1); a.Int(1); a.Op(inPushIdxVar, 0).vByte = 2; },
         "error: String variable has only one dimension"},
        {"StoreTextWithTwoIndexes", 1, {},
         [](CodeAssembler& a) { a.Str("abc"); a.Op(inStoreVar, 0); a.Str("z"); a.Int(1); a.Int(1);
                                // The text rejects a store with two indexes before anything is
                                // written, so the final push is never reached.
                                a.Op(inStoreIdxVar, 0).vByte = 2; a.Op(inPushVar, 0); },
         "error: String variable has only one dimension"},
        {"ReadFromANumber", 1, {},
         [](CodeAssembler& a) { a.Int(5); a.Op(inStoreVar, 0); a.Int(1); a.Op(inPushIdxVar, 0).vByte = 1; },
         "error: Variable is not an array"},
        {"StoreIntoANumber", 1, {},
         [](CodeAssembler& a) { a.Dbl(5); a.Op(inStoreVar, 0); a.Int(1); a.Int(1); a.Op(inStoreIdxVar, 0).vByte = 1; a.Int(0); },
         "error: Variable is not an array"},
        {"ReadTwoDimensionalArray", 0, [] { return std::vector<ScriptValue>{Grid()}; },
         [](CodeAssembler& a) { a.Int(1); a.Int(2); a.Op(inPushIdxVar, -1).vByte = 2; }, "Integer:12"},
        {"StoreTwoDimensionalArray", 0, [] { return std::vector<ScriptValue>{Grid()}; },
         [](CodeAssembler& a) { a.Str("v"); a.Int(0); a.Int(1); a.Op(inStoreIdxVar, -1).vByte = 2;
                                // The value comes first, then the index of each dimension in
                                // order. Writing "v" at (0, 1) of the Grid and reading (0, 1) back
                                // returns it.
                                a.Int(0); a.Int(1); a.Op(inPushIdxVar, -1).vByte = 2; }, "UnicodeString:v"},
        {"ReadArrayOfArrays", 0,
         [] { return std::vector<ScriptValue>{Array({Array({Text("a")}), Array({Text("b"), Text("c")})})}; },
         [](CodeAssembler& a) { a.Int(1); a.Int(1); a.Op(inPushIdxVar, -1).vByte = 2; }, "UnicodeString:c"},
        {"StoreArrayOfArrays", 0,
         [] { return std::vector<ScriptValue>{Array({Array({Text("a")}), Array({Text("b"), Text("c")})})}; },
         [](CodeAssembler& a) { a.Int(7); a.Int(1); a.Int(0); a.Op(inStoreIdxVar, -1).vByte = 2;
                                // Index 1 picks the inner array ("b", "c") and 0 its first
                                // element, so 7 replaces "b" inside the nested array.
                                a.Int(1); a.Int(0); a.Op(inPushIdxVar, -1).vByte = 2; }, "7"},
        {"ReadTextInsideArray", 0, [] { return std::vector<ScriptValue>{Array({Text("xyz")})}; },
         [](CodeAssembler& a) { a.Int(0); a.Int(3); a.Op(inPushIdxVar, -1).vByte = 2; }, "UnicodeString:z"},
        {"StoreTextInsideArray", 0, [] { return std::vector<ScriptValue>{Array({Text("xyz")})}; },
         [](CodeAssembler& a) { a.Str("Q"); a.Int(0); a.Int(1); a.Op(inStoreIdxVar, -1).vByte = 2;
                                // Index 0 picks the text "xyz" and then position 1 its first
                                // character. "Q" replaces 'x', and reading element 0 afterwards
                                // shows "Qyz".
                                a.Int(0); a.Op(inPushIdxVar, -1).vByte = 1; }, "UnicodeString:Qyz"},
        {"ReadOutOfBounds", 0, [] { return std::vector<ScriptValue>{Array({Text("x")})}; },
         [](CodeAssembler& a) { a.Int(5); a.Op(inPushIdxVar, -1).vByte = 1; },
         "error: when evaluating instruction PushIdxVar"},
        {"ReadByIntegerIndex", 0, [] { return std::vector<ScriptValue>{Array({Text("a"), Text("b"), Text("c")})}; },
         [](CodeAssembler& a) { a.Int(7); a.Int(5); a.Op(inOperMod); a.Op(inPushIdxVar, -1).vByte = 1; },
         "UnicodeString:c"},
        {"ReadByTextAndFloatIndexes", 0, [] { return std::vector<ScriptValue>{Array({Text("a"), Text("b"), Text("c")})}; },
         [](CodeAssembler& a) { a.Str("1"); a.Op(inPushIdxVar, -1).vByte = 1; a.Dbl(1.6); a.Op(inPushIdxVar, -1).vByte = 1;
                                // The text "1" works as index 1 and gives "b". The double 1.6
                                // works as index 2 and gives "c". Add on two texts joins them into
                                // "bc".
                                a.Op(inOperAdd); }, "UnicodeString:bc"},
        {"ReadByIndexBeyond32Bits", 0, [] { return std::vector<ScriptValue>{Array({Text("a"), Text("b")})}; },
         [](CodeAssembler& a) { a.Int(4294967297); a.Op(inPushIdxVar, -1).vByte = 1; },
         "error: when evaluating instruction PushIdxVar"},
        {"ReadAtTheBoundsOfAShiftedArray", 0, [] { return std::vector<ScriptValue>{Shifted()}; },
         [](CodeAssembler& a) { a.Int(6); a.Op(inPushIdxVar, -1).vByte = 1; a.Int(5); a.Op(inPushIdxVar, -1).vByte = 1;
                                // Both bounds of the 5..6 array are valid. Reading 6 then 5 gives
                                // "q" and "p", joined in push order.
                                a.Op(inOperAdd); }, "UnicodeString:qp"},
        {"ReadBelowTheLowBound", 0, [] { return std::vector<ScriptValue>{Shifted()}; },
         [](CodeAssembler& a) { a.Int(4); a.Op(inPushIdxVar, -1).vByte = 1; },
         "error: when evaluating instruction PushIdxVar"},
        {"StoreOutOfBounds", 0, [] { return std::vector<ScriptValue>{Shifted()}; },
         [](CodeAssembler& a) { a.Str("z"); a.Int(7); a.Op(inStoreIdxVar, -1).vByte = 1; a.Int(0); },
         "error: when evaluating instruction StoreIdxVar"},
        {"StoreLeavesACopyAlone", 1, [] { return std::vector<ScriptValue>{Array({Text("a")})}; },
         [](CodeAssembler& a) { a.Op(inPushVar, -1); a.Op(inStoreVar, 0); a.Str("z"); a.Int(0);
                                // Local 0 gets the argument array. Storing "z" into the argument's
                                // element 0 then leaves local 0's element as "a".
                                a.Op(inStoreIdxVar, -1).vByte = 1; a.Int(0); a.Op(inPushIdxVar, 0).vByte = 1;
                                // Local 0's "a" plus the argument's "z" gives "az", which shows
                                // the two arrays are separate.
                                a.Int(0); a.Op(inPushIdxVar, -1).vByte = 1; a.Op(inOperAdd); }, "UnicodeString:az"},
        {"StoreTheArrayIntoItsOwnElement", 0, [] { return std::vector<ScriptValue>{Array({Text("a")})}; },
         [](CodeAssembler& a) { a.Op(inPushVar, -1); a.Int(0); a.Op(inStoreIdxVar, -1).vByte = 1;
                                // The array is stored into its own element 0. Reading (0, 0)
                                // yields "a", so the stored element is the array as it was before
                                // the store.
                                a.Int(0); a.Int(0); a.Op(inPushIdxVar, -1).vByte = 2; }, "UnicodeString:a"},
        {"StoreThroughAReference", 1, [] { return std::vector<ScriptValue>{Array({Text("a")})}; },
         [](CodeAssembler& a) { a.Op(inPushVarByRef, -1); a.Op(inStoreVar, 0); a.Str("r"); a.Int(0);
                                // Local 0 holds a reference to the argument, so StoreIdxVarRef
                                // changes the argument's element 0 to "r".
                                a.Op(inStoreIdxVarRef, 0).vByte = 1; a.Int(0); a.Op(inPushIdxVar, -1).vByte = 1; },
         "UnicodeString:r"},
        {"GlobalElementStoreAndRead", 0, {},
         [](CodeAssembler& a) { a.Str("abc"); a.Op(inStoreGlobalVar, 0); a.Str("Z"); a.Int(1);
                                // "Z" replaces the first character of the global text "abc", and
                                // reading position 1 back gives "Z".
                                a.Op(inStoreGlobalIdxVar, 0).vByte = 1; a.Int(1); a.Op(inPushGlobalIdxVar, 0).vByte = 1; },
         "UnicodeString:Z"},
        // --- arrays ---
        {"ArrayOfCopiesWithoutDereferencing", 1, {},
         [](CodeAssembler& a) { a.Int(1); a.Str("b"); a.Op(inArrayOf, 2); a.Op(inStoreVar, 0); a.Int(1);
                                // The two pushed values become elements 0 and 1 in push order, so
                                // index 1 reads "b".
                                a.Op(inPushIdxVar, 0).vByte = 1; }, "UnicodeString:b"},
        {"InitArrayKeepsTheSize", 0, {},
         [](CodeAssembler& a) { a.Int(10); a.Op(inInitArray); a.Op(inDrop, 1); }, "10"},
        // --- calls ---
        {"ExecFun", 0, {}, [](CodeAssembler& a) { a.Op(inExecFun); },
         "error: Use methods instead of obsolete user functions"},
    };
    return rows;
}

// Fixture for the row table. Each instance receives one Row through GetParam.
class InstructionRows : public ::testing::TestWithParam<Row> {};

// Builds a two-routine program (an empty Main, then F with the row's body) around two prepared
// globals. It runs F once, then checks the result or failure text and the final stack height.
TEST_P(InstructionRows, RunsAsDocumented) {
    const Row& row = GetParam();
    ScriptCode code;
    CodeAssembler a(code);
    // Reserves the two global slots that the Globals rows use and that the closing check expects
    // to remain on the stack.
    a.Op(inGlobalPrepare, 2);
    a.Prepare("Main", 0);
    a.Op(inRet);
    a.Prepare("F", row.locals);
    row.body(a);
    a.Op(inRet);
    a.Finish();
    // The machine is built only after Finish, from the completed code.
    TdiVirtualMachine machine(code);
    // An unset factory counts as no arguments.
    std::vector<ScriptValue> arguments = row.arguments ? row.arguments() : std::vector<ScriptValue>{};
    std::string actual;
    try {
        // No arguments means F gets Null. Otherwise F gets one array, in which variable -1 and the
        // StoreInput instructions find the values.
        ScriptValue input = arguments.empty() ? ScriptValue::Null() : Array(arguments);
        actual = VarContent(machine.ExecuteSubroutine(U("F"), input)).ToUtf8();
    } catch (const Exception& e) {
        // Failures become the same "error: " form that the rows use, so both outcomes are checked
        // as one string.
        actual = "error: " + e.Message().ToUtf8();
    }
    if (row.expected.starts_with("error: ")) {
        // A substring match, so rows name only a distinctive part of a longer message. Such a part
        // can be a source position or an instruction name.
        EXPECT_NE(actual.find(row.expected.substr(7)), std::string::npos) << actual;
    } else {
        // Successful results must match VarContent exactly, kind included, e.g. "Integer:3" versus
        // a bare "5".
        EXPECT_EQ(actual, row.expected);
    }
    // Holds after success and after failure alike, so a failing instruction must not leave values
    // or locals on the stack.
    EXPECT_EQ(machine.StackTop(), 2);  // the globals
}

INSTANTIATE_TEST_SUITE_P(All, InstructionRows, ::testing::ValuesIn(Rows()),
                         RowName());

}  // namespace
}  // namespace dral

#include "engine/core/value_operations.h"

namespace dral {
namespace {

// The machine computes integer pairs of every kind itself; its results match the value
// operations for each kind pairing, at the 32- and 64-bit boundaries (overflow to Int64, UInt64
// or Double), with Boolean -1, Empty, Null, text and floats.
const std::vector<ScriptValue>& OperandValues() {
    // `-big - 1` spells the lowest Int64 without negating a literal that has no positive
    // counterpart.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // Twenty values give 400 ordered pairs for each instruction checked. The set covers every
    // integer kind at its edges, together with Boolean, ErrorCode, UInt64, Double, Empty, Null and
    // a numeric text.
    static const std::vector<ScriptValue> values = {
        ScriptValue::Int64(big), ScriptValue::Int64(-big - 1), ScriptValue::Int64(-3),
        ScriptValue::Integer(7), ScriptValue::Integer(-2147483647 - 1), ScriptValue::Integer(2147483647),
        ScriptValue::Integer(-1), ScriptValue::Integer(0), ScriptValue::Smallint(-32768),
        ScriptValue::ShortInt(-5), ScriptValue::Byte(255), ScriptValue::Word(65535),
        ScriptValue::LongWord(4294967295u), ScriptValue::Boolean(true), ScriptValue::ErrorCode(3),
        ScriptValue::UInt64(18446744073709551615u), ScriptValue::Double(2.5), ScriptValue(),
        ScriptValue::Null(), Text("12")};
    return values;
}

using Reference = std::function<ScriptValue(const ScriptValue&, const ScriptValue&)>;

// Turns a comparison's bool into the Boolean that the machine's comparison instructions leave.
ScriptValue Bool(bool b) { return ScriptValue::Boolean(b); }

// Pairs a comparison instruction with the value-operation predicate it must agree with on every
// operand pair.
struct Comparison {
    TInstruction code;
    std::function<bool(const ScriptValue&, const ScriptValue&)> reference;
};
// Shared by both tests below. NE is checked against the negation of ScriptValueEqual.
const Comparison kComparisons[] = {
    {inOperLess, [](auto& a, auto& b) { return ScriptValueLess(a, b); }},
    {inOperLE, [](auto& a, auto& b) { return ScriptValueLessOrEqual(a, b); }},
    {inOperGreater, [](auto& a, auto& b) { return ScriptValueGreater(a, b); }},
    {inOperGE, [](auto& a, auto& b) { return ScriptValueGreaterOrEqual(a, b); }},
    {inOperEqual, [](auto& a, auto& b) { return ScriptValueEqual(a, b); }},
    {inOperNE, [](auto& a, auto& b) { return !ScriptValueEqual(a, b); }},
};

// Runs F(x, y) for every operand pair and compares its result (or failure) with `reference`.
void ExpectPairs(TInstruction op, const std::function<void(CodeAssembler&)>& body, const Reference& reference) {
    // F is assembled once and run 400 times on one machine. Each run must leave it usable for the
    // next.
    ScriptCode code;
    CodeAssembler a(code);
    a.Prepare("F", 0);
    // With two arguments, -2 reaches the first (x) and -1 the second (y). x is pushed first, so it
    // is the left operand.
    a.Op(inPushVar, -2);
    a.Op(inPushVar, -1);
    body(a);
    a.Op(inRet);
    a.Finish();
    TdiVirtualMachine machine(code);
    for (const ScriptValue& x : OperandValues()) {
        for (const ScriptValue& y : OperandValues()) {
            std::vector<ScriptValue> args{x, y};
            std::string expected, actual;
            try {
                // A reference that throws becomes "error". The machine must then fail too, though
                // its message is not compared.
                expected = VarContent(reference(x, y)).ToUtf8();
            } catch (const Exception&) {
                expected = "error";
            }
            try {
                actual = VarContent(machine.ExecuteSubroutine(U("F"), Array(args))).ToUtf8();
            } catch (const Exception&) {
                // Any machine failure counts as "error", matching the reference's failure without
                // regard to the text.
                actual = "error";
            }
            // Names the instruction and both operands, since one loop covers 400 cases per
            // instruction.
            EXPECT_EQ(actual, expected) << InstructionName(op) << " " << VarContent(x).ToUtf8() << ", "
                                        << VarContent(y).ToUtf8();
        }
    }
}

// The results of Mod, Div, And, Or and Xor are wrapped in ScriptValue::Integer. The machine's
// result for those instructions must therefore print with that kind.
TEST(IntegerPath, MatchesTheValueOperations) {
    struct Op {
        TInstruction code;
        Reference reference;
    } ops[] = {
        {inOperAdd, [](auto& a, auto& b) { return ScriptValueAdd(a, b); }},
        {inOperSub, [](auto& a, auto& b) { return ScriptValueSubtract(a, b); }},
        {inOperMul, [](auto& a, auto& b) { return ScriptValueMultiply(a, b); }},
        {inOperMod, [](auto& a, auto& b) { return ScriptValue::Integer(ScriptValueMod(a, b)); }},
        {inOperDiv, [](auto& a, auto& b) { return ScriptValue::Integer(ScriptValueDiv(a, b)); }},
        {inOperAnd, [](auto& a, auto& b) { return ScriptValue::Integer(ScriptValueAnd(a, b)); }},
        {inOperOr, [](auto& a, auto& b) { return ScriptValue::Integer(ScriptValueOr(a, b)); }},
        {inOperXor, [](auto& a, auto& b) { return ScriptValue::Integer(ScriptValueXor(a, b)); }},
    };
    // Each body is the lone instruction applied to x and y.
    for (const Op& op : ops) ExpectPairs(op.code, [&](CodeAssembler& a) { a.Op(op.code); }, op.reference);
    for (const Comparison& c : kComparisons) {
        // The comparison results are checked as Booleans, so the kind must match as well as the
        // truth value.
        ExpectPairs(c.code, [&](CodeAssembler& a) { a.Op(c.code); },
                    [&](auto& x, auto& y) { return Bool(c.reference(x, y)); });
    }
}

// A conditional jump right after a comparison goes where the comparison's Boolean sends it.
TEST(IntegerPath, JumpsAfterComparisonsFollowTheComparison) {
    // Twelve cases: every comparison followed by JumpIfFalse and by JumpIfTrue, each over all 400
    // pairs.
    for (const Comparison& c : kComparisons) {
        for (TInstruction jump : {inJumpIfFalse, inJumpIfTrue}) {
            const TInstruction comparison = c.code;
            // Taken with the comparison as its condition emits the comparison right before the
            // conditional jump.
            auto body = Taken([comparison](CodeAssembler& a) { a.Op(comparison); }, jump);
            ExpectPairs(c.code, body, [&](auto& x, auto& y) {
                // The jump is taken when the comparison's outcome equals whether this is
                // JumpIfTrue. Example: a false Less with JumpIfFalse gives false == false, so the
                // expected result is 1.
                return ScriptValue::Int64(c.reference(x, y) == (jump == inJumpIfTrue) ? 1 : 0);
            });
        }
    }
}

}  // namespace
}  // namespace dral
