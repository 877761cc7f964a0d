// A script form on screen: a script makes a form of its form class, the form runs modally in a
// real offscreen window, a click on its button runs the handler in the form's own run unit
// (which ends the modal showing), and F7, F8, F9 on the modal window step and resume a paused
// script.
#include <memory>
#include <string>

#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "engine/core/object_handles.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/script_form.h"
#include "engine/languages/scripter_language.h"
#include "engine/languages/scripter_machine.h"
#include "tests/fixtures/engine_support.h"
#include "ui/forms/qt_form_screen.h"

namespace dral {
namespace {

// A 200 by 100 form with one button whose OnClick names the script's Button1Click, so a click on
// the button reaches the script's handler.
constexpr const char* kFormText =
    "object Form1: TForm1\n"
    "  Caption = 'Script form'\n"
    "  ClientWidth = 200\n"
    "  ClientHeight = 100\n"
    "  object Button1: TButton\n"
    "    Left = 10\n"
    "    Top = 10\n"
    "    Width = 80\n"
    "    Height = 25\n"
    "    Caption = 'OK'\n"
    "    OnClick = Button1Click\n"
    "  end\n"
    "end\n";

// Make creates the form and keeps it in the global F; Show answers what ShowModal returns.
// Button1Click stores 'yes' in Clicked and sets ModalResult to 1, which ends the modal showing, so
// Show answers 1.
constexpr const char* kFormScript =
    "{$FORM TForm1, Form1.dfm}\n"
    "var Clicked, F;\n"
    "procedure Button1Click(Sender); begin Clicked := 'yes'; ModalResult := 1; end;\n"
    "function Make; begin F := TForm1.Create(nil); result := F; end;\n"
    "function Show; begin result := F.ShowModal; end;\n"
    "begin end.\n";

class ScriptFormWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen binding and this fixture's screen are installed before Make runs, so the form
        // created there can be found through screen.WindowOf; the form resource is set before
        // Compile.
        StartScreenBinding();
        SetFormScreen(&screen);
        scripter = TdiRarorezo::Create();
        scripter->SetLoadFormEvents(true);
        scripter->CurrentScript()->SetDesignFormResource(UString::FromUtf8(kFormText));
        SetSourceText(*scripter, kFormScript);
        scripter->Compile();
        // Make answers a variant: it is unwrapped to an object and cast down to the form, and a
        // null form stops the test here instead of in each test body.
        form = dynamic_cast<TScriptForm*>(
            static_cast<rt::Object*>(VarToObject(scripter->ExecuteSubroutine(UString(u"Make")))));
        ASSERT_NE(form, nullptr);
    }
    // The form screen is unset so nothing reaches this fixture's screen once it is destroyed.
    void TearDown() override { SetFormScreen(nullptr); }

    QWidget* Window() { return screen.WindowOf(*form); }
    // Answers null while the form has no window or no control named Button1, so callers can assert
    // before they click.
    QPushButton* Button() {
        TFormWindow* window = screen.WindowOf(*form);
        auto* control = dynamic_cast<TControl*>(form->FindComponent(u"Button1"));
        return window && control ? qobject_cast<QPushButton*>(window->WidgetOf(*control)) : nullptr;
    }
    std::string RunGlobal(const char16_t* name) {
        // Reads from the form's run script, where the handler runs, not from the scripter's
        // current script; "(none)" marks a global that is not there.
        const TdiVariableInfo* global = form->GetRunScript()->ScriptInfo().Globals().FindByName(UString(name));
        return global ? VarToStr(global->GetValue()).ToUtf8() : "(none)";
    }

    TQtFormScreen screen;
    std::unique_ptr<TdiRarorezo> scripter;
    TScriptForm* form = nullptr;
};

TEST_F(ScriptFormWindowTest, AClickOnTheModalFormRunsItsHandler) {
    ASSERT_NE(form->GetRunScript(), nullptr);
    // The form runs in a run unit of its own, separate from the script that created it.
    EXPECT_NE(form->GetRunScript(), scripter->CurrentScript());
    // Queued with a zero timer so the click happens inside ShowModal's own event loop; Show does
    // not return until the handler has set ModalResult.
    QTimer::singleShot(0, [this] {
        ASSERT_NE(Button(), nullptr);
        QTest::mouseClick(Button(), Qt::LeftButton);
    });
    EXPECT_EQ(VarToInteger(scripter->ExecuteSubroutine(UString(u"Show"))), 1);
    // Clicked is read from the run unit, because that is where the handler wrote it.
    EXPECT_EQ(RunGlobal(u"Clicked"), "yes");
}

TEST_F(ScriptFormWindowTest, DebuggerKeysStepAndResumeWhilePausedAndModal) {
    // Steps end in pauses after ShowModal returns: this hook resumes them.
    scripter->OnDebugHook = TScripterNotifyEvent{[](void*, TdiCustomScripter& sender) { sender.SetPaused(false); },
                                                 nullptr};
    std::string log;
    // Runs inside the modal loop. Before each key the scripter is paused again, so each log entry
    // shows only what that one key did: F9 resumes it, F8 and F7 each start a step.
    QTimer::singleShot(0, [&] {
        QWidget* window = Window();
        ASSERT_NE(window, nullptr);
        // Not paused: the keys are ordinary keys.
        EXPECT_FALSE(form->IsShortCut(120));
        scripter->SetPaused(true);
        QTest::keyClick(window, Qt::Key_F9);
        log += scripter->Paused() ? "paused;" : "resumed;";
        scripter->SetPaused(true);
        QTest::keyClick(window, Qt::Key_F8);
        log += scripter->Paused() ? "paused;" : "stepping;";
        scripter->SetPaused(true);
        QTest::keyClick(window, Qt::Key_F7);
        log += scripter->Paused() ? "paused;" : "stepping;";
        // Unpaused before the click, so the handler runs and ShowModal returns with 1.
        scripter->SetPaused(false);
        QTest::mouseClick(Button(), Qt::LeftButton);
    });
    EXPECT_EQ(VarToInteger(scripter->ExecuteSubroutine(UString(u"Show"))), 1);
    EXPECT_EQ(log, "resumed;stepping;stepping;");
}

}  // namespace
}  // namespace dral
