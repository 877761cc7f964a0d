// What a host registers for Pascal scripts beyond classes and routines: components, the
// components a component owns, forms and data modules with a property per named component; and
// a unit's own named objects and properties, held by the unit's internal instance.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "platform/components.h"
#include "platform/data_module.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

UString U(std::string_view text) { return UString::FromUtf8(text); }

// A form: a component that owns the controls it shows.
class TProbeForm : public TComponent {
    DRAL_RT_CLASS(TProbeForm)
};

void RegisterTypes() {
    static const bool done = [] {
        RegisterComponentTypes();
        RegisterDataModuleTypes();
        rt::ClassBuilder<TProbeForm, TComponent>("TProbeForm", "HostRegistrationTest");
        return true;
    }();
    (void)done;
}

// A component named `name` owned by `owner`.
TComponent& Owned(TComponent& owner, const char* name) {
    auto made = std::make_unique<TComponent>();
    made->SetName(U(name));
    TComponent& component = *made;
    owner.InsertComponent(std::move(made));
    return component;
}

class HostRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        form.SetName(U("Form1"));
        Owned(form, "OkButton");
        Owned(form, "");
        Owned(form, "NameEdit");
        module.SetName(U("Data1"));
        Owned(module, "Table1");
        panel.SetName(U("Panel1"));
        Owned(panel, "Label1");
        Owned(panel, "");
        Owned(panel, "Label2");
    }
    std::string Run(TdiScript& unit, std::string_view text) {
        SetSourceText(unit, text);
        unit.Compile();
        return VarToStr(unit.VirtualMachine()->Execute()).ToUtf8();
    }
    std::string Run(std::string_view text) { return Run(*scripter->CurrentScript(), text); }
    std::string CompileMessage(TdiScript& unit, std::string_view text) {
        SetSourceText(unit, text);
        return MessageOf<EdiCompileError>([&] { unit.Compile(); });
    }
    int InternalMembers() const {
        return scripter->InternalClass()->Properties().Count() + scripter->InternalClass()->Methods().Count();
    }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TProbeForm form;
    TDataModule module;
    TComponent panel;
};

TEST_F(HostRegistrationTest, ComponentsFormsAndDataModulesAreGlobal) {
    scripter->AddComponent(panel);
    scripter->AddComponents(panel);
    scripter->AddForm(form, "TProbeForm");
    scripter->AddDataModule(module, "TDataModule");
    EXPECT_EQ(Run("begin Result := Panel1.Name + ' ' + Label1.Name + ' ' + Label2.Name; end."), "Panel1 Label1 Label2");
    // The form's class has a read-only property per named component of the form.
    EXPECT_EQ(Run("begin Result := Form1.OkButton.Name + ' ' + Form1.NameEdit.Name + ' ' + Data1.Table1.Name; end."),
              "OkButton NameEdit Table1");
    EXPECT_EQ(Run("var f: TProbeForm;\nbegin f := Form1; Result := f.NameEdit.Name; end."), "NameEdit");
    TdiClass* formClass = scripter->ClassByName("TProbeForm");
    ASSERT_NE(formClass, nullptr);
    EXPECT_NE(formClass->PropertyByName("OkButton"), nullptr);
    EXPECT_EQ(formClass->PropertyByName("OkButton")->Setter().code, nullptr);
    // The owned components of a form are not global; an unnamed component of AddComponents is
    // registered under the empty name.
    EXPECT_EQ(scripter->InternalClass()->PropertyByName("OkButton"), nullptr);
    EXPECT_NE(scripter->InternalClass()->PropertyByName(""), nullptr);
    EXPECT_EQ(CompileMessage(*scripter->CurrentScript(), "begin Result := OkButton.Name; end."),
              "Unknown identifier or variable is not declared: 'OkButton'.\r\nSource position: 1,26");
}

struct UnnamedRow {
    const char* name;
    bool dataModule;
    const char* expected;
};
void PrintTo(const UnnamedRow& row, std::ostream* os) { PrintRow(os, row.name, row.dataModule, row.expected); }

