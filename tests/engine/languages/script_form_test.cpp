// Script forms: the form class's fresh state, the form loader (saved events collected from form
// text and bound to the run unit's routines, saved properties with "Position" and
// "BorderStyle" applied once the whole text is read, set text), the form directive with its
// form file, and forms a script makes at run time, each running its own copy of the unit.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "engine/core/script_form_loader.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/script_form.h"
#include "engine/languages/scripter_language.h"
#include "engine/languages/scripter_machine.h"
#include "platform/form_text_reader.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/scratch_dir.h"

namespace dral {
namespace {

// Records the form's state when the reader calls Loaded, before the loader's last step.
class TProbeForm : public TScriptForm {
    DRAL_RT_CLASS(TProbeForm)
public:
    // Runs the base Loaded first and then records Caption and Position. The loader test can then
    // tell what was applied while the text was read (the saved Caption, already "Saved") from what
    // was applied after Loaded (the saved Position, still poDesigned at this point).
    void Loaded() override {
        TScriptForm::Loaded();
        captionAtLoaded = Caption.ToUtf8();
        positionAtLoaded = Position;
    }
    std::string captionAtLoaded;
    TPosition positionAtLoaded = TPosition::poDefault;
};

// The function-local static makes the lambda run once per process, however many tests call this.
// The script form types are registered before TProbeForm, because the probe's builder names
// TScriptForm as its base.
void RegisterProbeForm() {
    static const bool done = [] {
        TScriptForm::RegisterScriptFormTypes();
        rt::ClassBuilder<TProbeForm, TScriptForm>("TProbeForm", "ScriptFormTest");
        RegisterClass(rt::classOf<TProbeForm>());
        return true;
    }();
    (void)done;
}

// Copies each line to UTF-8 in order, so saved props and events compare against plain std::string
// vectors.
std::vector<std::string> Lines(const TStrings& list) {
    std::vector<std::string> lines;
    for (const UString& line : list.Strings) lines.push_back(line.ToUtf8());
    return lines;
}

// Fixture form text. It holds two handlers: the form's own OnShow and Button1's OnClick. Its saved
// props mix good lines with a set padded with spaces and holding an unknown element, an unknown
// property, and a non-numeric ClientWidth. The saved Caption differs from the written one, so the
// tests can see which one wins.
constexpr const char* kFormText =
    "object Form1: TForm1\n"
    "  Caption = 'Written'\n"
    "  Visible = True\n"
    "  OnShow = FormShow\n"
    "  SaveProps.Strings = (\n"
    "    'Position=poScreenCenter'\n"
    "    'BorderStyle=bsDialog'\n"
    "    'Caption=Saved'\n"
    "    'Anchors=[akLeft, akBottom,  nosuch ]'\n"
    "    'NoSuchProperty=1'\n"
    "    'ClientWidth=wide'\n"
    "    'Tag=12')\n"
    "  object Button1: TButton\n"
    "    Caption = 'OK'\n"
    "    OnClick = Button1Click\n"
    "  end\n"
    "end\n";

// Direct construction and CreateComponent from the class must agree: a hidden template whose only
// saved prop is "Visible=False" and which has no saved events.
TEST(ScriptFormTest, EitherConstructionStartsHiddenWithVisibleFalseSaved) {
    TScriptForm::RegisterScriptFormTypes();
    TScriptForm form;
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(form.TemplateForm());
    EXPECT_EQ(Lines(*form.SaveProps()), std::vector<std::string>{"Visible=False"});
    EXPECT_TRUE(form.SaveEvents()->Strings.empty());
    std::unique_ptr<TComponent> made = CreateComponent(rt::classOf<TScriptForm>());
    auto* byClass = dynamic_cast<TScriptForm*>(made.get());
    ASSERT_NE(byClass, nullptr);
    EXPECT_FALSE(byClass->Visible());
    EXPECT_EQ(Lines(*byClass->SaveProps()), std::vector<std::string>{"Visible=False"});

    // Assigning copies: the source changing later leaves the form's lines alone.
    TStrings source;
    source.Strings = {UString(u"A.OnClick=X")};
    form.SetSaveEvents(&source);
    source.Strings.clear();
    EXPECT_EQ(Lines(*form.SaveEvents()), std::vector<std::string>{"A.OnClick=X"});
}

// The form is given the MDI child style before Visible is toggled. It must still end hidden after
// true and then false.
TEST(ScriptFormTest, TemplateMdiChildMayBeHidden) {
    TScriptForm::RegisterScriptFormTypes();
    TScriptForm form;
    form.FormStyle = TFormStyle::fsMDIChild;
    form.SetVisible(true);
    form.SetVisible(false);
    EXPECT_FALSE(form.Visible());
}

TEST(ScriptFormLoaderTest, LoadingCollectsEventsAndAppliesPlacementLast) {
    RegisterProbeForm();
    TProbeForm form;
    {
        // The loader lives only inside this block, so it is destroyed before the second
        // ReadComponentText below. Passing true lets the read keep the handler names from the text
        // instead of failing, as the next test shows.
        TScriptFormLoader loader(form);
        loader.LoadFormResource(UString::FromUtf8(kFormText), true);
    }
    // Each event is saved as "Component.Event=Handler". The form's own OnShow goes under its
    // component name Form1.
    EXPECT_EQ(Lines(*form.SaveEvents()),
              (std::vector<std::string>{"Form1.OnShow=FormShow", "Button1.OnClick=Button1Click"}));
    // The saved caption was applied while the state was read, the placement only afterwards.
    EXPECT_EQ(form.captionAtLoaded, "Saved");
    EXPECT_EQ(form.positionAtLoaded, TPosition::poDesigned);
    EXPECT_EQ(form.Position, TPosition::poScreenCenter);
    EXPECT_EQ(form.BorderStyle, TFormBorderStyle::bsDialog);
    EXPECT_EQ(form.Caption.ToUtf8(), "Saved");
    // Set text trimmed, unknown element skipped; unknown property and bad value skipped.
    EXPECT_EQ(form.Anchors.bits, 9u);  // akLeft, akBottom
    EXPECT_EQ(form.ClientWidth, 0);
    EXPECT_EQ(form.Tag(), 12);
    // A template never shows itself through its text.
    EXPECT_FALSE(form.Visible());
    // The loader is gone: reading again calls no freed handler.
    ReadComponentText("object Form1: TForm1\n  Caption = 'Again'\nend\n", form);
    EXPECT_EQ(form.Caption.ToUtf8(), "Again");
}

// Passing false makes the first handler in the text, OnShow, fail the read with an EReadError that
// names it.
TEST(ScriptFormLoaderTest, WithoutLoadingEventsAHandlerFailsTheRead) {
    RegisterProbeForm();
    TScriptForm form;
    TScriptFormLoader loader(form);
    const std::string message =
        MessageOf<EReadError>([&] { loader.LoadFormResource(UString::FromUtf8(kFormText), false); });
    EXPECT_NE(message.find("OnShow"), std::string::npos) << message;
}

// A set text given to StrToIntSet and the bit mask it must give for TAnchors.
struct SetRow {
    const char* text;
    std::uint32_t bits;
};
void PrintTo(const SetRow& row, std::ostream* os) { *os << '"' << row.text << '"'; }

class StrToIntSetTest : public ::testing::TestWithParam<SetRow> {};

TEST_P(StrToIntSetTest, Bits) {
    RegisterControlTypes();
    // The cast depends on RegisterControlTypes having registered TAnchors as a set type just
    // above.
    const auto& type = static_cast<const rt::SetType&>(rt::typeOf<TAnchors>());
    EXPECT_EQ(StrToIntSet(type, UString::FromUtf8(GetParam().text).View()), GetParam().bits);
}

// As the rows show, akLeft=1, akTop=2, akRight=4 and akBottom=8. Brackets are optional ("akTop"
// gives 2), spaces are trimmed, and unknown or empty elements add nothing. So "[ akRight ,
// nosuch,akLeft ]" gives 4|1 = 5, while "ab" and "[,]" give 0.
INSTANTIATE_TEST_SUITE_P(Rows, StrToIntSetTest,
                         ::testing::Values(SetRow{"[]", 0}, SetRow{"ab", 0}, SetRow{"[akTop]", 2},
                                           SetRow{"[akLeft,akTop]", 3}, SetRow{"[akLeft, akBottom]", 9},
                                           SetRow{"[ akRight , nosuch,akLeft ]", 5}, SetRow{"[,]", 0},
                                           SetRow{"akTop", 2}));

// A scripter of the desktop binding (TScriptForm is its form class) with a form file folder.
class ScriptFormUnitTest : public ::testing::Test {
protected:
    // The screen binding starts before the scripter is made, so the scripter gets the desktop form
    // class. kFormText is then written as Form1.dfm into the scratch folder.
    void SetUp() override {
        StartScreenBinding();
        MakeScripter();
        std::ofstream(dir / "Form1.dfm") << kFormText;
    }
    // Replaces the search path with the scratch folder alone and sets ".dfm" as the form file
    // extension. One test calls this again to remake the scripter after changing the process-wide
    // default.
    void MakeScripter() {
        scripter = TdiRarorezo::Create();
        scripter->LibOptions().SearchPath.Clear();
        scripter->LibOptions().SearchPath.Add(UString::FromUtf8(dir.path().string()).ToU16String());
        scripter->LibOptions().FormFileExt = UString(u".dfm");
    }
    // Returns MessageOf's text. The tests compare it against "(no exception)" when the compile
    // succeeds.
    std::string Compile(const std::string& source) {
        SetSourceText(*scripter, source);
        return MessageOf([&] { scripter->Compile(); });
    }

