// Members bound to host values, called the way compiled code calls them: a constant, a host
// object and a host Integer variable read and written through their stored callbacks.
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

}  // namespace
}  // namespace dral
