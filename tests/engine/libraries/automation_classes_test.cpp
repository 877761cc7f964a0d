// The host's table of automation classes and running objects behind CreateOleObject and
// GetActiveOleObject: lookup without regard to ASCII case, replacement, removal, and the errors
// for names nobody registered.
#include "engine/libraries/automation_classes.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/error_texts.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

UString U(std::string_view text) { return UString::FromUtf8(text); }

// An automation object that answers every call with the tag it was made with.
class TaggedDispatch : public IAutomationDispatch {
public:
    explicit TaggedDispatch(int tag) : tag_(tag) {}
    std::int32_t GetIDsOfNames(const UString&, std::int32_t, std::int32_t& dispId) override {
        dispId = 0;
        return S_OK;
    }
    std::int32_t Invoke(std::int32_t, std::int32_t, std::uint16_t, const TDispParams&, ScriptValue& result,
                        TExcepInfo&) override {
        result = ScriptValue::Integer(tag_);
        return S_OK;
    }

private:
    int tag_;
};

IAutomationDispatch* MakeFirst() { return new TaggedDispatch(1); }
IAutomationDispatch* MakeSecond() { return new TaggedDispatch(2); }

int TagOf(const ScriptValue& value) {
    EXPECT_EQ(value.Kind(), varDispatch);
    auto* dispatch = dynamic_cast<IAutomationDispatch*>(value.InterfacePayload());
    if (!dispatch) return -1;
    return DispatchInvoke(*dispatch, U("Tag"), 3, 0, ScriptValue::Null()).IntegerPayload();
}

TEST(AutomationClasses, ARegisteredClassIsMadeByAnyCaseOfItsNameUntilRemoved) {
    RegisterAutomationClass(U("Test.Factory"), &MakeFirst);
    EXPECT_EQ(TagOf(CreateAutomationObject(U("TEST.factory"))), 1);
    RegisterAutomationClass(U("test.FACTORY"), &MakeSecond);  // the same name: replaced
    EXPECT_EQ(TagOf(CreateAutomationObject(U("Test.Factory"))), 2);
    RegisterAutomationClass(U("Test.Factory"), nullptr);
    EXPECT_EQ(MessageOf([] { CreateAutomationObject(U("Test.Factory")); }), error_text::InvalidClassString);
}

TEST(AutomationClasses, TheRunningObjectIsHandedOutUntilRemoved) {
    EXPECT_EQ(MessageOf([] { ActiveAutomationObject(U("Test.Running")); }), error_text::OperationUnavailable);
    RegisterActiveAutomationObject(U("Test.Running"), new TaggedDispatch(7));
    const ScriptValue first = ActiveAutomationObject(U("test.running"));
    EXPECT_EQ(TagOf(first), 7);
    // The same object each time, not a new one.
    EXPECT_EQ(ActiveAutomationObject(U("TEST.RUNNING")).InterfacePayload(), first.InterfacePayload());
    RegisterActiveAutomationObject(U("Test.Running"), nullptr);
    EXPECT_EQ(MessageOf([] { ActiveAutomationObject(U("Test.Running")); }), error_text::OperationUnavailable);
    // A value taken before the removal keeps its object alive.
    EXPECT_EQ(TagOf(first), 7);
}

}  // namespace
}  // namespace dral