    ScratchDir dir;
    std::unique_ptr<TdiRarorezo> scripter;
};

TEST_F(ScriptFormUnitTest, FormDirectiveRegistersTheFormClass) {
    // Form1.dfm names handlers, so without this setting the compile fails, as
    // WithoutLoadFormEventsTheFormTextFails shows.
    scripter->SetLoadFormEvents(true);
    ASSERT_EQ(Compile("{$FORM TForm1, Form1.dfm}\n"
                      "procedure Button1Click(Sender); begin end;\n"
                      "function Title; begin result := Caption; end;\n"
                      "function ButtonTitle; begin result := Button1.Caption; end;\n"
                      "begin end.\n"),
              "(no exception)");
    TdiScript& unit = *scripter->CurrentScript();
    EXPECT_EQ(unit.ScriptInfo().Behavior(), sbForm);
    EXPECT_EQ(unit.ScriptInfo().ScriptClassName().ToUtf8(), "TForm1");
    // The directive registers the class. Its base script is the compiled unit, and each component
    // of the form text, such as Button1, becomes a property of it.
    TdiClass* cls = scripter->ClassByName("TForm1");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->BaseScript(), &unit);
    EXPECT_NE(cls->PropertyByName("Button1"), nullptr);
    auto* form = dynamic_cast<TScriptForm*>(unit.ScriptForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Lines(*form->SaveEvents()),
              (std::vector<std::string>{"Form1.OnShow=FormShow", "Button1.OnClick=Button1Click"}));
    // The form is the unit's own default instance: its members and components compile bare.
    EXPECT_EQ(VarToStr(scripter->ExecuteSubroutine(UString(u"Title"))).ToUtf8(), "Saved");
    EXPECT_EQ(VarToStr(scripter->ExecuteSubroutine(UString(u"ButtonTitle"))).ToUtf8(), "OK");

