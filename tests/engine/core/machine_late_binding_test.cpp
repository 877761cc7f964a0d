// Late-bound members on hand-built lists: members found by name on the object at run time,
// every late-binding error with its source position, automation objects, and classes and
// members of loaded code found by name near their recorded index.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "code_assembler.h"
#include "engine/core/automation.h"
#include "engine/core/class_registry.h"
#include "engine/core/object_handles.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/fake_automation.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

class TWidget : public rt::Object {
    DRAL_RT_CLASS(TWidget)
public:
    ScriptValue size = ScriptValue::Integer(1);
};

class TSpare : public rt::Object {
    DRAL_RT_CLASS(TSpare)
};

// Registers both test classes with the runtime exactly once per process: the static local runs its
// lambda on first call only, so each test's SetUp can call this freely without registering twice.
void RegisterWidget() {
    static const bool done = [] {
        rt::ClassBuilder<TWidget>("TWidget", "ULateBindingTest");
        rt::ClassBuilder<TSpare>("TSpare", "ULateBindingTest");
        return true;
    }();
    (void)done;
}

// Converts any script value to UTF-8 text through VarToStr, so tests can compare integers and
// strings as plain text, for example Integer 7 as "7".
std::string Text(const ScriptValue& v) { return VarToStr(v).ToUtf8(); }

// Wraps an object it does not own and hands it back from GetObject; the machine then reaches the
// host object's members through it, as the interfaced-object test expects.
class FakeInterfaced : public IdiInterfacedObject {
public:
    explicit FakeInterfaced(rt::Object* object) : object_(object) {}
    rt::Object* GetObject() override { return object_; }

private:
    rt::Object* object_;
};

class LateBindingTest : public ::testing::Test {
protected:
    // Registration must come before AddClassByRTTI, and the code needs the class list before
    // members are linked. Grow takes 3 parameters with 2 defaults, so it accepts 1 to 3 arguments.
    // Pair takes exactly 2. Hollow has no callback. ReadOnly has only a getter and WriteOnly only
    // a setter; these are the cases the error rows hit.
    void SetUp() override {
        RegisterWidget();
        widgetClass = classes.AddClassByRTTI(&rt::classOf<TWidget>(), "TWidget");
        code.SetClasses(&classes);
        code.SetExpandedDebugInfo(true);
        widgetClass->DefineProp("Size", tkVariant, sizeGet.Proc(), sizeSet.Proc());
        widgetClass->DefineProp("ReadOnly", tkInteger, sizeGet.Proc(), {});
        widgetClass->DefineProp("WriteOnly", tkInteger, {}, sizeSet.Proc());
        widgetClass->DefineMethod("Grow", 3, tkInteger, nullptr, grow.Proc(), false, 2);
        widgetClass->DefineMethod("Pair", 2, tkInteger, nullptr, grow.Proc());
        widgetClass->DefineMethod("Hollow", 0, tkNone, nullptr, {});
        // Every program starts with the global prologue and an empty Main; each test appends its
        // own routine F after these.
        a.Op(inGlobalPrepare, 0);
        a.Prepare("Main", 0);
        a.Op(inRet);
    }

    // The cast holds only while the callback runs on a TWidget, such as the fixture's widget or
    // the one lent by FakeInterfaced.
    TWidget* Self(TdiMachineCall& m) { return static_cast<TWidget*>(static_cast<rt::Object*>(m.CurrentObject())); }

    // A late-bound member access at row 3, column 5; the object and arguments are on the stack.
    TSimplifiedCode& Member(TMemberRefKind kind, std::string_view name, std::uint8_t argCount, std::int16_t isCall,
                            std::int32_t indexes = 0) {
        // An operand of -1 leaves the target open, so the member is found by name at run time.
        // Property writes pass 255 as argCount, and indexes counts index arguments pushed after
        // the object (Items[2] uses 1).
        TSimplifiedCode& call = a.Op(inCallProc, -1);
        call.vByte = argCount;
        call.vSmallInt = isCall;
        call.vInteger1 = indexes;
        call.vString = U(name);
        // Row 3, column 5 is the position every late-binding error ends with: "Source position:
        // 3,5".
        call.vDebugInfo = PackSourcePosition(3, 5);
        ScriptCode::SetLateBoundRef(&call, kind);
        return call;
    }

    // F gets the object as its only argument. Argument slots count back from -1, so inPushVar -1
    // pushes that object.
    ScriptValue Run(const ScriptValue& object) { return machine.ExecuteSubroutine(U("F"), object); }

