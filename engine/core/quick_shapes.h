// The shapes of the quick form, declared once: each fused operation the linker builds (see
// quick_form.h) has one shape, the byte the quick run switches on. The shape enum, the lookup the
// linker numbers its operations by, the names the listing prints and the quick run's cases all
// expand DRAL_QUICK_SHAPES. Each shape keeps a case of its own in the run's switch: two labels on
// one case made GCC test the shape's range and bits ahead of the jump table. Reordering the list
// changes the switch's layout: count bench/count-instructions.sh before and after.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace dral {

// The fused operator (None: no operator, for the shapes of other families).
enum class TQuickOperator : std::uint8_t {
    None,
    Add,
    Subtract,
    Multiply,
    Div,
    Mod,
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
};
inline constexpr int kQuickOperators = static_cast<int>(TQuickOperator::GreaterOrEqual) + 1;

// What takes an operator's result: the stack, a local's store, a conditional jump (comparisons
// only) or a global's store.
enum class TQuickSink : std::uint8_t { Stack, Local, Jump, Global };
inline constexpr int kQuickSinks = 4;

// What the machine runs for a shape:
//  Operation: an operator with 0 to 2 operand pushes before it (operands not pushed are on the
//    stack), or 3: a (b Inner c) Operator; then the sink.
//  Pair: a loop's step (an addition or subtraction of two pushed operands into a variable) and
//    its test (a comparison of two pushed operands with a conditional jump), in one step.
//  ElementLoad: a one-index element of an array variable pushed, or taken by a conditional jump.
//  ElementStore: a one-index element stored: the operation pushes the index (1), the value and the
//    index (2), or reads a constant and pushes the index (3).
//  Call: a call of a script routine known at link time after 0 to 3 argument pushes, with the
//    callee's prologue. Return: a return, after the push of the result's local (1) or not (0).
//  Copy: a local's value copied into another local.
enum class TQuickFamily : std::uint8_t { None, Operation, Pair, ElementLoad, ElementStore, Call, Return, Copy };
inline constexpr int kQuickFamilies = static_cast<int>(TQuickFamily::Copy) + 1;

