// Copying, moving, copy-on-write and references of script values.
#include <gtest/gtest.h>

#include "engine/core/value.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/value_operations.h"
#include "platform/exception.h"

namespace dral {
namespace {

// A copy shares the text with its source and a move leaves the source Empty. Assigning an Integer
// to c afterwards must not touch b, which still reads the text that all three values once held.
TEST(ScriptValueBasics, CopiesShareTextAndMovesLeaveEmpty) {
    ScriptValue a = StringToScriptValue(u"hello");
    ScriptValue b = a;
    EXPECT_EQ(a.TextView(), u"hello");
    EXPECT_EQ(b.TextView(), u"hello");
    ScriptValue c = std::move(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(c.TextView(), u"hello");
    c = IntToScriptValue(5);
    EXPECT_EQ(c.Kind(), varInteger);
    EXPECT_EQ(b.TextView(), u"hello");
    b = b;  // self-assignment keeps the text
    EXPECT_EQ(b.TextView(), u"hello");
}

// ScriptInitArray(IntToScriptValue(2)) gives bounds 0..2, as the last two checks show. Writing
// through b after the copy gives b its own elements, so a keeps 10 at index 1 while b holds "x".
TEST(ScriptValueBasics, ArrayCopyChangedInOnePlaceLeavesTheOther) {
    ScriptValue a = ScriptInitArray(IntToScriptValue(2));
    std::int32_t i1[] = {1};
    ScriptArrayPut(a, i1, IntToScriptValue(10));
    ScriptValue b = a;
    ScriptArrayPut(b, i1, StringToScriptValue(u"x"));
    EXPECT_EQ(VarToInteger(ScriptArrayGet(a, i1)), 10);
    EXPECT_EQ(VarToStr(ScriptArrayGet(b, i1)), u"x");
    EXPECT_EQ(ScriptArrayLow(a), 0);
    EXPECT_EQ(ScriptArrayHigh(a), 2);
}

// A reference made to a value that is itself a reference points at the final cell, so
// second.ReferenceTarget() is &cell, not &first. Writing through second therefore changes cell,
// and Deref of a plain value returns that value.
TEST(ScriptValueBasics, ReferenceToReferenceRefersToFinalCell) {
    ScriptValue cell = IntToScriptValue(1);
    ScriptValue first = CreateReferenceValue(&cell);
    ScriptValue second = CreateReferenceValue(&first);
    EXPECT_EQ(second.ReferenceTarget(), &cell);
    SetRefValue(second, IntToScriptValue(7));
    EXPECT_EQ(VarToInteger(cell), 7);
    EXPECT_EQ(VarToInteger(Deref(second)), 7);
    EXPECT_EQ(VarToInteger(Deref(cell)), 7);
}

// s starts as "ab" shared with copy, so the first append gives s its own text, "abc". Adding s to
// itself doubles it to "abcabc", and Concat turns the Integer 1 into text, "abcabc1". For two
// Integers the in-place add sums them: 2 + 3 = 5.
TEST(ScriptValueBasics, InPlaceAppendLeavesSharedCopiesAlone) {
    ScriptValue s = StringToScriptValue(u"ab");
    ScriptValue copy = s;
    ScriptValueAddInPlace(s, StringToScriptValue(u"c"));
    ScriptValueAddInPlace(s, s);
    ScriptValueConcatInPlace(s, IntToScriptValue(1));
    EXPECT_EQ(VarToStr(s), u"abcabc1");
    EXPECT_EQ(VarToStr(copy), u"ab");
    ScriptValue number = IntToScriptValue(2);
    ScriptValueAddInPlace(number, IntToScriptValue(3));
    EXPECT_EQ(VarContent(number), u"Integer:5");
}

// The append succeeds only when the variable and the copy are the only two holders of the text. It
// then takes the text away from the copy, which is left Empty, and the variable holds the sum.
TEST(ScriptValueBasics, AppendToVariableOnlyWhenTheCopyIsTheOtherSoleHolder) {
    ScriptValue s = StringToScriptValue(u"ab");
    ScriptValue copy = s;
    ASSERT_TRUE(ScriptValueAppendToVariable(s, copy, StringToScriptValue(u"c")));
    EXPECT_EQ(VarContent(s), u"UnicodeString:abc");
    EXPECT_TRUE(copy.IsEmpty());
    // Once the text has headroom it grows where it is.
    const char16_t* storage = s.TextView().data();
    // Copying again gives the text two holders, the state the call accepts. The data pointer taken
    // before the call must equal the one after it, so no new buffer was made.
    copy = s;
    ASSERT_TRUE(ScriptValueAppendToVariable(s, copy, ScriptValue::Text(UString(u"d"), varOleStr)));
    EXPECT_EQ(s.TextView().data(), storage);
    EXPECT_EQ(VarContent(s), u"UnicodeString:abcd");

    // A third holder, a sum that is not a text of the variable's kind, or the copy being the
    // variable itself: refused, nothing changed.
    ScriptValue third = s;
    // With third also holding the text there are three holders, so the call refuses and third
    // still reads "abcd".
    copy = s;
    EXPECT_FALSE(ScriptValueAppendToVariable(s, copy, StringToScriptValue(u"x")));
    EXPECT_EQ(VarContent(third), u"UnicodeString:abcd");
    third.Clear();
    EXPECT_FALSE(ScriptValueAppendToVariable(s, copy, IntToScriptValue(1)));
    EXPECT_FALSE(ScriptValueAppendToVariable(s, copy, ScriptValue::Null()));
    EXPECT_FALSE(ScriptValueAppendToVariable(s, s, StringToScriptValue(u"x")));
    EXPECT_EQ(VarContent(s), u"UnicodeString:abcd");
    EXPECT_EQ(VarContent(copy), u"UnicodeString:abcd");
    ScriptValue narrow = ScriptValue::Text(UString(u"a"), varString);
    copy = narrow;
    // A one-byte String variable refuses a UnicodeString addend and accepts a one-byte String one,
    // giving "String:ab".
    EXPECT_FALSE(ScriptValueAppendToVariable(narrow, copy, StringToScriptValue(u"b")));
    ASSERT_TRUE(ScriptValueAppendToVariable(narrow, copy, ScriptValue::Text(UString(u"b"), varString)));
    EXPECT_EQ(VarContent(narrow), u"String:ab");
}

TEST(ScriptValueBasics, MultiDimensionalArraysWithLowBounds) {
    // Each pair is a low bound and an element count: {1, 2} gives 1..2 and {-1, 3} gives -1..1.
    // Low, High and Length report the first dimension: 1, 2 and 2.
    ScriptValue grid = MakeScriptArray({{1, 2}, {-1, 3}});  // [1..2, -1..1]
    std::int32_t corner[] = {2, 1};
    ScriptArrayPut(grid, corner, IntToScriptValue(9));
    EXPECT_EQ(VarToInteger(ScriptArrayGet(grid, corner)), 9);
    EXPECT_EQ(ScriptArrayLow(grid), 1);
    EXPECT_EQ(ScriptArrayHigh(grid), 2);
    EXPECT_EQ(ScriptValueLength(grid), 2);
    std::int32_t outside[] = {2, 2};
    std::int32_t too_few[] = {1};
    // {2, 2} is past the second dimension's high bound of 1, and {1} gives one index for two
    // dimensions. Both raise EVariantBadIndexError.
    EXPECT_THROW(ScriptArrayGet(grid, outside), EVariantBadIndexError);
    EXPECT_THROW(ScriptArrayGet(grid, too_few), EVariantBadIndexError);
    // An array holding itself as an element is a copy, not a cycle.
    ScriptValue shared = grid;
    // shared keeps the grid as it was before this write, so it still reads 9 at the corner.
    ScriptArrayPut(grid, corner, grid);
    EXPECT_EQ(VarToInteger(ScriptArrayGet(shared, corner)), 9);
    EXPECT_TRUE(ScriptArrayGet(grid, corner).IsArray());
}

TEST(ScriptValueBasics, ConstantsAreInPlaceBeforeMain) {
    // These checks run inside a test, after static initialization. True's payload is -1, the Nil
    // constant is a Byte and Unassigned is Empty.
    EXPECT_EQ(CoreConst[kConstTrue].Kind(), varBoolean);
    EXPECT_EQ(CoreConst[kConstTrue].IntegerPayload(), -1);
    EXPECT_EQ(CoreConst[kConstNull].Kind(), varNull);
    EXPECT_EQ(CoreConst[kConstUnassigned].Kind(), varEmpty);
    EXPECT_EQ(CoreConst[kConstNil].Kind(), varByte);
    EXPECT_EQ(NullValue.Kind(), varNull);
}

// The host's spellings of construction and kind tests that the engine itself does not call.
TEST(ScriptValueBasics, HostSpellingsBuildAndTestTheKindTheyName) {
    // The largest 64-bit unsigned value must come back unchanged, with kind varUInt64.
    const ScriptValue top = UInt64ToScriptValue(18446744073709551615u);
    EXPECT_EQ(top.Kind(), varUInt64);
    EXPECT_EQ(top.UInt64Payload(), 18446744073709551615u);
    const ScriptValue text = StringToScriptValue(UString::FromUtf8("x"));
    const ScriptValue copy = ToVariant(text);
    EXPECT_TRUE(copy.SharesTextOnlyWith(text));
    EXPECT_TRUE(ScriptValueIsNull(NullValue));
    EXPECT_FALSE(ScriptValueIsNull(ScriptValue()));  // Empty is not Null
}

}  // namespace
}  // namespace dral