    std::vector<std::string> seen;
    // Records the property and method names the machine reports. A plain property read has no
    // method name, so reading Size logs "get Size[]".
    Callback sizeGet{[this](TdiMachineCall& m) {
        seen.push_back("get " + m.CurrentPropertyName().ToUtf8() + "[" + m.CurrentMethodName().ToUtf8() + "]");
        m.ReturnOutputArg(Self(m)->size);
    }};
    Callback sizeSet{[this](TdiMachineCall& m) { Self(m)->size = m.GetInputArg(0); }};
    // Returns the number of arguments it received, so Grow(10) yields 1.
    Callback grow{[this](TdiMachineCall& m) {
        seen.push_back("call " + m.CurrentMethodName().ToUtf8() + "[" + m.CurrentPropertyName().ToUtf8() + "]");
        m.ReturnOutputArg(ScriptValue::Integer(m.InputArgCount()));
    }};
    TdiClasses classes{nullptr};
    TdiClass* widgetClass = nullptr;
    ScriptCode code;
    CodeAssembler a{code};
    // Members are built in declaration order; a and machine both take code by reference, so code
    // must be declared before them.
    TdiVirtualMachine machine{code};
    TWidget widget;
};

// Size := 7, then Grow(10) returns 1, then Size reads 7, so F returns 1 + 7 = 8. The names "size"
// and "GROW" differ in case from the registered ones, so lookup ignores case. Writes are not
// logged because sizeSet records nothing.
TEST_F(LateBindingTest, MembersOfAnObjectOfUnknownClassAreFoundByNameAtRunTime) {
    a.Prepare("F", 0);
    a.Int(7);                      // Size := 7
    a.Op(inPushVar, -1);
    Member(mrkPropertyWrite, "size", 255, 0);
    a.Op(inPushVar, -1);           // Grow(10)
    a.Int(10);
    Member(mrkMethodCall, "GROW", 1, 1);
    a.Op(inPushOutput, 0);
    a.Op(inPushVar, -1);           // Size
    TSimplifiedCode& read = Member(mrkPropertyRead, "Size", 0, 0);
    read.SetSave2(EncodeMemberRef(mrkPropertyRead, 0, 0));  // class 0, member 0 reads as late-bound
    a.Op(inPushOutput, 0);
    a.Op(inOperAdd);
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToInteger(Run(ObjectToVar(&widget))), 1 + 7);
    EXPECT_EQ(Text(widget.size), "7");
    EXPECT_EQ(seen, (std::vector<std::string>{"call GROW[]", "get Size[]"}));
}

// One late-binding failure: the member kind, the name looked up, the argument count and call flag,
// whether the object is null, and the message expected before the position.
struct ErrorRow {
    const char* name;
    TMemberRefKind kind;
    const char* member;
    std::uint8_t argCount;
    std::int16_t isCall;
    bool onNull;
    const char* expected;
};
void PrintTo(const ErrorRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.kind, row.member, row.argCount, row.isCall, row.onNull, row.expected);
}

class LateBindingErrors : public LateBindingTest, public ::testing::WithParamInterface<ErrorRow> {};

// The stack order matches a real access: a written value first, then the object (or null), then
// any method arguments 0..argCount-1.
TEST_P(LateBindingErrors, CarryTheMemberNameAndItsPosition) {
    const ErrorRow& row = GetParam();
    a.Prepare("F", 0);
    if (row.kind == mrkPropertyWrite) a.Int(1);
    // A null input would pass no argument, so the null object is pushed directly.
    if (row.onNull) {
        a.Const(kConstNull);
    } else {
        a.Op(inPushVar, -1);
    }
    if (row.kind == mrkMethodCall)
        for (std::uint8_t i = 0; i < row.argCount; ++i) a.Int(i);
    Member(row.kind, row.member, row.argCount, row.isCall);
    a.Op(inRet);
    a.Finish();
    // Each message must be followed by the packed position, so every row also checks that the
    // position survives the error path.
    EXPECT_EQ(ErrorOf([&] { Run(ObjectToVar(&widget)); }), std::string(row.expected) + ".\r\nSource position: 3,5");
}

INSTANTIATE_TEST_SUITE_P(
    All, LateBindingErrors,
    ::testing::Values(
        ErrorRow{"UnknownRead", mrkPropertyRead, "Nope", 0, 0, false, "Unknown property or method: 'Nope'"},
        ErrorRow{"WriteOnlyRead", mrkPropertyRead, "WriteOnly", 0, 0, false, "Property 'WriteOnly' cannot be readed"},
        ErrorRow{"PropertyCalled", mrkPropertyRead, "Size", 0, 1, false, "Property 'Size' cannot be called as a method"},
        ErrorRow{"ReadOnlyWrite", mrkPropertyWrite, "ReadOnly", 255, 0, false, "Property 'ReadOnly' cannot be written"},
        ErrorRow{"MethodWrite", mrkPropertyWrite, "Grow", 255, 0, false, "Assign to method 'Grow' is not allowed"},
        ErrorRow{"UnknownWrite", mrkPropertyWrite, "Nope", 255, 0, false, "Unknown property: 'Nope'"},
        ErrorRow{"TooFewWithDefaults", mrkMethodCall, "Grow", 0, 1, false,
                 "Not enough actual parameters for method 'Grow'. Expected 1 to 3 parameters"},
        ErrorRow{"TooFew", mrkMethodCall, "Pair", 1, 1, false,
                 "Not enough actual parameters for method 'Pair'. Expected 2 parameters"},
        ErrorRow{"TooMany", mrkMethodCall, "Grow", 4, 1, false, "Too many parameters for method 'Grow'. Expected 3 parameters"},
        ErrorRow{"NoCallback", mrkMethodCall, "Hollow", 0, 1, false, "Method 'Hollow' was not defined"},
        ErrorRow{"UnknownMethod", mrkMethodCall, "Nope", 0, 1, false, "Unknown method: 'Nope'"},
        ErrorRow{"ReadOnNull", mrkPropertyRead, "Size", 0, 0, true, "Object or Record required to access property: 'Size'"},
        ErrorRow{"WriteOnNull", mrkPropertyWrite, "Size", 255, 0, true, "Object or Record required to access property: 'Size'"},
        ErrorRow{"CallOnNull", mrkMethodCall, "Grow", 1, 1, true, "Object or Record required to access method: 'Grow'"}),
    RowName());