    // Clearing takes the class away.
    scripter->SetCompiled(false);
    EXPECT_EQ(scripter->ClassByName("TForm1"), nullptr);
}

// The scripter refuses such a class; one that came in as the process-wide default fails when a
// form registers.
TEST_F(ScriptFormUnitTest, AFormClassWithoutTheInterfaceIsRefused) {
    // Kept so the test can check that the refused assignment left the class unchanged.
    const rt::ClassType* scriptForm = scripter->ScriptFormClass();
    EXPECT_EQ(MessageOf([&] { scripter->SetScriptFormClass(&rt::classOf<TForm>()); }),
              "Definition ERROR\r\nInvalid value for property ScriptFormClass. Class TForm does not "
              "implement interface IScriptBasedForm");
    EXPECT_EQ(scripter->ScriptFormClass(), scriptForm);

    // The default is swapped only around MakeScripter and restored right after, so later scripters
    // get the original. The remade scripter keeps TForm, and the failure shows up only when the
    // form directive compiles.
    const rt::ClassType* const installed = DefaultScriptFormClass;
    DefaultScriptFormClass = &rt::classOf<TForm>();
    MakeScripter();
    DefaultScriptFormClass = installed;
    scripter->SetLoadFormEvents(true);
    EXPECT_EQ(Compile("{$FORM TForm1, Form1.dfm}\nbegin end.\n"),
              "INTERNAL ERROR\r\nIScriptBasedForm not found in ScriptFormClass");
    EXPECT_EQ(scripter->CurrentScript()->ScriptForm(), nullptr);
}

// OnShow is the first handler in Form1.dfm, so the failing read names it.
TEST_F(ScriptFormUnitTest, WithoutLoadFormEventsTheFormTextFails) {
    EXPECT_NE(Compile("{$FORM TForm1, Form1.dfm}\nbegin end.\n").find("OnShow"), std::string::npos);
}

TEST_F(ScriptFormUnitTest, FormFilesAreBareNamesFoundAlongTheSearchPath) {
    scripter->SetLoadFormEvents(true);
    // The extension is replaced by the form file extension when the name itself is not found.
    EXPECT_EQ(Compile("{$FORM TForm1, Form1.txt}\nbegin end.\n"), "(no exception)");
    TdiScript& unit = *scripter->CurrentScript();
    EXPECT_EQ(ErrorOf([&] { unit.GetFormFileAsString(UString(u"Missing.dfm")); }),
              "Cannot find form file \"Missing.dfm\".");
    std::ofstream(dir / "Sub.dfm") << kFormText;
    // Each of these names has a folder part or is empty. Each one gives the same not-found
    // message, quoting the name exactly as given.
    for (const char16_t* name : {u"../Form1.dfm", u"sub/Form1.dfm", u"..", u""}) {
        const std::string shown = UString(name).ToUtf8();
        EXPECT_EQ(ErrorOf([&] { unit.GetFormFileAsString(UString(name)); }),
                  "Cannot find form file \"" + shown + "\".")
            << shown;
    }
}

TEST_F(ScriptFormUnitTest, SavedEventsBindToTheRunUnitAndAClickRunsTheHandler) {
    // A run unit of the scripter holding the handler; the form frees it.
    TdiScript* runUnit = scripter->Scripts().Add();
    SetSourceText(*runUnit,
                  "var Clicked, Shown;\n"
                  "procedure Button1Click(Sender); begin Clicked := 'yes'; end;\n"
                  "procedure FormShow(Sender); begin Shown := 'yes'; end;\n"
                  "begin end.\n");
    runUnit->Compile();
    TScriptForm form;
    // The run script is set before loading, so the loader binds the saved handler names to this
    // unit's routines.
    form.SetRunScript(runUnit);
    {
        TScriptFormLoader loader(form);
        loader.LoadFormResource(UString::FromUtf8(kFormText), true);
    }
    auto* button = dynamic_cast<TControl*>(form.FindComponent(u"Button1"));
    ASSERT_NE(button, nullptr);
    // Clicking runs Button1Click in runUnit, which sets that unit's global Clicked.
    button->Click();
    const TdiVariableInfo* clicked = runUnit->ScriptInfo().Globals().FindByName(UString(u"Clicked"));
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(VarToStr(clicked->GetValue()).ToUtf8(), "yes");
    // The form's own events are saved under its name and bound to the form.
    ASSERT_TRUE(static_cast<bool>(form.OnShow));
    form.OnShow(&form);
    EXPECT_EQ(VarToStr(runUnit->ScriptInfo().Globals().FindByName(UString(u"Shown"))->GetValue()).ToUtf8(), "yes");
}

// Design resource set on the unit in RunTimeFormTest. It has a single handler, so forms made at
// run time save only Button1.OnClick, unlike Form1.dfm.
constexpr const char* kRunFormText =
    "object Form1: TForm1\n"
    "  Caption = 'Run'\n"
    "  object Button1: TButton\n"
    "    OnClick = Button1Click\n"
    "  end\n"
    "end\n";

// A form unit whose forms the script makes at run time, each with a run unit of its own. The
// handler logs its form's caption; on a form captioned "Bye" it has the host free the form and
// goes on.
class RunTimeFormTest : public ScriptFormUnitTest {
protected:
    // Owner, FreeForm and Log must exist before the compile, because the script refers to them.
    // Execute then runs the main block, so the base unit's Clicked starts as 'base'.
    void SetUp() override {
        ScriptFormUnitTest::SetUp();
        scripter->SetLoadFormEvents(true);
        scripter->AddObject("Owner", &owner);
        // Both procedures are static and get this fixture back through the self pointer given with
        // TMachineProc.
        scripter->DefineMethod("FreeForm", 0, tkNone, nullptr, TMachineProc{&FreeFormProc, this});
        scripter->DefineMethod("Log", 1, tkNone, nullptr, TMachineProc{&LogProc, this});
        scripter->CurrentScript()->SetDesignFormResource(UString::FromUtf8(kRunFormText));
        ASSERT_EQ(Compile("{$FORM TForm1, Form1.dfm}\n"
                          "var Clicked;\n"
                          "procedure Button1Click(Sender);\n"
                          "begin Log(Caption); Clicked := Caption;\n"
                          "  if Caption = 'Bye' then begin FreeForm; Log('after'); end;\n"
                          "end;\n"
                          "function Make; begin result := TForm1.Create(Owner); end;\n"
                          "begin Clicked := 'base'; end.\n"),
                  "(no exception)");
        scripter->Execute();
    }
    // Removes the owner's first component, if any. In the Bye test that is the only form, the one
    // whose handler is running.
    static void FreeFormProc(void* self, TdiMachineCall&) {
        auto* test = static_cast<RunTimeFormTest*>(self);
        if (test->owner.ComponentCount() > 0) test->owner.RemoveComponent(*test->owner.Components(0));
    }
    // Appends the first argument followed by ";", so the log shows the order of calls, as in
    // "Bye;after;".
    static void LogProc(void* self, TdiMachineCall& call) {
        static_cast<RunTimeFormTest*>(self)->log += call.GetInputArgAsString(0).ToUtf8() + ";";
    }
    // Runs the script's Make function and turns its result into an object. The result is null when
    // that object is not a TScriptForm.
    TScriptForm* Make() {
        return dynamic_cast<TScriptForm*>(
            static_cast<rt::Object*>(VarToObject(scripter->ExecuteSubroutine(UString(u"Make")))));
    }
    // "(none)" separates a unit without the global from one whose Clicked is empty.
    static std::string Clicked(TdiScript& unit) {
        const TdiVariableInfo* global = unit.ScriptInfo().Globals().FindByName(UString(u"Clicked"));
        return global ? VarToStr(global->GetValue()).ToUtf8() : "(none)";
    }
    // Finds Button1 by name and clicks it, running whatever handler was bound to that form's run
    // unit.
    static void Click(TScriptForm& form) { dynamic_cast<TControl&>(*form.FindComponent(u"Button1")).Click(); }