// X(name, family, operator, pushes, sink, test): a pair's test is its comparison, every other
// shape's test None; shapes without an operator or sink say None and Stack.
#define DRAL_QUICK_SHAPES(X) \
    /* Add: pushes 0-2 (3: with a nested operator), then the sink */                  \
    X(Add0ToLocal, Operation, Add, 0, Local, None)                                    \
    X(Add0ToGlobal, Operation, Add, 0, Global, None)                                  \
    X(Add1ToStack, Operation, Add, 1, Stack, None)                                    \
    X(Add1ToLocal, Operation, Add, 1, Local, None)                                    \
    X(Add1ToGlobal, Operation, Add, 1, Global, None)                                  \
    X(Add2ToStack, Operation, Add, 2, Stack, None)                                    \
    X(Add2ToLocal, Operation, Add, 2, Local, None)                                    \
    X(Add2ToGlobal, Operation, Add, 2, Global, None)                                  \
    X(Add3ToStack, Operation, Add, 3, Stack, None)                                    \
    X(Add3ToLocal, Operation, Add, 3, Local, None)                                    \
    X(Add3ToGlobal, Operation, Add, 3, Global, None)                                  \
    /* Subtract: pushes 0-2 (3: with a nested operator), then the sink */             \
    X(Subtract0ToLocal, Operation, Subtract, 0, Local, None)                          \
    X(Subtract0ToGlobal, Operation, Subtract, 0, Global, None)                        \
    X(Subtract1ToStack, Operation, Subtract, 1, Stack, None)                          \
    X(Subtract1ToLocal, Operation, Subtract, 1, Local, None)                          \
    X(Subtract1ToGlobal, Operation, Subtract, 1, Global, None)                        \
    X(Subtract2ToStack, Operation, Subtract, 2, Stack, None)                          \
    X(Subtract2ToLocal, Operation, Subtract, 2, Local, None)                          \
    X(Subtract2ToGlobal, Operation, Subtract, 2, Global, None)                        \
    X(Subtract3ToStack, Operation, Subtract, 3, Stack, None)                          \
    X(Subtract3ToLocal, Operation, Subtract, 3, Local, None)                          \
    X(Subtract3ToGlobal, Operation, Subtract, 3, Global, None)                        \
    /* Multiply: pushes 0-2 (3: with a nested operator), then the sink */             \
    X(Multiply0ToLocal, Operation, Multiply, 0, Local, None)                          \
    X(Multiply0ToGlobal, Operation, Multiply, 0, Global, None)                        \
    X(Multiply1ToStack, Operation, Multiply, 1, Stack, None)                          \
    X(Multiply1ToLocal, Operation, Multiply, 1, Local, None)                          \
    X(Multiply1ToGlobal, Operation, Multiply, 1, Global, None)                        \
    X(Multiply2ToStack, Operation, Multiply, 2, Stack, None)                          \
    X(Multiply2ToLocal, Operation, Multiply, 2, Local, None)                          \
    X(Multiply2ToGlobal, Operation, Multiply, 2, Global, None)                        \
    X(Multiply3ToStack, Operation, Multiply, 3, Stack, None)                          \
    X(Multiply3ToLocal, Operation, Multiply, 3, Local, None)                          \
    X(Multiply3ToGlobal, Operation, Multiply, 3, Global, None)                        \
    /* Div: pushes 0-2 (3: with a nested operator), then the sink */                  \
    X(Div0ToLocal, Operation, Div, 0, Local, None)                                    \
    X(Div0ToGlobal, Operation, Div, 0, Global, None)                                  \
    X(Div1ToStack, Operation, Div, 1, Stack, None)                                    \
    X(Div1ToLocal, Operation, Div, 1, Local, None)                                    \
    X(Div1ToGlobal, Operation, Div, 1, Global, None)                                  \
    X(Div2ToStack, Operation, Div, 2, Stack, None)                                    \
    X(Div2ToLocal, Operation, Div, 2, Local, None)                                    \
    X(Div2ToGlobal, Operation, Div, 2, Global, None)                                  \
    X(Div3ToStack, Operation, Div, 3, Stack, None)                                    \
    X(Div3ToLocal, Operation, Div, 3, Local, None)                                    \
    X(Div3ToGlobal, Operation, Div, 3, Global, None)                                  \
    /* Mod: pushes 0-2 (3: with a nested operator), then the sink */                  \
    X(Mod0ToLocal, Operation, Mod, 0, Local, None)                                    \
    X(Mod0ToGlobal, Operation, Mod, 0, Global, None)                                  \
    X(Mod1ToStack, Operation, Mod, 1, Stack, None)                                    \
    X(Mod1ToLocal, Operation, Mod, 1, Local, None)                                    \
    X(Mod1ToGlobal, Operation, Mod, 1, Global, None)                                  \
    X(Mod2ToStack, Operation, Mod, 2, Stack, None)                                    \
    X(Mod2ToLocal, Operation, Mod, 2, Local, None)                                    \
    X(Mod2ToGlobal, Operation, Mod, 2, Global, None)                                  \
    X(Mod3ToStack, Operation, Mod, 3, Stack, None)                                    \
    X(Mod3ToLocal, Operation, Mod, 3, Local, None)                                    \
    X(Mod3ToGlobal, Operation, Mod, 3, Global, None)                                  \
    /* Equal: pushes 0-2 (3: with a nested operator), then the sink */                \
    X(Equal0ToLocal, Operation, Equal, 0, Local, None)                                \
    X(Equal0ToJump, Operation, Equal, 0, Jump, None)                                  \
    X(Equal0ToGlobal, Operation, Equal, 0, Global, None)                              \
    X(Equal1ToStack, Operation, Equal, 1, Stack, None)                                \
    X(Equal1ToLocal, Operation, Equal, 1, Local, None)                                \
    X(Equal1ToJump, Operation, Equal, 1, Jump, None)                                  \
    X(Equal1ToGlobal, Operation, Equal, 1, Global, None)                              \
    X(Equal2ToStack, Operation, Equal, 2, Stack, None)                                \
    X(Equal2ToLocal, Operation, Equal, 2, Local, None)                                \
    X(Equal2ToJump, Operation, Equal, 2, Jump, None)                                  \
    X(Equal2ToGlobal, Operation, Equal, 2, Global, None)                              \
    X(Equal3ToStack, Operation, Equal, 3, Stack, None)                                \
    X(Equal3ToLocal, Operation, Equal, 3, Local, None)                                \
    X(Equal3ToJump, Operation, Equal, 3, Jump, None)                                  \
    X(Equal3ToGlobal, Operation, Equal, 3, Global, None)                              \
    /* NotEqual: pushes 0-2 (3: with a nested operator), then the sink */             \
    X(NotEqual0ToLocal, Operation, NotEqual, 0, Local, None)                          \
    X(NotEqual0ToJump, Operation, NotEqual, 0, Jump, None)                            \
    X(NotEqual0ToGlobal, Operation, NotEqual, 0, Global, None)                        \
    X(NotEqual1ToStack, Operation, NotEqual, 1, Stack, None)                          \
    X(NotEqual1ToLocal, Operation, NotEqual, 1, Local, None)                          \
    X(NotEqual1ToJump, Operation, NotEqual, 1, Jump, None)                            \
    X(NotEqual1ToGlobal, Operation, NotEqual, 1, Global, None)                        \
    X(NotEqual2ToStack, Operation, NotEqual, 2, Stack, None)                          \
    X(NotEqual2ToLocal, Operation, NotEqual, 2, Local, None)                          \
    X(NotEqual2ToJump, Operation, NotEqual, 2, Jump, None)                            \
    X(NotEqual2ToGlobal, Operation, NotEqual, 2, Global, None)                        \
    X(NotEqual3ToStack, Operation, NotEqual, 3, Stack, None)                          \
    X(NotEqual3ToLocal, Operation, NotEqual, 3, Local, None)                          \
    X(NotEqual3ToJump, Operation, NotEqual, 3, Jump, None)                            \
    X(NotEqual3ToGlobal, Operation, NotEqual, 3, Global, None)                        \
    /* Less: pushes 0-2 (3: with a nested operator), then the sink */                 \
    X(Less0ToLocal, Operation, Less, 0, Local, None)                                  \
    X(Less0ToJump, Operation, Less, 0, Jump, None)                                    \
    X(Less0ToGlobal, Operation, Less, 0, Global, None)                                \
    X(Less1ToStack, Operation, Less, 1, Stack, None)                                  \
    X(Less1ToLocal, Operation, Less, 1, Local, None)                                  \
    X(Less1ToJump, Operation, Less, 1, Jump, None)                                    \
    X(Less1ToGlobal, Operation, Less, 1, Global, None)                                \
    X(Less2ToStack, Operation, Less, 2, Stack, None)                                  \
    X(Less2ToLocal, Operation, Less, 2, Local, None)                                  \
    X(Less2ToJump, Operation, Less, 2, Jump, None)                                    \
    X(Less2ToGlobal, Operation, Less, 2, Global, None)                                \
    X(Less3ToStack, Operation, Less, 3, Stack, None)                                  \
    X(Less3ToLocal, Operation, Less, 3, Local, None)                                  \
    X(Less3ToJump, Operation, Less, 3, Jump, None)                                    \
    X(Less3ToGlobal, Operation, Less, 3, Global, None)                                \
    /* LessOrEqual: pushes 0-2 (3: with a nested operator), then the sink */          \
    X(LessOrEqual0ToLocal, Operation, LessOrEqual, 0, Local, None)                    \
    X(LessOrEqual0ToJump, Operation, LessOrEqual, 0, Jump, None)                      \
    X(LessOrEqual0ToGlobal, Operation, LessOrEqual, 0, Global, None)                  \
    X(LessOrEqual1ToStack, Operation, LessOrEqual, 1, Stack, None)                    \
    X(LessOrEqual1ToLocal, Operation, LessOrEqual, 1, Local, None)                    \
    X(LessOrEqual1ToJump, Operation, LessOrEqual, 1, Jump, None)                      \
    X(LessOrEqual1ToGlobal, Operation, LessOrEqual, 1, Global, None)                  \
    X(LessOrEqual2ToStack, Operation, LessOrEqual, 2, Stack, None)                    \
    X(LessOrEqual2ToLocal, Operation, LessOrEqual, 2, Local, None)                    \
    X(LessOrEqual2ToJump, Operation, LessOrEqual, 2, Jump, None)                      \
    X(LessOrEqual2ToGlobal, Operation, LessOrEqual, 2, Global, None)                  \
    X(LessOrEqual3ToStack, Operation, LessOrEqual, 3, Stack, None)                    \
    X(LessOrEqual3ToLocal, Operation, LessOrEqual, 3, Local, None)                    \
    X(LessOrEqual3ToJump, Operation, LessOrEqual, 3, Jump, None)                      \
    X(LessOrEqual3ToGlobal, Operation, LessOrEqual, 3, Global, None)                  \
    /* Greater: pushes 0-2 (3: with a nested operator), then the sink */              \
    X(Greater0ToLocal, Operation, Greater, 0, Local, None)                            \
    X(Greater0ToJump, Operation, Greater, 0, Jump, None)                              \
    X(Greater0ToGlobal, Operation, Greater, 0, Global, None)                          \
    X(Greater1ToStack, Operation, Greater, 1, Stack, None)                            \
    X(Greater1ToLocal, Operation, Greater, 1, Local, None)                            \
    X(Greater1ToJump, Operation, Greater, 1, Jump, None)                              \
    X(Greater1ToGlobal, Operation, Greater, 1, Global, None)                          \
    X(Greater2ToStack, Operation, Greater, 2, Stack, None)                            \
    X(Greater2ToLocal, Operation, Greater, 2, Local, None)                            \
    X(Greater2ToJump, Operation, Greater, 2, Jump, None)                              \
    X(Greater2ToGlobal, Operation, Greater, 2, Global, None)                          \
    X(Greater3ToStack, Operation, Greater, 3, Stack, None)                            \
    X(Greater3ToLocal, Operation, Greater, 3, Local, None)                            \
    X(Greater3ToJump, Operation, Greater, 3, Jump, None)                              \
    X(Greater3ToGlobal, Operation, Greater, 3, Global, None)                          \
    /* GreaterOrEqual: pushes 0-2 (3: with a nested operator), then the sink */       \
    X(GreaterOrEqual0ToLocal, Operation, GreaterOrEqual, 0, Local, None)              \
    X(GreaterOrEqual0ToJump, Operation, GreaterOrEqual, 0, Jump, None)                \
    X(GreaterOrEqual0ToGlobal, Operation, GreaterOrEqual, 0, Global, None)            \
    X(GreaterOrEqual1ToStack, Operation, GreaterOrEqual, 1, Stack, None)              \
    X(GreaterOrEqual1ToLocal, Operation, GreaterOrEqual, 1, Local, None)              \
    X(GreaterOrEqual1ToJump, Operation, GreaterOrEqual, 1, Jump, None)                \
    X(GreaterOrEqual1ToGlobal, Operation, GreaterOrEqual, 1, Global, None)            \
    X(GreaterOrEqual2ToStack, Operation, GreaterOrEqual, 2, Stack, None)              \
    X(GreaterOrEqual2ToLocal, Operation, GreaterOrEqual, 2, Local, None)              \
    X(GreaterOrEqual2ToJump, Operation, GreaterOrEqual, 2, Jump, None)                \
    X(GreaterOrEqual2ToGlobal, Operation, GreaterOrEqual, 2, Global, None)            \
    X(GreaterOrEqual3ToStack, Operation, GreaterOrEqual, 3, Stack, None)              \
    X(GreaterOrEqual3ToLocal, Operation, GreaterOrEqual, 3, Local, None)              \
    X(GreaterOrEqual3ToJump, Operation, GreaterOrEqual, 3, Jump, None)                \
    X(GreaterOrEqual3ToGlobal, Operation, GreaterOrEqual, 3, Global, None)            \
    /* a loop's step (2 pushes, stored) and its test (2 pushes, a jump) */            \
    X(Add2ToLocalThenEqual, Pair, Add, 2, Local, Equal)                               \
    X(Add2ToLocalThenNotEqual, Pair, Add, 2, Local, NotEqual)                         \
    X(Add2ToLocalThenLess, Pair, Add, 2, Local, Less)                                 \
    X(Add2ToLocalThenLessOrEqual, Pair, Add, 2, Local, LessOrEqual)                   \
    X(Add2ToLocalThenGreater, Pair, Add, 2, Local, Greater)                           \
    X(Add2ToLocalThenGreaterOrEqual, Pair, Add, 2, Local, GreaterOrEqual)             \
    X(Add2ToGlobalThenEqual, Pair, Add, 2, Global, Equal)                             \
    X(Add2ToGlobalThenNotEqual, Pair, Add, 2, Global, NotEqual)                       \
    X(Add2ToGlobalThenLess, Pair, Add, 2, Global, Less)                               \
    X(Add2ToGlobalThenLessOrEqual, Pair, Add, 2, Global, LessOrEqual)                 \
    X(Add2ToGlobalThenGreater, Pair, Add, 2, Global, Greater)                         \
    X(Add2ToGlobalThenGreaterOrEqual, Pair, Add, 2, Global, GreaterOrEqual)           \
    X(Subtract2ToLocalThenEqual, Pair, Subtract, 2, Local, Equal)                     \
    X(Subtract2ToLocalThenNotEqual, Pair, Subtract, 2, Local, NotEqual)               \
    X(Subtract2ToLocalThenLess, Pair, Subtract, 2, Local, Less)                       \
    X(Subtract2ToLocalThenLessOrEqual, Pair, Subtract, 2, Local, LessOrEqual)         \
    X(Subtract2ToLocalThenGreater, Pair, Subtract, 2, Local, Greater)                 \
    X(Subtract2ToLocalThenGreaterOrEqual, Pair, Subtract, 2, Local, GreaterOrEqual)   \
    X(Subtract2ToGlobalThenEqual, Pair, Subtract, 2, Global, Equal)                   \
    X(Subtract2ToGlobalThenNotEqual, Pair, Subtract, 2, Global, NotEqual)             \
    X(Subtract2ToGlobalThenLess, Pair, Subtract, 2, Global, Less)                     \
    X(Subtract2ToGlobalThenLessOrEqual, Pair, Subtract, 2, Global, LessOrEqual)       \
    X(Subtract2ToGlobalThenGreater, Pair, Subtract, 2, Global, Greater)               \
    X(Subtract2ToGlobalThenGreaterOrEqual, Pair, Subtract, 2, Global, GreaterOrEqual) \
    /* a[i] pushed */                                                                 \
    X(ElementLoad, ElementLoad, None, 1, Stack, None)                                 \
    /* a[i] taken by a conditional jump */                                            \
    X(ElementLoadToJump, ElementLoad, None, 1, Jump, None)                            \
    /* a[i] := v: the index pushed, the value on the stack */                         \
    X(ElementStore1, ElementStore, None, 1, Stack, None)                              \
    /* a[i] := v: the value and the index pushed */                                   \
    X(ElementStore2, ElementStore, None, 2, Stack, None)                              \
    /* a[i] := a constant (its read and push), the index pushed */                    \
    X(ElementStoreConstant, ElementStore, None, 3, Stack, None)                       \
    /* a call of a known script routine after 0-3 argument pushes */                  \
    X(Call0, Call, None, 0, Stack, None)                                              \
    X(Call1, Call, None, 1, Stack, None)                                              \
    X(Call2, Call, None, 2, Stack, None)                                              \
    X(Call3, Call, None, 3, Stack, None)                                              \
    /* a return */                                                                    \
    X(Return0, Return, None, 0, Stack, None)                                          \
    /* a return after the push of a local (the result) */                             \
    X(Return1, Return, None, 1, Stack, None)                                          \
    /* a local copied into another */                                                 \
    X(CopyLocal, Copy, None, 0, Stack, None)

