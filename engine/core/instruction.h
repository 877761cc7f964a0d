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

// X(name, pops, pushes, operand fields). Ordinals follow list order (inPrepare = 0).
#define DRAL_INSTRUCTIONS(X)                                                                 \
    X(inPrepare, 0, kVariableEffect, opInteger | opString)                                   \
    X(inPushInteger, 0, 1, opInt64 | opByte)                                                 \
    X(inPushDouble, 0, 1, opDouble)                                                          \
    X(inPushString, 0, 1, opString)                                                          \
    X(inPushConst, 0, 1, opByte)                                                             \
    X(inPushOutput, 0, 1, opInteger)                                                         \
    X(inPushClass, 0, 1, opInteger | opString)                                               \
    X(inDuplicate, 1, 2, opNone)                                                             \
    X(inDuplicate2, 2, 4, opNone)                                                            \
    X(inDrop, kVariableEffect, 0, opInteger)                                                 \
    X(inSwap2, 2, 2, opNone)                                                                 \
    X(inOperNE, 2, 1, opNone)                                                                \
    X(inOperGE, 2, 1, opNone)                                                                \
    X(inOperLE, 2, 1, opNone)                                                                \
    X(inOperEqual, 2, 1, opNone)                                                             \
    X(inOperGreater, 2, 1, opNone)                                                           \
    X(inOperLess, 2, 1, opNone)                                                              \
    X(inOperAdd, 2, 1, opNone)                                                               \
    X(inOperConcat, 2, 1, opNone)                                                            \
    X(inOperSub, 2, 1, opNone)                                                               \
    X(inOperOr, 2, 1, opNone)                                                                \
    X(inOperXor, 2, 1, opNone)                                                               \
    X(inOperMul, 2, 1, opNone)                                                               \
    X(inOperSlash, 2, 1, opNone)                                                             \
    X(inOperDiv, 2, 1, opNone)                                                               \
    X(inOperMod, 2, 1, opNone)                                                               \
    X(inOperAnd, 2, 1, opNone)                                                               \
    X(inOperShl, 2, 1, opNone)                                                               \
    X(inOperShr, 2, 1, opNone)                                                               \
    X(inOperExp, 2, 1, opNone)                                                               \
    X(inOperIs, 2, 1, opNone)                                                                \
    X(inOperNeg, 1, 1, opNone)                                                               \
    X(inOperNot, 1, 1, opNone)                                                               \
    X(inJumpIfFalse, 1, 0, opTarget)                                                         \
    X(inJumpIfTrue, 1, 0, opTarget)                                                          \
    X(inJump, 0, 0, opTarget)                                                                \
    X(inStoreVar, 1, 0, opInteger | opString)                                                \
    X(inStoreVarRef, 1, 0, opInteger | opString)                                             \
    X(inStoreIdxVar, kVariableEffect, 0, opInteger | opByte | opString)                      \
    X(inStoreIdxVarRef, kVariableEffect, 0, opInteger | opByte | opString)                   \
    X(inStoreVarInteger, 0, 0, opInteger | opString | opInt64 | opByte)                      \
    X(inStoreVarRefInteger, 0, 0, opInteger | opString | opInt64 | opByte)                   \
    X(inStoreVarDouble, 0, 0, opInteger | opString | opDouble)                               \
    X(inStoreVarRefDouble, 0, 0, opInteger | opString | opDouble)                            \
    X(inStoreVarString, 0, 0, opInteger | opString | opInteger3)                             \
    X(inStoreVarRefString, 0, 0, opInteger | opString | opInteger3)                          \
    X(inStoreVarConst, 0, 0, opInteger | opByte | opString | opInteger3)                     \
    X(inStoreVarRefConst, 0, 0, opInteger | opByte | opString | opInteger3)                  \
    X(inCopyVar, 0, 0, opInteger | opInteger2 | opString | opInteger3)                       \
    X(inCopyVarRef, 0, 0, opInteger | opInteger2 | opString | opInteger3)                    \
    X(inStoreInput, 0, 0, opInteger)                                                         \
    X(inPushVar, 0, 1, opInteger | opString)                                                 \
    X(inPushIdxVar, kVariableEffect, 1, opInteger | opByte | opString)                       \
    X(inPushVarByRef, 0, 1, opInteger | opString)                                            \
    X(inVarTest, 1, 0, opTarget | opByte | opInteger2 | opString)                            \
    X(inVarTestInteger, 0, 0, opTarget | opByte | opInteger2 | opInteger3)                   \
    X(inVarTestDouble, 0, 0, opTarget | opByte | opInteger1 | opDouble)                      \
    X(inVarTestString, 0, 0, opTarget | opByte | opInteger2 | opInteger3 | opString)         \
    X(inVarTestVar, 0, 0, opTarget | opByte | opInteger2 | opInteger3)                       \
    X(inStoreGlobalVar, 1, 0, opInteger | opString)                                          \
    X(inStoreGlobalIdxVar, kVariableEffect, 0, opInteger | opByte | opString)                \
    X(inPushGlobalVar, 0, 1, opInteger | opString)                                           \
    X(inPushGlobalIdxVar, kVariableEffect, 1, opInteger | opByte | opString)                 \
    X(inPushGlobalVarByRef, 0, 1, opInteger | opString)                                      \
    X(inCall, kVariableEffect, 0, opTarget | opByte | opString)                              \
    X(inRet, 0, 0, opNone)                                                                   \
    X(inExecFun, 0, 0, opNone)                                                               \
    X(inCallProc, kVariableEffect, 0, opInteger | opByte | opInteger1 | opString | opMember) \
    X(inTryFinally, 0, 0, opTarget | opTarget2)                                              \
    X(inTryExcept, 0, 0, opTarget | opTarget2)                                               \
    X(inCallClassProc, kVariableEffect, 0,                                                   \
      opInteger | opByte | opInteger1 | opString | opMember)                                 \
    X(inBreakPoint, 0, 0, opNone)                                                            \
    X(inAbort, 0, 0, opNone)                                                                 \
    X(inArrayOf, kVariableEffect, 1, opInteger)                                              \
    X(inCastClass, 1, 1, opInteger | opString)                                               \
    X(inWithObject, 0, 0, opInteger)                                                         \
    X(inGlobalPrepare, 0, kVariableEffect, opInteger)                                        \
    X(inTestIfFalse, 1, 1, opTarget)                                                         \
    X(inTestIfTrue, 1, 1, opTarget)                                                          \
    X(inSaveStackValue, kVariableEffect, 0, opInteger)                                       \
    X(inLoadStackValue, 0, kVariableEffect, opInteger)                                       \
    X(inInitArray, 1, 2, opNone)                                                             \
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
