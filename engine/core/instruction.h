// The machine's operation codes, declared once in one X-macro list with each code's stack effect
// and the operand fields that code building and linking fill (the dumper prints those).
// Reordering the list changes the switch's layout: run bench/bench_machine before and after.
#pragma once

#include <cstdint>
#include <string_view>

namespace dral {

// Operand fields an operation uses; the dumper prints exactly these.
enum OperandField : std::uint16_t {
    opNone = 0,
    opInteger = 1 << 0,    // vInteger: index, count or offset
    opByte = 1 << 1,       // vByte
    opString = 1 << 2,     // vString
    opTarget = 1 << 3,     // vInteger is an instruction index, linked into vPointer
    opTarget2 = 1 << 4,    // vInteger2 is an instruction index, linked into vPointer2
    opInt64 = 1 << 5,      // valueInt64 literal (vByte: unsigned)
    opDouble = 1 << 6,     // vDouble literal
    opInteger2 = 1 << 7,   // vInteger2
    opInteger3 = 1 << 8,   // vInteger3
    opInteger1 = 1 << 9,   // vInteger1
    opMember = 1 << 10,    // vSmallInt, vSave2 member reference, vString2 class name
};

// Stack effect marker for operations whose effect depends on an operand.
inline constexpr std::int8_t kVariableEffect = -1;

// The argument count (vByte) that marks a host member call (inCallProc) as a property write, so
// a method call on an object takes at most 254 arguments (the compiler refuses more).
inline constexpr std::int32_t kPropertyWriteArgs = 255;

// X(name, pops, pushes, operand fields). Ordinals follow list order (inPrepare = 0). The line
// above each says what the instruction does with which operand field: "local n" is the running
// routine's variable n (frame base + n; arguments are negative), "global n" is stack slot n,
// a jump goes to the instruction numbered vInteger (which the link step puts in vPointer), and
// an operator pops b and a, the values their references lead to, and pushes the result.
#define DRAL_INSTRUCTIONS(X)                                                                 \
    /* routine entry: vInteger new locals above the top, each Null; vString = the routine */ \
    X(inPrepare, 0, kVariableEffect, opInteger | opString)                                   \
    /* push the 64-bit integer literal (vByte != 0: unsigned) */                             \
    X(inPushInteger, 0, 1, opInt64 | opByte)                                                 \
    /* push the floating-point literal vDouble */                                            \
    X(inPushDouble, 0, 1, opDouble)                                                          \
    /* push the text literal vString */                                                      \
    X(inPushString, 0, 1, opString)                                                          \
    /* push constant vByte: 0 True, 1 False, 2 Null, 3 Unassigned, 4 nil */                  \
    X(inPushConst, 0, 1, opByte)                                                             \
    /* push result vInteger of the call just made (at output base + vInteger) */             \
    X(inPushOutput, 0, 1, opInteger)                                                         \
    /* push the handle of registry class vInteger (else found by the name vString) */        \
    X(inPushClass, 0, 1, opInteger | opString)                                               \
    /* push a copy of the top value */                                                       \
    X(inDuplicate, 1, 2, opNone)                                                             \
    /* push copies of the two top values, in their order */                                  \
    X(inDuplicate2, 2, 4, opNone)                                                            \
    /* pop vInteger values */                                                                \
    X(inDrop, kVariableEffect, 0, opInteger)                                                 \
    /* exchange the two top values */                                                        \
    X(inSwap2, 2, 2, opNone)                                                                 \
    /* a <> b */                                                                             \
    X(inOperNE, 2, 1, opNone)                                                                \
    /* a >= b */                                                                             \
    X(inOperGE, 2, 1, opNone)                                                                \
    /* a <= b */                                                                             \
    X(inOperLE, 2, 1, opNone)                                                                \
    /* a = b */                                                                              \
    X(inOperEqual, 2, 1, opNone)                                                             \
    /* a > b */                                                                              \
    X(inOperGreater, 2, 1, opNone)                                                           \
    /* a < b */                                                                              \
    X(inOperLess, 2, 1, opNone)                                                              \
    /* a + b */                                                                              \
    X(inOperAdd, 2, 1, opNone)                                                               \
    /* a and b joined as texts (Null is the empty text) */                                   \
    X(inOperConcat, 2, 1, opNone)                                                            \
    /* a - b */                                                                              \
    X(inOperSub, 2, 1, opNone)                                                               \
    /* a or b (32-bit) */                                                                    \
    X(inOperOr, 2, 1, opNone)                                                                \
    /* a xor b (32-bit) */                                                                   \
    X(inOperXor, 2, 1, opNone)                                                               \
    /* a * b */                                                                              \
    X(inOperMul, 2, 1, opNone)                                                               \
    /* a / b (real division) */                                                              \
    X(inOperSlash, 2, 1, opNone)                                                             \
    /* a div b (32-bit) */                                                                   \
    X(inOperDiv, 2, 1, opNone)                                                               \
    /* a mod b (32-bit) */                                                                   \
    X(inOperMod, 2, 1, opNone)                                                               \
    /* a and b (32-bit) */                                                                   \
    X(inOperAnd, 2, 1, opNone)                                                               \
    /* a shl b (32-bit) */                                                                   \
    X(inOperShl, 2, 1, opNone)                                                               \
    /* a shr b (32-bit) */                                                                   \
    X(inOperShr, 2, 1, opNone)                                                               \
    /* a ** b (floating point) */                                                            \
    X(inOperExp, 2, 1, opNone)                                                               \
    /* whether object a is of the class whose handle b holds */                              \
    X(inOperIs, 2, 1, opNone)                                                                \
    /* -a */                                                                                 \
    X(inOperNeg, 1, 1, opNone)                                                               \
    /* not a */                                                                              \
    X(inOperNot, 1, 1, opNone)                                                               \
    /* pop c; jump when c is False */                                                        \
    X(inJumpIfFalse, 1, 0, opTarget)                                                         \
    /* pop c; jump when c is True */                                                         \
    X(inJumpIfTrue, 1, 0, opTarget)                                                          \
    /* jump, leaving vByte try statements on the way */                                      \
    X(inJump, 0, 0, opTarget)                                                                \
    /* pop into local vInteger as it is (a reference stays one) */                           \
    X(inStoreVar, 1, 0, opInteger | opString)                                                \
    /* pop into local vInteger, through the reference it holds */                            \
    X(inStoreVarRef, 1, 0, opInteger | opString)                                             \
    /* pop vByte indexes and a value into that element of local vInteger */                  \
    X(inStoreIdxVar, kVariableEffect, 0, opInteger | opByte | opString)                      \
    /* as inStoreIdxVar */                                                                   \
    X(inStoreIdxVarRef, kVariableEffect, 0, opInteger | opByte | opString)                   \
    /* local vInteger := the integer literal (vByte != 0: unsigned) */                       \
    X(inStoreVarInteger, 0, 0, opInteger | opString | opInt64 | opByte)                      \
    /* the same through a reference (then always signed) */                                  \
    X(inStoreVarRefInteger, 0, 0, opInteger | opString | opInt64 | opByte)                   \
    /* local vInteger := the literal vDouble */                                              \
    X(inStoreVarDouble, 0, 0, opInteger | opString | opDouble)                               \
    /* the same through a reference */                                                       \
    X(inStoreVarRefDouble, 0, 0, opInteger | opString | opDouble)                            \
    /* local vInteger := the first vInteger3 characters of vString */                        \
    X(inStoreVarString, 0, 0, opInteger | opString | opInteger3)                             \
    /* the same through a reference */                                                       \
    X(inStoreVarRefString, 0, 0, opInteger | opString | opInteger3)                          \
    /* local vInteger := constant vByte (as inPushConst) */                                  \
    X(inStoreVarConst, 0, 0, opInteger | opByte | opString | opInteger3)                     \
    /* the same through a reference */                                                       \
    X(inStoreVarRefConst, 0, 0, opInteger | opByte | opString | opInteger3)                  \
    /* local vInteger2 := local vInteger */                                                  \
    X(inCopyVar, 0, 0, opInteger | opInteger2 | opString | opInteger3)                       \
    /* the same through a reference in local vInteger2 */                                    \
    X(inCopyVarRef, 0, 0, opInteger | opInteger2 | opString | opInteger3)                    \
    /* local vInteger := the routine's next argument (the input offset counts) */            \
    X(inStoreInput, 0, 0, opInteger)                                                         \
    /* push local vInteger */                                                                \
    X(inPushVar, 0, 1, opInteger | opString)                                                 \
    /* pop vByte indexes; push that element of local vInteger */                             \
    X(inPushIdxVar, kVariableEffect, 1, opInteger | opByte | opString)                       \
    /* push a reference to local vInteger */                                                 \
    X(inPushVarByRef, 0, 1, opInteger | opString)                                            \
    /* pop x; jump when (local vInteger2 = x) is vByte */                                    \
    X(inVarTest, 1, 0, opTarget | opByte | opInteger2 | opString)                            \
    /* jump when (local vInteger2 = the integer literal) is vByte */                         \
    X(inVarTestInteger, 0, 0, opTarget | opByte | opInteger2 | opInteger3)                   \
    /* jump when (local vInteger1 = vDouble) is vByte */                                     \
    X(inVarTestDouble, 0, 0, opTarget | opByte | opInteger1 | opDouble)                      \
    /* jump when (local vInteger2 = the text literal) is vByte */                            \
    X(inVarTestString, 0, 0, opTarget | opByte | opInteger2 | opInteger3 | opString)         \
    /* jump when (local vInteger2 = local vInteger3) is vByte */                             \
    X(inVarTestVar, 0, 0, opTarget | opByte | opInteger2 | opInteger3)                       \
    /* pop into global vInteger as it is */                                                  \
    X(inStoreGlobalVar, 1, 0, opInteger | opString)                                          \
    /* pop vByte indexes and a value into that element of global vInteger */                 \
    X(inStoreGlobalIdxVar, kVariableEffect, 0, opInteger | opByte | opString)                \
    /* push global vInteger */                                                               \
    X(inPushGlobalVar, 0, 1, opInteger | opString)                                           \
    /* pop vByte indexes; push that element of global vInteger */                            \
    X(inPushGlobalIdxVar, kVariableEffect, 1, opInteger | opByte | opString)                 \
    /* push a reference to global vInteger */                                                \
    X(inPushGlobalVarByRef, 0, 1, opInteger | opString)                                      \
    /* call the script routine at vInteger with vByte arguments */                           \
    X(inCall, kVariableEffect, 0, opTarget | opByte | opString)                              \
    /* leave the running routine */                                                          \
    X(inRet, 0, 0, opNone)                                                                   \
    /* obsolete user function: a runtime error */                                            \
    X(inExecFun, 0, 0, opNone)                                                               \
    /* call host member vString: pop vInteger1 indexes, vByte arguments, the object */       \
    X(inCallProc, kVariableEffect, 0, opInteger | opByte | opInteger1 | opString | opMember) \
    /* protected part, then the finally part at vInteger; ends at vInteger2 */               \
    X(inTryFinally, 0, 0, opTarget | opTarget2)                                              \
    /* protected part; on an error the except part at vInteger; ends at vInteger2 */         \
    X(inTryExcept, 0, 0, opTarget | opTarget2)                                               \
    /* call member vString of class vInteger: pop vInteger1 indexes, vByte arguments */      \
    X(inCallClassProc, kVariableEffect, 0,                                                   \
      opInteger | opByte | opInteger1 | opString | opMember)                                 \
    /* stand-in for an instruction with a breakpoint: stop, then run the original */         \
    X(inBreakPoint, 0, 0, opNone)                                                            \
    /* raise the silent abort */                                                             \
    X(inAbort, 0, 0, opNone)                                                                 \
    /* pop vInteger values; push an array of them */                                         \
    X(inArrayOf, kVariableEffect, 1, opInteger)                                              \
    /* check that the top value is an object of class vInteger (name vString) */             \
    X(inCastClass, 1, 1, opInteger | opString)                                               \
    /* bind the object held in local vInteger to the next host call */                       \
    X(inWithObject, 0, 0, opInteger)                                                         \
    /* reserve vInteger global slots above the top, keeping their contents */                \
    X(inGlobalPrepare, 0, kVariableEffect, opInteger)                                        \
    /* jump when the top value is False (it stays) */                                        \
    X(inTestIfFalse, 1, 1, opTarget)                                                         \
    /* jump when the top value decides an or: True or all bits set (it stays) */             \
    X(inTestIfTrue, 1, 1, opTarget)                                                          \
    /* move vInteger values to the temporary stack */                                        \
    X(inSaveStackValue, kVariableEffect, 0, opInteger)                                       \
    /* move vInteger values back from the temporary stack, in their order */                 \
    X(inLoadStackValue, 0, kVariableEffect, opInteger)                                       \
    /* push an array with bounds 0..n for the top value n (n stays) */                       \
    X(inInitArray, 1, 2, opNone)                                                             \
    /* global vInteger2 := global vInteger */                                                \
    X(inCopyGlobalVar, 0, 0, opInteger | opInteger2)

enum TInstruction : std::uint8_t {
#define DRAL_INSTRUCTION_ENUM(name, pops, pushes, fields) name,
    DRAL_INSTRUCTIONS(DRAL_INSTRUCTION_ENUM)
#undef DRAL_INSTRUCTION_ENUM
};

inline constexpr int kInstructionCount = 0
#define DRAL_INSTRUCTION_COUNT(name, pops, pushes, fields) +1
    DRAL_INSTRUCTIONS(DRAL_INSTRUCTION_COUNT)
#undef DRAL_INSTRUCTION_COUNT
    ;
static_assert(kInstructionCount == 83);
static_assert(inSwap2 == 10 && inOperIs == 30 && inCall == 64 && inCallClassProc == 70);
static_assert(inGlobalPrepare == 76 && inCopyGlobalVar == 82);

struct InstructionInfo {
    std::string_view Name;   // "inOperDiv"
    std::int8_t Pops;        // kVariableEffect: depends on an operand
    std::int8_t Pushes;
    std::uint16_t Fields;    // OperandField bits
};

inline constexpr InstructionInfo kInstructionInfo[] = {
#define DRAL_INSTRUCTION_INFO(name, pops, pushes, fields) {#name, pops, pushes, fields},
    DRAL_INSTRUCTIONS(DRAL_INSTRUCTION_INFO)
#undef DRAL_INSTRUCTION_INFO
};

inline constexpr const InstructionInfo& InfoOf(TInstruction op) { return kInstructionInfo[op]; }

// "inOperDiv"; out-of-range codes give "".
inline constexpr std::string_view InstructionName(TInstruction op) {
    return op < kInstructionCount ? kInstructionInfo[op].Name : std::string_view();
}

// The name without its two-letter prefix ("OperDiv"), as runtime-error texts show it.
inline constexpr std::string_view InstructionShortName(TInstruction op) {
    std::string_view name = InstructionName(op);
    return name.size() > 2 ? name.substr(2) : name;
}

}  // namespace dral