// Indexed reads pass their index, and writes pass the value followed by the index: Items[2] := 9
// is recorded as "9,2", and Add(4, 5) as "5,4". F returns the result of the last call, Add.
TEST_F(LateBindingTest, AutomationObjectsGetTheCallByNameWithTheArgumentsReversed) {
    auto* dispatch = new FakeAutomationObject;
    const ScriptValue holder = ScriptValue::Interface(dispatch);
    a.Prepare("F", 0);
    a.Op(inPushVar, -1);           // Items[2]
    a.Int(2);
    Member(mrkPropertyRead, "Items", 0, 0, 1);
    a.Op(inPushOutput, 0);
    // Discards the Items[2] value so that only Add's result remains to be returned.
    a.Op(inDrop, 1);
    a.Int(9);                      // Items[2] := 9
    a.Op(inPushVar, -1);
    a.Int(2);
    Member(mrkPropertyWrite, "Items", 255, 0, 1);
    a.Op(inPushVar, -1);           // Count
    Member(mrkPropertyRead, "Count", 0, 0);
    a.Op(inPushVar, -1);           // Add(4, 5)
    a.Int(4);
    a.Int(5);
    Member(mrkMethodCall, "Add", 2, 1);
    a.Op(inPushOutput, 0);
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(Text(Run(holder)), "from automation");
    EXPECT_EQ(dispatch->calls,
              (std::vector<std::string>{"Items/3/2/", "Items/4/9,2/-3", "Count/3//", "Add/3/5,4/"}));
}

// Passed as an unknown interface; the machine obtains widget through GetObject and reads its Size,
// still the initial 1.
TEST_F(LateBindingTest, AnInterfacedObjectLendsItsHostObject) {
    const ScriptValue holder = ScriptValue::Interface(new FakeInterfaced(&widget), varUnknown);
    a.Prepare("F", 0);
    a.Op(inPushVar, -1);
    Member(mrkPropertyRead, "Size", 0, 0);
    a.Op(inPushOutput, 0);
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(Text(Run(holder)), "1");
}

// Adding TSpare after TWidget changes nothing about the code's indexes; the code itself records
// both indexes one higher than the real ones. The class name is also written in lower case. With
// fast solving turned off, the run must still resolve Size by name, and afterwards fast solving is
// on again.
TEST_F(LateBindingTest, LoadedCodeFindsClassesAndMembersByNameNearTheirIndex) {
    // The code recorded the class and the member one place further than they are now.
    classes.AddClassByRTTI(&rt::classOf<TSpare>(), "TSpare");
    TdiProperty* size = widgetClass->Properties().PropertyByName("Size");
    a.Prepare("F", 0);
    a.Op(inPushClass, widgetClass->Index() + 1).vString = U("twidget");
    a.Op(inDrop, 1);
    a.Op(inPushVar, -1);
    TSimplifiedCode& read = a.Op(inCallProc, -1);
    read.vString = U("Size");
    ScriptCode::SetMemberRef(&read, mrkPropertyRead, size->Index() + 1, widgetClass->Index() + 1, U("TWidget"));
    a.Op(inPushOutput, 0);
    a.Op(inRet);
    a.Finish();
    machine.SetFastSolving(false);
    EXPECT_EQ(Text(Run(ObjectToVar(&widget))), "1");
    EXPECT_TRUE(machine.FastSolving());
}

// No class called TGone is registered, so linking fails when F runs and the machine reports that
// the class is not registered.
TEST_F(LateBindingTest, LoadedCodeNamingAnUnregisteredClassFailsToLink) {
    a.Prepare("F", 0);
    a.Op(inPushClass, 0).vString = U("TGone");
    a.Op(inRet);
    a.Finish();
    machine.SetFastSolving(false);
    EXPECT_EQ(ErrorOf([&] { Run(ScriptValue::Null()); }),
              "Error in loaded compiled code: Class \"TGone\" not registered");
}

}  // namespace
}  // namespace dral