    TComponent owner;
    std::string log;
};

TEST_F(RunTimeFormTest, EachFormRunsItsOwnCopyOfTheUnit) {
    TScriptForm* first = Make();
    TScriptForm* second = Make();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->TemplateForm());
    EXPECT_FALSE(first->Visible());
    EXPECT_EQ(Lines(*first->SaveProps()), std::vector<std::string>{"Visible=False"});
    EXPECT_EQ(Lines(*first->SaveEvents()), std::vector<std::string>{"Button1.OnClick=Button1Click"});
    // The second form of the owner is numbered.
    EXPECT_EQ(first->Name().ToUtf8(), "Form1");
    // The owner already holds a Form1, so the second form gets the suffix "_1".
    EXPECT_EQ(second->Name().ToUtf8(), "Form1_1");
    ASSERT_NE(first->GetRunScript(), nullptr);
    EXPECT_NE(first->GetRunScript(), second->GetRunScript());
    EXPECT_NE(first->GetRunScript(), scripter->CurrentScript());

    // The handler reads the bare Caption of its own form, so setting it here decides what gets
    // logged.
    first->Caption = UString(u"First");
    Click(*first);
    EXPECT_EQ(log, "First;");
    EXPECT_EQ(Clicked(*first->GetRunScript()), "First");
    // Only the first form's run unit changed. The second copy is empty, and the base unit keeps
    // 'base' from Execute.
    EXPECT_EQ(Clicked(*second->GetRunScript()), "");
    EXPECT_EQ(Clicked(*scripter->CurrentScript()), "base");
}

