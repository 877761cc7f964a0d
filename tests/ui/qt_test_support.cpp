// The test program's application object, made once for all suites, and the shared helpers.
#include "tests/ui/qt_test_support.h"

#include <memory>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest/QTest>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "serialization/data_paths.h"
#include "ui/dral_application.h"

namespace dral {
namespace {

// Makes the one application object that all suites share before the first test, and destroys it
// after the last.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Qt keeps the argc and argv it is given for the application's lifetime, so they are
        // static to outlive the object made below.
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        // Qt only honours this attribute when it is set before the application object exists.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app_ = std::make_unique<TDralApplication>(argc, argv);
        // The message box tests expect this name as the title of a box without its own caption.
        QApplication::setApplicationDisplayName(QStringLiteral("Dral IDE"));
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<TDralApplication> app_;
};
// Google Test takes ownership of the environment; this static initialisation registers it before
// any test runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

FreshHome::FreshHome() : oldHome_(std::getenv("HOME") ? std::getenv("HOME") : "") {
    // Points HOME at a directory of its own and unsets XDG_CONFIG_HOME, so settings paths come
    // from the new HOME.
    setenv("HOME", home_.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    SetDataRootForTesting({});
}

FreshHome::~FreshHome() {
    // The application and object store are released while the fresh HOME is still in place, and
    // only then is the old HOME restored.
    GApplication.reset();
    objectStore.reset();
    setenv("HOME", oldHome_.c_str(), 1);
}

std::vector<ContextMenuEntry> UseContextMenu(QWidget& widget, QPoint at, const QString& caption) {
    // The right click first selects the row under the point, so the menu sees that row as
    // selected.
    QTest::mouseClick(&widget, Qt::RightButton, {}, at);
    std::vector<ContextMenuEntry> shown;
    bool opened = false;
    // The menu runs its own event loop, so sendEvent below does not return until the menu closes;
    // this zero timer fires inside that loop, records each entry other than separators, clicks the
    // one matching `caption` if it is enabled, and otherwise closes the menu.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        opened = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            shown.push_back({action->text(), action->isEnabled()});
            if (!caption.isEmpty() && action->text() == caption && action->isEnabled()) chosen = action;
        }
        if (chosen != nullptr) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        if (menu->isVisible()) menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &event);
    // If no menu opened, sendEvent returned at once and `opened` stays false, so the test fails
    // here.
    EXPECT_TRUE(opened) << "no context menu opened";
    return shown;
}

// While this object lives, every error the application reports is collected in `messages`; the
// destructor removes the reporter again.
ReportedErrors::ReportedErrors() { TDralApplication::Instance()->SetErrorReporter({&ReportedErrors::Add, this}); }

ReportedErrors::~ReportedErrors() { TDralApplication::Instance()->SetErrorReporter({}); }

void ReportedErrors::Add(void* self, const std::exception& error) {
    static_cast<ReportedErrors*>(self)->messages.push_back(error.what());
}

}  // namespace dral
