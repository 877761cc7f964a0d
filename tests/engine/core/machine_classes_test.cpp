// The instructions that meet the class registry: class references and tests (inPushClass,
// inOperIs, inCastClass), class-member and bound host calls, and element stores into an object's
// default indexed property.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "code_assembler.h"
#include "engine/core/class_registry.h"
#include "engine/core/default_instances.h"
#include "engine/core/engine_errors.h"
#include "engine/core/object_handles.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

class TShape : public rt::Object {
    DRAL_RT_CLASS(TShape)
};
class TCircle : public TShape {
    DRAL_RT_CLASS(TCircle)
};
class TOther : public rt::Object {
    DRAL_RT_CLASS(TOther)
};

// The static local runs its lambda once per process, so calling this from every SetUp registers
// the three host classes a single time. The second template argument makes TShape the parent of
// TCircle, while TOther has no tie to either.
void RegisterHostClasses() {
    static const bool done = [] {
        rt::ClassBuilder<TShape>("TShape", "UMachineTest");
        rt::ClassBuilder<TCircle, TShape>("TCircle", "UMachineTest");
        rt::ClassBuilder<TOther>("TOther", "UMachineTest");
        return true;
    }();
    (void)done;
}

// Only TShape and TCircle are added to the registry, in that order, so TShape gets index 0, as a
// later test asserts. TOther stays unregistered and serves as the unrelated class.
class ClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterHostClasses();
        shape = classes.AddClassByRTTI(&rt::classOf<TShape>(), "TShape");
        circle = classes.AddClassByRTTI(&rt::classOf<TCircle>(), "TCircle");
        code.SetClasses(&classes);
        code.SetExpandedDebugInfo(true);
        // Every test starts from a list holding a global prepare with no globals and an empty
        // Main. Its own routines follow these.
        a.Op(inGlobalPrepare, 0);
        a.Prepare("Main", 0);
        a.Op(inRet);
    }

    // A single argument is passed as the input itself. Routines that read two arguments get them
    // as one array built with MakeScriptArray.
    ScriptValue Run(const char* name, const ScriptValue& input = ScriptValue::Null()) {
        return machine.ExecuteSubroutine(U(name), input);
    }

    // The declaration order matters: the assembler and the machine both take the code by
    // reference, so code must be built before them.
    TdiClasses classes{nullptr};
    TdiClass* shape = nullptr;
    TdiClass* circle = nullptr;
    ScriptCode code;
    CodeAssembler a{code};
    TdiVirtualMachine machine{code};
};

// The Bound routine names its class by index. ByName passes -1 and a lower-case name, so it only
// works if the lookup ignores case. Either way the pushed value is the registry entry itself, and
// TranslateClass maps it back to the runtime class.
TEST_F(ClassesTest, PushClassPushesTheEntryHandleBoundOrFoundByName) {
    a.Prepare("Bound", 0);
    a.Op(inPushClass, circle->Index()).vString = U("TCircle");
    a.Op(inRet);
    a.Prepare("ByName", 0);
    a.Op(inPushClass, -1).vString = U("tshape");
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToObject(Run("Bound")), static_cast<void*>(static_cast<rt::Object*>(circle)));
    EXPECT_EQ(VarToObject(Run("ByName")), static_cast<void*>(static_cast<rt::Object*>(shape)));
    EXPECT_EQ(machine.TranslateClass(Run("ByName")), &rt::classOf<TShape>());
}

TEST_F(ClassesTest, OperIsTestsTheObjectsClassAndItsAncestors) {
    TCircle c;
    TOther other;
    struct Case {
        const char* name;
        ScriptValue object;
        const char* className;
        bool expected;
    } cases[] = {
        {"CircleIsShape", ObjectToVar(static_cast<rt::Object*>(&c)), "TShape", true},
        {"CircleIsCircle", ObjectToVar(static_cast<rt::Object*>(&c)), "TCircle", true},
        {"OtherIsNotShape", ObjectToVar(static_cast<rt::Object*>(&other)), "TShape", false},
        {"NilIsNothing", ScriptValue::Int64(0), "TShape", false},
    };
    // The negative operands read the arguments from the end. The object (-2) is pushed first and
    // the class entry (-1) above it, and then inOperIs leaves a Boolean.
    a.Prepare("Is", 0);
    a.Op(inPushVar, -2);
    a.Op(inPushVar, -1);
    a.Op(inOperIs);
    a.Op(inRet);
    a.Finish();
    for (const Case& row : cases) {
        TdiClass* entry = classes.ClassByName(row.className);
        // The class operand is the registry entry passed as an object handle, the same kind of
        // value that inPushClass pushes.
        std::vector<ScriptValue> args{row.object, ObjectToVar(static_cast<rt::Object*>(entry))};
        ScriptValue result = Run("Is", MakeScriptArray(std::span<const ScriptValue>(args)));
        EXPECT_EQ(result.Kind(), varBoolean) << row.name;
        EXPECT_EQ(result.BooleanPayload(), row.expected) << row.name;
    }
    // A nil object gives False without reading the class operand, which may be anything.
    std::vector<ScriptValue> args{ScriptValue::Int64(0), StringToScriptValue(U("not a class"))};
    EXPECT_FALSE(Run("Is", MakeScriptArray(std::span<const ScriptValue>(args))).BooleanPayload());
}