// The shape of a fused operation (None: no quick form at this instruction).
enum class TQuickShape : std::uint8_t {
    None,
#define DRAL_QUICK_SHAPE_ENUM(name, family, oper, pushes, sink, test) name,
    DRAL_QUICK_SHAPES(DRAL_QUICK_SHAPE_ENUM)
#undef DRAL_QUICK_SHAPE_ENUM
};

struct TQuickShapeInfo {
    std::string_view Name;
    TQuickFamily Family = TQuickFamily::None;
    TQuickOperator Operator = TQuickOperator::None;
    std::uint8_t Pushes = 0;
    TQuickSink Sink = TQuickSink::Stack;
    TQuickOperator Test = TQuickOperator::None;
};

// Indexed by shape.
inline constexpr TQuickShapeInfo kQuickShapes[] = {
    {"None"},
#define DRAL_QUICK_SHAPE_INFO(name, family, oper, pushes, sink, test) \
    {#name, TQuickFamily::family, TQuickOperator::oper, pushes, TQuickSink::sink, TQuickOperator::test},
    DRAL_QUICK_SHAPES(DRAL_QUICK_SHAPE_INFO)
#undef DRAL_QUICK_SHAPE_INFO
};
inline constexpr int kQuickShapeCount = static_cast<int>(std::size(kQuickShapes));
static_assert(kQuickShapeCount <= 256, "a shape is a byte");

constexpr const TQuickShapeInfo& QuickShapeInfo(TQuickShape shape) { return kQuickShapes[static_cast<int>(shape)]; }
constexpr std::string_view QuickShapeName(TQuickShape shape) { return QuickShapeInfo(shape).Name; }

namespace quick_shape_detail {

// A test: None (0) or a comparison (1 to 6).
inline constexpr int kTests = kQuickOperators - static_cast<int>(TQuickOperator::Equal) + 1;
constexpr int TestIndex(TQuickOperator test) {
    return test == TQuickOperator::None ? 0 : static_cast<int>(test) - static_cast<int>(TQuickOperator::Equal) + 1;
}

// A shape's key: its family, operator, pushes, sink and (a pair's) test, numbered densely.
constexpr int KeyOf(TQuickFamily family, TQuickOperator oper, int pushes, TQuickSink sink, TQuickOperator test) {
    return (((static_cast<int>(family) * kQuickOperators + static_cast<int>(oper)) * 4 + pushes) * kQuickSinks +
            static_cast<int>(sink)) *
               kTests +
           TestIndex(test);
}
inline constexpr int kKeys = kQuickFamilies * kQuickOperators * 4 * kQuickSinks * kTests;

// Each key to its shape, None where no shape has it; nothing (an empty table) when two shapes
// share a key or a field is out of range.
constexpr std::array<TQuickShape, kKeys> MakeTable() {
    std::array<TQuickShape, kKeys> table{};
    for (int shape = 1; shape < kQuickShapeCount; ++shape) {
        const TQuickShapeInfo& info = kQuickShapes[shape];
        if (info.Pushes > 3 || (info.Test != TQuickOperator::None && info.Test < TQuickOperator::Equal)) return {};
        const int key = KeyOf(info.Family, info.Operator, info.Pushes, info.Sink, info.Test);
        TQuickShape& at = table[static_cast<std::size_t>(key)];
        if (at != TQuickShape::None) return {};
        at = static_cast<TQuickShape>(shape);
    }
    return table;
}
inline constexpr std::array<TQuickShape, kKeys> kTable = MakeTable();
static_assert(kTable[static_cast<std::size_t>(KeyOf(TQuickFamily::Copy, TQuickOperator::None, 0, TQuickSink::Stack,
                                                    TQuickOperator::None))] == TQuickShape::CopyLocal,
              "each shape's key is its own");

}  // namespace quick_shape_detail

// The shape with these fields, None when the list has none (the linker then leaves the code to the
// plain steps).
constexpr TQuickShape QuickShapeOf(TQuickFamily family, TQuickOperator oper, int pushes, TQuickSink sink,
                                   TQuickOperator test = TQuickOperator::None) {
    if (pushes < 0 || pushes > 3 || (test != TQuickOperator::None && test < TQuickOperator::Equal)) {
        return TQuickShape::None;
    }
    return quick_shape_detail::kTable[static_cast<std::size_t>(
        quick_shape_detail::KeyOf(family, oper, pushes, sink, test))];
}

}  // namespace dral
