// What the Qt suites share: the one application object of the test program (made by a global
// test environment, as the workbench makes one), answering a modal dialog from inside its own
// event loop, a fresh home folder for the main window, and the errors the command wrapper
// reports.
#pragma once

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/fixtures/scratch_dir.h"

namespace dral {

// Runs `answer` on the modal widget once the dialog's own event loop is running.
template <class Dialog, class Answer>
void AnswerNextDialog(Answer answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no modal dialog is showing";
        answer(*dialog);
    });
}

// One entry of a context menu as it was shown.
struct ContextMenuEntry {
    QString caption;
    bool enabled = false;
    bool operator==(const ContextMenuEntry&) const = default;
};

// Right-clicks `widget` at `at` (the press selects what is under it, as the mouse does), opens its
// context menu there through the widget's own route and clicks the entry `caption`; an empty
// caption, or a greyed or missing entry, closes the menu without choosing. Answers the entries
// shown (separators left out).
std::vector<ContextMenuEntry> UseContextMenu(QWidget& widget, QPoint at, const QString& caption);

// A fresh home folder: the data folder is $HOME/Documents/ZEZAZUZ, as on a first start. The
// application object and the database it opened go with it.
class FreshHome {
public:
    FreshHome();
    ~FreshHome();
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;
    std::filesystem::path DataFolder() const { return home_.path() / "Documents" / "ZEZAZUZ"; }

private:
    ScratchDir home_;
    std::string oldHome_;
};

// Errors the command wrapper reports, collected instead of shown while it lives.
class ReportedErrors {
public:
    ReportedErrors();
    ~ReportedErrors();
    ReportedErrors(const ReportedErrors&) = delete;
    ReportedErrors& operator=(const ReportedErrors&) = delete;

    std::vector<std::string> messages;

private:
    static void Add(void* self, const std::exception& error);
};

}  // namespace dral
