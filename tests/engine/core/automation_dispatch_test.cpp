// Late-bound calls on automation objects: reversed argument slots, the named argument of a
// property write, arrays with another low bound, the failure text, and counts the block or the
// array cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/automation.h"
#include "engine/core/value_arrays.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/fake_automation.h"

namespace dral {
namespace {

ScriptValue Ints(std::initializer_list<std::int32_t> values) {
    std::vector<ScriptValue> items;
    for (std::int32_t v : values) items.push_back(ScriptValue::Integer(v));
    return MakeScriptArray(std::span<const ScriptValue>(items));
}

class AutomationDispatchTest : public ::testing::Test {
protected:
    // Held by a value, as scripts hold it, so that it is released with the test.
    FakeAutomationObject* object = new FakeAutomationObject;
    ScriptValue holder = ScriptValue::Interface(object);
};

TEST_F(AutomationDispatchTest, ArgumentsArriveInReverseSlots) {
    EXPECT_EQ(VarToStr(DispatchInvoke(*object, u"Add", 3, 3, Ints({1, 2, 3}))).ToUtf8(), "from automation");
    DispatchInvoke(*object, u"Items", DISPATCH_PROPERTYPUT, 2, Ints({2, 5}));
    DispatchInvoke(*object, u"Count", 3, 0, ScriptValue::Null());
    DispatchInvoke(*object, u"Count", 3, 0, ScriptValue());
    EXPECT_EQ(object->calls, (std::vector<std::string>{"Add/3/3,2,1/", "Items/4/5,2/-3", "Count/3//", "Count/3//"}));
}

TEST_F(AutomationDispatchTest, ArgumentsStartAtTheArraysLowBound) {
    ScriptValue array = MakeScriptArray({ScriptArrayBound{5, 3}});
    for (std::int32_t i = 0; i < 3; ++i) {
        const std::int32_t index[] = {5 + i};
        ScriptArrayPut(array, index, ScriptValue::Integer(10 + i));
    }
    // Only the first two: the count, not the array, says how many.
    DispatchInvoke(*object, u"M", 1, 2, array);
    EXPECT_EQ(object->calls, (std::vector<std::string>{"M/1/11,10/"}));
}

TEST_F(AutomationDispatchTest, FailureGivesStatusSourceAndDescription) {
    object->failStatus = DISP_E_EXCEPTION;
    object->failInfo = {u"Fake.Server", u"It broke"};
    EXPECT_EQ(MessageOf([&] { DispatchInvoke(*object, u"Go", 3, 0, ScriptValue::Null()); }),
              "Status code: -2147352567\r\nSource: Fake.Server\r\nDescription: It broke");
    // An unknown name reaches the object as DISPID_UNKNOWN; the failure is the object's.
    object->unknown = {"Nope"};
    object->failInfo = {};
    object->failStatus = DISP_E_MEMBERNOTFOUND;
    EXPECT_EQ(MessageOf([&] { DispatchInvoke(*object, u"Nope", 3, 0, ScriptValue::Null()); }),
              "Status code: -2147352573\r\nSource: \r\nDescription: ");
    EXPECT_EQ(object->calls.back(), "-1/3//");
}

TEST_F(AutomationDispatchTest, CountsBeyondTheBlockOrTheArrayAreRefused) {
    std::vector<ScriptValue> many(65, ScriptValue::Integer(1));
    const ScriptValue big = MakeScriptArray(std::span<const ScriptValue>(many));
    EXPECT_EQ(MessageOf([&] { DispatchInvoke(*object, u"M", 1, 65, big); }), "Too many arguments for automation call");
    EXPECT_EQ(MessageOf([&] { DispatchInvoke(*object, u"M", 1, 3, Ints({1, 2})); }),
              "Too many arguments for automation call");
    EXPECT_EQ(MessageOf([&] { DispatchInvoke(*object, u"M", 1, 1, ScriptValue::Null()); }),
              "Too many arguments for automation call");
    EXPECT_TRUE(object->calls.empty());
    DispatchInvoke(*object, u"M", 1, 64, big);
    EXPECT_EQ(object->calls.size(), 1u);
}

}  // namespace
}  // namespace dral
