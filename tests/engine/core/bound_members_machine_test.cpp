// Members bound to host values, called the way compiled code calls them: a constant, a host
// object and a host Integer variable read and written through their stored callbacks.
#include <vector>

#include <gtest/gtest.h>

#include "code_assembler.h"
#include "engine/core/class_registry.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

class BoundMembersTest : public ::testing::Test {
protected:
    // Routine `name` reads the property and returns what its getter answered.
    void EmitRead(std::string_view name, const TdiProperty& property) {
        a.Prepare(name, 1);
        a.Const(kConstNull);
        a.Host(MachineProcOf(property.Getter()), 0, 0, property.Name());
        a.Op(inPushOutput, 0);
        a.Op(inStoreVar, 0);
        a.Op(inPushVar, 0);
        a.Op(inRet);
    }

    TdiClasses classes{nullptr};
    TdiClass* cls = classes.Add();
    ScriptCode code;
    CodeAssembler a{code};
    TdiVirtualMachine machine{code};
};

TEST_F(BoundMembersTest, ConstantsObjectsAndVariablesAnswerThroughTheMachine) {
    std::int32_t counter = 7;
    auto host = std::make_unique<rt::Object>();
    cls->AddConstant("Limit", StringToScriptValue(u"ten"));
    cls->AddObject("Host", host.get());
    cls->AddVariable("Counter", counter);
    TdiProperty& limit = *cls->PropertyByName("Limit");
    TdiProperty& object = *cls->PropertyByName("Host");
    TdiProperty& variable = *cls->PropertyByName("Counter");

    EmitRead("ReadLimit", limit);
    EmitRead("ReadHost", object);
    EmitRead("ReadCounter", variable);
    a.Prepare("WriteCounter", 0);
    a.Dbl(41.5);
    a.Const(kConstNull);
    a.Host(MachineProcOf(variable.Setter()), 255, 0, "Counter");
    a.Op(inRet);
    a.Finish();

    EXPECT_EQ(machine.ExecuteSubroutine(U("ReadLimit")).TextView(), u"ten");
    EXPECT_EQ(VarToObject(machine.ExecuteSubroutine(U("ReadHost"))), host.get());
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("ReadCounter"))), 7);
    counter = 9;
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("ReadCounter"))), 9);
    machine.ExecuteSubroutine(U("WriteCounter"));
    EXPECT_EQ(counter, 42) << "41.5 stored as its 32-bit integer conversion (ties to even)";

    host.reset();
    EXPECT_EQ(VarToObject(machine.ExecuteSubroutine(U("ReadHost"))), nullptr)
        << "a freed host object reads as nil";
}

// A constant read as compiled code reads True: on a fixed default instance (this unit has none,
// so instance 0 links as the nil instance, which the getter does not need), without indexes or
// arguments. It answers the value in force at each run; with per-step work each of its two
// instructions is a step of its own, the value reaching the stack with the second; a pending
// with-object is still taken by the read.
TEST_F(BoundMembersTest, ConstantReadOnADefaultInstance) {
    cls->AddConstant("Limit", IntToScriptValue(3));
    TdiProperty& limit = *cls->PropertyByName("Limit");
    auto emitRead = [&] {
        a.Host(MachineProcOf(limit.Getter()), 0, 0, "Limit").vInteger = 0;
        a.Op(inPushOutput, 0);
    };
    a.Prepare("Read", 1);
    emitRead();
    a.Op(inStoreVar, 0);
    a.Op(inPushVar, 0);
    a.Op(inRet);
    a.Prepare("ReadWith", 1);
    a.Op(inWithObject, 0);  // the routine's nil result variable
    emitRead();
    a.Op(inRet);
    a.Finish();

    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("Read"))), 3);
    cls->AddConstant("Limit", StringToScriptValue(u"ten"));
    EXPECT_EQ(machine.ExecuteSubroutine(U("Read")).TextView(), u"ten") << "the host's new value";

    struct Seen {
        std::vector<TInstruction> codes;
        std::vector<std::int32_t> tops;
    } seen;
    machine.OnExecHook = {[](void* target, TdiMachineCall& call) {
                              const TdiVirtualMachine& m = call.Machine();
                              static_cast<Seen*>(target)->codes.push_back(m.CurrentInstruction()->OpCode);
                              static_cast<Seen*>(target)->tops.push_back(m.StackTop());
                          },
                          &seen};
    machine.SetCallExecHookEvent(true);
    EXPECT_EQ(machine.ExecuteSubroutine(U("Read")).TextView(), u"ten");
    EXPECT_EQ(seen.codes,
              (std::vector<TInstruction>{inPrepare, inCallProc, inPushOutput, inStoreVar, inPushVar, inRet}));
    EXPECT_EQ(seen.tops, (std::vector<std::int32_t>{1, 1, 2, 1, 2, 2}));
    machine.SetCallExecHookEvent(false);

    EXPECT_THROW(machine.ExecuteSubroutine(U("ReadWith")), Exception) << "the with-object is nil";
}

}  // namespace
}  // namespace dral