class HostRegistrationUnnamed : public HostRegistrationTest, public ::testing::WithParamInterface<UnnamedRow> {};

// Nothing is registered: neither the object nor its class.
TEST_P(HostRegistrationUnnamed, IsADefinitionErrorThatRegistersNothing) {
    const int members = InternalMembers();
    const int classes = scripter->Classes()->Count();
    std::string message;
    if (GetParam().dataModule) {
        module.SetName(UString());
        message = MessageOf<EdiDefinitionError>([&] { scripter->AddDataModule(module, "TUnnamedModule"); });
    } else {
        form.SetName(UString());
        message = MessageOf<EdiDefinitionError>([&] { scripter->AddForm(form, "TUnnamedForm"); });
    }
    EXPECT_EQ(message, GetParam().expected);
    EXPECT_EQ(InternalMembers(), members);
    EXPECT_EQ(scripter->Classes()->Count(), classes);
}

INSTANTIATE_TEST_SUITE_P(All, HostRegistrationUnnamed,
                         ::testing::Values(UnnamedRow{"Form", false, "Definition ERROR\r\nCannot add form without a name"},
                                           UnnamedRow{"DataModule", true,
                                                      "Definition ERROR\r\nCannot add data module without a name"}),
                         RowName());

// A unit's named objects and properties belong to its internal class, item 0 of its default
// instances: its own code sees them unqualified, no other unit does, and the class goes with
// the unit.
TEST_F(HostRegistrationTest, UnitObjectsAndPropertiesStayWithTheUnit) {
    TdiScript& unit = *scripter->CurrentScript();
    ASSERT_NE(unit.IntInstance(), nullptr);
    EXPECT_EQ(unit.DefInstances().GetItem(0), unit.IntInstance());
    const std::string name = "TdiInternalObject" + std::to_string(unit.IntInstance()->Instance()->handle());
    EXPECT_EQ(unit.IntInstance()->Name(), name);
    // The class is registered with the first member.
    EXPECT_EQ(unit.InternalClass(), nullptr);
    EXPECT_EQ(scripter->ClassByName(name), nullptr);

    Callback answer{[](TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(40)); }};
    unit.AddObject("Mine", &panel);
    ASSERT_NE(unit.InternalClass(), nullptr);
    EXPECT_EQ(unit.InternalClass()->Name(), name);
    EXPECT_EQ(scripter->ClassByName(name), unit.InternalClass());
    EXPECT_NE(unit.InternalClass(), scripter->InternalClass());
    ASSERT_NE(unit.DefineProp("Answer", tkInteger, answer.Proc(), {}), nullptr);
    EXPECT_EQ(Run("begin Result := Mine.Name; end."), "Panel1");
    EXPECT_EQ(Run("begin Result := Answer + 2; end."), "42");
    EXPECT_EQ(scripter->InternalClass()->PropertyByName("Mine"), nullptr);

    TdiScript* other = scripter->AddScript(slPascal);
    EXPECT_EQ(CompileMessage(*other, "begin Result := Answer; end."),
              "Unknown identifier or variable is not declared: 'Answer'.\r\nSource position: 1,24");
    other->AddObject("Theirs", &form);
    EXPECT_EQ(Run(*other, "begin Result := Theirs.Name; end."), "Form1");
    const std::string otherName = other->InternalClass()->Name();
    EXPECT_NE(otherName, name);
    EXPECT_EQ(CompileMessage(unit, "begin Result := Theirs.Name; end."),
              "Unknown identifier or variable is not declared: 'Theirs'.\r\nSource position: 1,24");

    unit.RemoveObject("Mine");
    EXPECT_EQ(CompileMessage(unit, "begin Result := Mine.Name; end."),
              "Unknown identifier or variable is not declared: 'Mine'.\r\nSource position: 1,22");

    const int classes = scripter->Classes()->Count();
    scripter->Scripts().Delete(scripter->Scripts().IndexOf(other));
    EXPECT_EQ(scripter->Classes()->Count(), classes - 1);
    EXPECT_EQ(scripter->ClassByName(otherName), nullptr);
}

}  // namespace
}  // namespace dral