TEST_F(ClassesTest, CastClassChecksTheObjectAndKeepsIt) {
    TCircle c;
    TOther other;
    a.Prepare("ToShape", 0);
    a.Op(inPushVar, -1);
    // Bound by index, so the cast resolves TShape without a name lookup. It has no debug info, so
    // its error texts report position 0,0.
    a.Op(inCastClass, shape->Index()).vString = U("TShape");
    a.Op(inRet);
    a.Prepare("ToUnknown", 0);
    a.Op(inPushVar, -1);
    // Operand -1 forces the name TNoSuch to be looked up, and that fails. The packed position 6,2
    // is what appears at the end of the error text.
    TSimplifiedCode& unknown = a.Op(inCastClass, -1);
    unknown.vString = U("TNoSuch");
    unknown.vDebugInfo = PackSourcePosition(6, 2);
    a.Op(inRet);
    a.Finish();
    // A successful cast returns the very object that was pushed, not a copy or a wrapper.
    ScriptValue kept = Run("ToShape", ObjectToVar(static_cast<rt::Object*>(&c)));
    EXPECT_EQ(VarToObject(kept), static_cast<void*>(static_cast<rt::Object*>(&c)));
    EXPECT_EQ(ErrorOf([&] { Run("ToUnknown", ObjectToVar(static_cast<rt::Object*>(&c))); }),
              "Invalid type cast. Class 'TNoSuch' is not valid.\r\nSource position: 6,2");
    EXPECT_EQ(ErrorOf([&] { Run("ToShape", ScriptValue::Int64(0)); }),
              "Invalid object to type cast (nil).\r\nSource position: 0,0");
    EXPECT_EQ(ErrorOf([&] { Run("ToShape", ObjectToVar(static_cast<rt::Object*>(&other))); }),
              "Object is not of expected class 'TShape'.\r\nSource position: 0,0");
}

TEST_F(ClassesTest, LinkingBindsMembersByIndexAndFixedDefaultInstances) {
    std::vector<std::string> calls;
    // The handler records whether it got an object and which class is current. It returns its
    // input count, so F's result of 1 shows that the single pushed 3 arrived.
    Callback area{[&](TdiMachineCall& m) {
        calls.push_back("Area of " + std::string(m.CurrentObject() ? "object" : "nil") + " in " +
                        (m.CurrentClass() ? m.CurrentClass()->Name() : "none"));
        m.ReturnOutputArg(ScriptValue::Integer(m.InputArgCount()));
    }};
    Callback create{[&](TdiMachineCall& m) {
        calls.push_back("Create in " + (m.CurrentClass() ? m.CurrentClass()->Name() : std::string("none")));
    }};
    // Member 0 of class 0 would encode as a late-bound reference; start at member 1.
    shape->DefineMethod("Unused", 0, tkNone, nullptr, {});
    TdiMethod* areaMethod = shape->DefineMethod("Area", 1, tkInteger, nullptr, area.Proc());
    // Create is called through inCallClassProc, so it runs with a class but no instance.
    TdiMethod* createMethod = shape->DefineMethod("Create", 0, tkNone, nullptr, create.Proc(), true);
    TCircle instance;
    // The instance is registered as TCircle. The expected call log therefore shows TCircle as the
    // current class of Area, even though Area is defined on TShape.
    TdiObjects instances(&classes);
    instances.Add(&instance, "Circle1", "TCircle");
    code.SetDefaultInstances(&instances, nullptr);

    a.Prepare("F", 1);
    a.Int(3);
    TSimplifiedCode& call = a.Op(inCallProc, 0);  // the scripter's default instance 0
    call.vByte = 1;
    call.vSmallInt = 1;
    call.vString = U("Area");
    // The reference carries the method and class indices, so linking binds Area directly instead
    // of searching by name.
    ScriptCode::SetMemberRef(&call, mrkMethodCall, areaMethod->Index(), shape->Index(), U("TShape"));
    // The call's output is read back and stored in F's one local, which the routine returns at the
    // end.
    a.Op(inPushOutput, 0);
    a.Op(inStoreVar, 0);
    TSimplifiedCode& classCall = a.Op(inCallClassProc, shape->Index());
    classCall.vSmallInt = 1;
    classCall.vString = U("Create");
    ScriptCode::SetMemberRef(&classCall, mrkMethodCall, createMethod->Index(), shape->Index(), U("TShape"));
    a.Op(inPushVar, 0);
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToInteger(Run("F")), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Area of object in TCircle", "Create in TShape"}));
}