TEST_F(RunTimeFormTest, AFormFreedByItsOwnHandlerFreesItsUnitAfterTheHandler) {
    const int units = scripter->Scripts().Count();
    TScriptForm* form = Make();
    ASSERT_NE(form, nullptr);
    // Each form made at run time adds one unit to the scripter.
    EXPECT_EQ(scripter->Scripts().Count(), units + 1);
    form->Caption = UString(u"Bye");
    Click(*form);
    // "after" shows the handler went on after FreeForm. The unit count returns to its old value
    // only once the handler has finished.
    EXPECT_EQ(log, "Bye;after;");
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(scripter->Scripts().Count(), units);
}

// A form class that answers the script-form interface without deriving from TScriptForm.
class TForeignScriptForm : public TForm, public IScriptBasedForm {
    DRAL_RT_CLASS(TForeignScriptForm)
public:
    TdiScript* GetRunScript() override { return nullptr; }
    TStrings& GetSaveProps() override { return lines_; }
    TStrings& GetSaveEvents() override { return lines_; }
    TComponent* GetForm() override { return this; }
    void SetRunScript(TdiScript*) override {}
    bool Destroying() const override { return false; }
    void SetOnReadState(TNotifyEvent) override {}

private:
    TStrings lines_;
};

TEST_F(RunTimeFormTest, AScriptFormClassNotDerivedFromTheFormClassIsARuntimeError) {
    static const bool registered = [] {
        rt::ClassBuilder<TForeignScriptForm, TForm>("TForeignScriptForm", "UScriptFormTest");
        return true;
    }();
    (void)registered;
    // Accepted because the class implements IScriptBasedForm, unlike TForm above. The error comes
    // only when the script creates a form, and the owner gets no component.
    scripter->SetScriptFormClass(&rt::classOf<TForeignScriptForm>());
    EXPECT_EQ(ErrorOf([&] { Make(); }), "Class TForeignScriptForm is not a script form class");
    EXPECT_EQ(owner.ComponentCount(), 0);
}

}  // namespace
}  // namespace dral
