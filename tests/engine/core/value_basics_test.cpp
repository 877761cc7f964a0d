// Copying, moving, copy-on-write and references of script values.
#include <gtest/gtest.h>

#include "engine/core/value.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"

namespace dral {
namespace {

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

TEST(ScriptValueBasics, ReferenceToReferenceRefersToFinalCell) {
    ScriptValue cell = IntToScriptValue(1);
    ScriptValue first = CreateReferenceValue(&cell);
    ScriptValue second = CreateReferenceValue(&first);
    EXPECT_EQ(second.ReferenceTarget(), &cell);
    SetRefValue(second, IntToScriptValue(7));
    EXPECT_EQ(VarToInteger(cell), 7);
    EXPECT_EQ(VarToInteger(DerefValue(second)), 7);
    EXPECT_EQ(VarToInteger(DerefValue(cell)), 7);
}

TEST(ScriptValueBasics, ConstantsAreInPlaceBeforeMain) {
    EXPECT_EQ(CoreConst[kConstTrue].Kind(), varBoolean);
    EXPECT_EQ(CoreConst[kConstTrue].IntegerPayload(), -1);
    EXPECT_EQ(CoreConst[kConstNull].Kind(), varNull);
    EXPECT_EQ(CoreConst[kConstUnassigned].Kind(), varEmpty);
    EXPECT_EQ(CoreConst[kConstNil].Kind(), varByte);
    EXPECT_EQ(NullValue.Kind(), varNull);
}

}  // namespace
}  // namespace dral
