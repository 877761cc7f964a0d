#include "tests/ui/workbench_fixture.h"

#include <QCoreApplication>
#include <QtTest/QTest>

#include "ui/form_options.h"
#include "ui/program_start.h"

namespace dral::testing {

WorkbenchTest::~WorkbenchTest() { TearDown(); }

void WorkbenchTest::TearDown() {
    FormOptions.reset();
    form.reset();
}

void WorkbenchTest::CreateWorkbench(Parts parts) {
    form = CreateFormMain();
    ASSERT_NE(form, nullptr);
    if (parts == Parts::MainWindowOnly) return;
    if (parts == Parts::OptionsAndToolWindows) FormOptions = std::make_unique<TFormOptions>(form.get());
    CreateToolWindows(*form);
}

void WorkbenchTest::ShowActive() {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

}  // namespace dral::testing
