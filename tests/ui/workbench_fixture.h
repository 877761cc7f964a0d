// The workbench as the program starts it, for the suites that drive the main window: a fresh
// home folder, the scripted screen binding, the command wrapper's errors collected, then the main
// window and the tool windows after it.
//
// Lifetimes: the window goes in TearDown, before any member of a derived fixture that its
// handlers may still reach while it closes (the options dialog, when a test made one, goes before
// its window, as at the program's exit); the errors, the screen binding and last the home folder
// with the application object and database it opened follow in the reverse order of their
// declaration.
#pragma once

#include <memory>

#include <QTimer>
#include <gtest/gtest.h>

#include "tests/fixtures/scripted_screen.h"
#include "tests/ui/qt_test_support.h"
#include "ui/form_main.h"

namespace dral::testing {

class WorkbenchTest : public ::testing::Test {
protected:
    ~WorkbenchTest() override;
    void TearDown() override;

    // What a start makes after the main window, in the program's order: nothing, the tool
    // windows, or the options dialog and then the tool windows.
    enum class Parts { MainWindowOnly, ToolWindows, OptionsAndToolWindows };
    // Makes the main window and `parts` as the program's start does; the window is not shown. A
    // failed start is a fatal failure: call it under ASSERT_NO_FATAL_FAILURE where the test goes
    // on with the window.
    void CreateWorkbench(Parts parts = Parts::ToolWindows);
    // Shows the window, makes it the active one and waits until it is.
    void ShowActive();
    // A run left paused would wait for ever: `safety` halts it after `ms`, and the test fails.
    void ArmSafetyHalt(QTimer& safety, int ms = 20000);

    FreshHome home;
    ScriptedScreen screen;
    ReportedErrors errors;
    std::unique_ptr<TFormMain> form;
};

}  // namespace dral::testing
