// What the Qt suites share: the one application object of the test program (made by a global
// test environment, as the workbench makes one) and answering a modal dialog from inside its
// own event loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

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

}  // namespace dral