TEST_F(ClassesTest, MemberZeroOfClassZeroLinksToItsHandlerUnlessLateBound) {
    // Bound, TShape's first property is read as TShape defines it; late-bound, the same name is
    // found on the object's own class, which defines it again.
    std::vector<std::string> reads;
    Callback shapeArea{[&](TdiMachineCall&) { reads.push_back("TShape"); }};
    Callback circleArea{[&](TdiMachineCall&) { reads.push_back("TCircle"); }};
    // Both asserts pin the reference to class 0, member 0, the encoding this test is about.
    // Without them the test could pass for some other pair of indices.
    ASSERT_EQ(shape->Index(), 0);
    TdiProperty* area = shape->DefineProp("Area", tkVariant, shapeArea.Proc(), {});
    ASSERT_EQ(area->Index(), 0);
    circle->DefineProp("Area", tkVariant, circleArea.Proc(), {});
    TCircle instance;
    TdiObjects instances(&classes);
    instances.Add(&instance, "Circle1", "TCircle");
    code.SetDefaultInstances(&instances, nullptr);
    a.Prepare("F", 0);
    // Two reads of Area are emitted, the bound one first. The expected order TShape, TCircle
    // matches that order.
    for (bool bound : {true, false}) {
        TSimplifiedCode& read = a.Op(inCallProc, 0);
        read.vString = U("Area");
        if (bound) {
            ScriptCode::SetMemberRef(&read, mrkPropertyRead, 0, 0, U("TShape"));
        } else {
            ScriptCode::SetLateBoundRef(&read, mrkPropertyRead);
        }
    }
    a.Op(inRet);
    a.Finish();
    Run("F");
    EXPECT_EQ(reads, (std::vector<std::string>{"TShape", "TCircle"}));
}

TEST_F(ClassesTest, ElementStoreIntoAnObjectCallsItsDefaultPropertySetter) {
    std::string seen;
    Callback setter{[&](TdiMachineCall& m) {
        seen = m.CurrentPropertyName().ToUtf8() + "[" + m.GetArrayIndexAsString(0).ToUtf8() + "," +
               m.GetArrayIndexAsString(1).ToUtf8() + "] := " + m.GetInputArgAsString(0).ToUtf8() +
               (m.CurrentObject() ? " on object" : " on nil");
    }};
    // Items has a setter only and two index dimensions, set by the last argument. Making it the
    // default property lets an element store on the object itself reach it.
    TdiProperty* items = circle->DefineProp("Items", tkVariant, {}, setter.Proc(), nullptr, false, 2);
    circle->SetDefaultProperty(items);
    TCircle withDefault;
    TShape withoutDefault;
    a.Prepare("Store", 0);
    // The value is pushed first, then the indexes 1 and 2. vByte tells inStoreIdxVar that two
    // indexes sit above the value.
    a.Str("v");
    a.Int(1);
    a.Int(2);
    a.Op(inStoreIdxVar, -1).vByte = 2;
    a.Op(inRet);
    a.Finish();
    Run("Store", ObjectToVar(static_cast<rt::Object*>(&withDefault)));
    EXPECT_EQ(seen, "Items[1,2] := v on object");
    // Once the store is done, the machine no longer reports a current property name.
    EXPECT_TRUE(machine.CurrentPropertyName().IsEmpty());
    // TShape has no default property, so the same store into it fails as an element store into a
    // non-array.
    EXPECT_NE(ErrorOf([&] { Run("Store", ObjectToVar(static_cast<rt::Object*>(&withoutDefault))); })
                  .find("Variable is not an array"),
              std::string::npos);
}

TEST_F(ClassesTest, AFreedFixedObjectReadsAsNil) {
    // Starting from a non-null value means a null result can only come from the handler having
    // run.
    void* seen = reinterpret_cast<void*>(1);
    Callback member{[&](TdiMachineCall& m) { seen = m.CurrentObject(); }};
    shape->DefineMethod("Unused", 0, tkNone, nullptr, {});
    TdiMethod* method = shape->DefineMethod("Touch", 0, tkNone, nullptr, member.Proc());
    auto instance = std::make_unique<TCircle>();
    TdiObjects instances(&classes);
    instances.Add(instance.get(), "Circle1", "TCircle");
    code.SetDefaultInstances(&instances, nullptr);
    a.Prepare("F", 0);
    TSimplifiedCode& call = a.Op(inCallProc, 0);
    call.vSmallInt = 1;
    ScriptCode::SetMemberRef(&call, mrkMethodCall, method->Index(), shape->Index(), U("TShape"));
    a.Op(inRet);
    a.Finish();
    // The code is linked while the instance still lives, so the test covers an object that is
    // freed after linking.
    machine.SolveAbsoluteAddressing();
    instance.reset();
    // The call still runs, but the handler receives nil rather than the freed pointer.
    Run("F");
    EXPECT_EQ(seen, nullptr);
}

}  // namespace
}  // namespace dral
