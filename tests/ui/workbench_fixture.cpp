/*
 * Builds the main window as the program's start does, followed by the options dialog and the tool
 * windows according to Parts. ShowActive shows and activates the window, and ArmSafetyHalt halts a
 * run left paused. The destructor calls TearDown again, which then only resets pointers already
 * empty.
 */
#include "tests/ui/workbench_fixture.h"

#include <QCoreApplication>
#include <QtTest/QTest>

#include "engine/languages/scripter_language.h"
#include "project/script_host.h"
#include "ui/form_options.h"
#include "ui/program_start.h"

namespace dral::testing {

WorkbenchTest::~WorkbenchTest() { TearDown(); }

void WorkbenchTest::TearDown() {
    // The options dialog goes before the window it was made with.
    FormOptions.reset();
    form.reset();
}

void WorkbenchTest::CreateWorkbench(Parts parts) {
    form = CreateFormMain();
    ASSERT_NE(form, nullptr);
    // MainWindowOnly ends here, and both other values go on to the tool windows.
    if (parts == Parts::MainWindowOnly) return;
    if (parts == Parts::OptionsAndToolWindows) FormOptions = std::make_unique<TFormOptions>(form.get());
    CreateToolWindows(*form);
}

void WorkbenchTest::ShowActive() {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

void WorkbenchTest::ArmSafetyHalt(QTimer& safety, int ms) {
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [this] {
        ADD_FAILURE() << "the run was still paused";
        if (form->host->Scripter().Running()) form->host->Scripter().Halt();
    });
    safety.start(ms);
}

}  // namespace dral::testing
