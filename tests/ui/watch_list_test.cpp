// The watch list and the editor's code insight in the main window on the offscreen platform:
// watches added through the keys, the commands and the dialog, checked, renamed, deleted and
// refreshed at pauses; the completion popup after "." typed into the editor, narrowed by typed
// letters and chosen with Enter, the word list while paused, and the parameter hint.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolBox>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "engine/core/code_insight.h"
#include "engine/core/watches.h"
#include "engine/languages/scripter_language.h"
#include "project/script_host.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/code_editor.h"
#include "ui/code_insight_model.h"
#include "ui/completion_popup.h"
#include "ui/form_main.h"
#include "ui/qt_text.h"
#include "ui/watch_dialog.h"
#include "ui/watch_handler.h"
#include "ui/watch_list_view.h"

namespace dral {
namespace {

constexpr const char* kCounterScript =
    "var x, a;\n"           // 0
    "begin\n"               // 1
    "  x := 5;\n"           // 2
    "  a := [10, 20];\n"    // 3
    "  x := x + 1;\n"       // 4
    "  x := x + 1;\n"       // 5
    "end.\n";               // 6

// The main window only, shown and active, with kCounterScript in the editor. The steps, selections
// and values expected below depend on that text.
class WatchListTest : public testing::WorkbenchTest {
protected:
    // The form's own list; it stays valid until TearDown resets the form.
    TDRALWatchListView* view = nullptr;

    void SetUp() override {
        // The assertions inside CreateWorkbench and ShowActive return only from those helpers, so
        // the wrappers are what stop SetUp when the start fails.
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench(Parts::MainWindowOnly));
        ASSERT_NO_FATAL_FAILURE(ShowActive());
        view = form->watchListview;
        ASSERT_NE(view, nullptr);
        form->CodeMemo1->setText(QString::fromUtf8(kCounterScript));
    }

    // The same collection the watch handler reads, which the panel test checks by comparing the
    // handler's scripter with the host's.
    TdiRarorezoWatches& Watches() { return form->host->Scripter().Watches(); }
    TdiRarorezoWatch& AddWatch(const UString& expression) {
        // The watch is added to the collection only; the list shows it once UpdateList rebuilds
        // the rows, which the tests call before looking at the view.
        TdiRarorezoWatch* watch = Watches().Add();
        watch->SetExpression(expression);
        return *watch;
    }
    // The value column's text, or an empty string when that cell has no item yet.
    QString Value(int row) const { return view->item(row, 1) ? view->item(row, 1)->text() : QString(); }
    void PressInList(int key) {
        // The list gets the focus first, as it would for a key the user presses in it.
        view->setFocus();
        QTest::keyClick(view, static_cast<Qt::Key>(key));
    }
    // Clicks row `row`'s check box where the style draws it.
    void ClickCheckBox(int row) {
        // The option is built as for a checkable cell, so the style returns the indicator's
        // rectangle inside the cell's visual rect. Both are in viewport coordinates, which is why
        // the click goes to the viewport.
        const QModelIndex index = view->model()->index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

    // Steps run from the event loop one after another, also inside a pause the previous began.
    void RunSteps(std::vector<std::function<void()>> steps) {
        // Each step runs from a zero-delay timer. QueueNext posts the following step before the
        // current one runs. So when a step enters a pause with its own event loop, such as F8
        // stopping the script, the next step runs inside that nested loop.
        pending_.assign(steps.begin(), steps.end());
        QTimer safety;
        safety.setSingleShot(true);
        // After 20 seconds the queue is cleared, the test fails, and a running script is halted.
        // This lets every nested loop return and the outer loop below end.
        QObject::connect(&safety, &QTimer::timeout, [&] {
            pending_.clear();
            ADD_FAILURE() << "the steps did not finish";
            if (form->host->Scripter().Running()) form->host->Scripter().Halt();
        });
        safety.start(20000);
        QueueNext();
        while (!pending_.empty() || running_ > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

private:
    // Steps not yet started, in order.
    std::deque<std::function<void()>> pending_;
    // How many steps are on the call stack right now. It is above one when a step runs inside a
    // pause begun by an earlier step, and the outer loop waits until it is back to zero.
    int running_ = 0;
    void QueueNext() {
        if (pending_.empty()) return;
        // With the form as the context, the posted call is dropped if the form is gone before the
        // timer fires.
        QTimer::singleShot(0, form.get(), [this] {
            // Checked again because the safety timer may have cleared the queue after this call
            // was posted.
            if (pending_.empty()) return;
            std::function<void()> step = std::move(pending_.front());
            pending_.pop_front();
            QueueNext();
            ++running_;
            step();
            --running_;
        });
    }
};

// The tool box page holds the list, with its headers, first column width, grid and whole-row
// selection. The handler and the host use one scripter.
TEST_F(WatchListTest, ThePanelHoldsTheListWithItsColumns) {
    EXPECT_EQ(form->ToolBox->itemText(form->watchListPanelIndex), QStringLiteral("Watchlist"));
    EXPECT_TRUE(form->ToolBox->widget(form->watchListPanelIndex)->isAncestorOf(view));
    EXPECT_EQ(view->horizontalHeaderItem(0)->text(), QStringLiteral("Watch name"));
    EXPECT_EQ(view->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    EXPECT_EQ(view->columnWidth(0), 100);
    EXPECT_TRUE(view->showGrid());
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(&form->watchHandler->Scripter(), &form->host->Scripter());
}

// Outside a run the compiled script's machine is not running; a disabled watch is never
// evaluated.
TEST_F(WatchListTest, WatchesOutsideARunHaveNoProcess) {
    AddWatch(u"x");
    // y is not declared in the script, yet as a disabled watch it reads "(not evaluated)" rather
    // than an error.
    AddWatch(u"y").SetEnabled(false);
    form->watchHandler->UpdateList();
    ASSERT_EQ(view->rowCount(), 2);
    EXPECT_EQ(view->item(0, 0)->text(), QStringLiteral("x"));
    EXPECT_EQ(Value(0), QStringLiteral("(process not accessible)"));
    EXPECT_EQ(Value(1), QStringLiteral("(not evaluated)"));
    EXPECT_EQ(view->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(view->item(1, 0)->checkState(), Qt::Unchecked);
}

TEST_F(WatchListTest, UncheckingDisablesOnlyThatWatchAndARebuildFlipsNone) {
    TdiRarorezoWatch& first = AddWatch(u"x");
    TdiRarorezoWatch& second = AddWatch(u"a");
    form->watchHandler->UpdateList();
    // Unchecks row 1 only, the watch a.
    ClickCheckBox(1);
    EXPECT_TRUE(first.Enabled());
    EXPECT_FALSE(second.Enabled());
    // The rows are rebuilt from the watches' Enabled flags. The expectations are repeated after
    // two rebuilds to show that setting the check states while building changes no watch.
    form->watchHandler->UpdateList();
    form->watchHandler->UpdateList();
    EXPECT_TRUE(first.Enabled());
    EXPECT_FALSE(second.Enabled());
    EXPECT_EQ(view->item(1, 0)->checkState(), Qt::Unchecked);
}

TEST_F(WatchListTest, DeleteRemovesExactlyTheSelectedWatches) {
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) AddWatch(name);
    form->watchHandler->UpdateList();
    // Rows 1, 2 and 4 (b, c, e) are selected, so Delete leaves a and d, in that order.
    view->selectRow(1);
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(4, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    PressInList(Qt::Key_Delete);
    ASSERT_EQ(Watches().Count(), 2);
    EXPECT_EQ(Watches().GetItem(0)->Expression(), UString(u"a"));
    EXPECT_EQ(Watches().GetItem(1)->Expression(), UString(u"d"));
    ASSERT_EQ(view->rowCount(), 2);
    EXPECT_EQ(view->item(1, 0)->text(), QStringLiteral("d"));
}

TEST_F(WatchListTest, InsertThenCancelAddsNoneAndOkAddsTheTypedWatch) {
    // The answer is armed before the key, because the dialog opens modally inside PressInList and
    // the test code would not run again until it closed.
    AnswerNextDialog<TWatchPropertiesDialog>([](TWatchPropertiesDialog& dialog) {
        QTest::keyClicks(dialog.edExpression, "x");
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    });
    PressInList(Qt::Key_Insert);
    EXPECT_EQ(Watches().Count(), 0);
    EXPECT_EQ(view->rowCount(), 0);

    AnswerNextDialog<TWatchPropertiesDialog>([](TWatchPropertiesDialog& dialog) {
        QTest::keyClicks(dialog.edExpression, "x + 1");
        // Space toggles the check box; the expectations below show it starts checked, so the watch
        // is added disabled.
        QTest::keyClick(dialog.cbEnabled, Qt::Key_Space);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    PressInList(Qt::Key_Insert);
    ASSERT_EQ(Watches().Count(), 1);
    EXPECT_EQ(Watches().GetItem(0)->Expression(), UString(u"x + 1"));
    EXPECT_FALSE(Watches().GetItem(0)->Enabled());
    ASSERT_EQ(view->rowCount(), 1);
    EXPECT_EQ(view->item(0, 0)->text(), QStringLiteral("x + 1"));
    EXPECT_EQ(view->item(0, 0)->checkState(), Qt::Unchecked);

    // Enter edits the selected watch.
    view->selectRow(0);
    AnswerNextDialog<TWatchPropertiesDialog>([](TWatchPropertiesDialog& dialog) {
        // The dialog opens with the watch's current expression, which is cleared before the new
        // one is typed.
        dialog.edExpression->clear();
        QTest::keyClicks(dialog.edExpression, "a");
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    PressInList(Qt::Key_Return);
    EXPECT_EQ(Watches().GetItem(0)->Expression(), UString(u"a"));
    EXPECT_EQ(view->item(0, 0)->text(), QStringLiteral("a"));
}

TEST_F(WatchListTest, AddWatchWithASelectionKeepsTheWatchWhenCancelled) {
    // The tool box starts on another page, so the last expectation shows Ctrl+F5 switching to the
    // watch panel.
    form->ToolBox->setCurrentIndex(0);
    form->CodeMemo1->setSelection(4, 2, 4, 3);  // the x of line 4
    AnswerNextDialog<TWatchPropertiesDialog>([](TWatchPropertiesDialog& dialog) {
        EXPECT_EQ(dialog.edExpression->text(), QStringLiteral("x"));
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    });
    QTest::keyClick(form->CodeMemo1, Qt::Key_F5, Qt::ControlModifier);
    ASSERT_EQ(Watches().Count(), 1);
    EXPECT_EQ(Watches().GetItem(0)->Expression(), UString(u"x"));
    ASSERT_EQ(view->rowCount(), 1);
    EXPECT_EQ(view->item(0, 0)->text(), QStringLiteral("x"));
    EXPECT_EQ(form->ToolBox->currentIndex(), form->watchListPanelIndex);
    EXPECT_TRUE(errors.messages.empty());
}

// Regression: the expression taken from the editor's selection was not selected, so what the
// author typed was appended to it ("x" and "x * 10" gave "xx * 10", a compile error).
TEST_F(WatchListTest, TypingInAddWatchReplacesTheExpressionTakenFromTheSelection) {
    form->CodeMemo1->setSelection(4, 2, 4, 3);  // the x of line 4
    AnswerNextDialog<TWatchPropertiesDialog>([](TWatchPropertiesDialog& dialog) {
        // The pre-filled text must be selected so the keys typed next replace it. Typing "x * 10"
        // over the selected x gives "x * 10", and Return accepts the dialog.
        EXPECT_EQ(dialog.edExpression->selectedText(), QStringLiteral("x"));
        QTest::keyClicks(dialog.edExpression, "x * 10");
        QTest::keyClick(dialog.edExpression, Qt::Key_Return);
    });
    QTest::keyClick(form->CodeMemo1, Qt::Key_F5, Qt::ControlModifier);
    ASSERT_EQ(Watches().Count(), 1);
    EXPECT_EQ(Watches().GetItem(0)->Expression(), UString(u"x * 10"));
    ASSERT_EQ(view->rowCount(), 1);
    EXPECT_EQ(view->item(0, 0)->text(), QStringLiteral("x * 10"));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(WatchListTest, ViewWatchesMakesThePanelCurrent) {
    form->ToolBox->setCurrentIndex(0);
    // Ctrl+Alt+W, sent to the editor, switches the tool box to the watch panel.
    QTest::keyClick(form->CodeMemo1, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(form->ToolBox->currentIndex(), form->watchListPanelIndex);
}

TEST_F(WatchListTest, F2RenamesTheWatch) {
    AddWatch(u"x");
    form->watchHandler->UpdateList();
    view->selectRow(0);
    // The current cell must be the name column so that F2 edits the expression and not the value.
    view->setCurrentCell(0, 0);
    PressInList(Qt::Key_F2);
    // F2 opens an in-place line editor as a child of the view.
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "a");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the edit is committed from the event queue
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Enter ending the edit opens no dialog";
    EXPECT_EQ(Watches().GetItem(0)->Expression(), UString(u"a"));
    EXPECT_EQ(view->item(0, 0)->text(), QStringLiteral("a"));
    // The value column is filled for the renamed row as it is for any watch outside a run.
    EXPECT_EQ(Value(0), QStringLiteral("(process not accessible)"));
}

// At each pause after a step the list is rebuilt: x, the array, an expression that does not
// compile, one that fails at run time, and a disabled one.
TEST_F(WatchListTest, PausesShowTheValuesAfterEachStep) {
    AddWatch(u"x");
    AddWatch(u"a");
    // This does not compile, and 1 div (x - x) divides by zero when run. The 10000 '#' characters
    // below also fail to compile, which shows a long unparsable expression gives the same text.
    AddWatch(u"x +* ");
    AddWatch(u"1 div (x - x)");
    AddWatch(u"x").SetEnabled(false);
    const QString garbage(10000, QLatin1Char('#'));
    AddWatch(FromQString(garbage));
    std::vector<QStringList> seen;
    const auto record = [&] {
        QStringList values;
        for (int row = 0; row < view->rowCount(); ++row) values << Value(row);
        seen.push_back(values);
    };
    const auto step = [&] { QTest::keyClick(form->CodeMemo1, Qt::Key_F8); };
    RunSteps({step, step, step, [&] { record(); step(); }, [&] { record(); step(); },
              [&] { record(); QTest::keyClick(form->CodeMemo1, Qt::Key_F2, Qt::ControlModifier); }});
    ASSERT_EQ(seen.size(), 3u);
    // An array is written as "(Array): " followed by one "{index: value}, " per element, trailing
    // separator included.
    EXPECT_EQ(seen[0], (QStringList{"5", "(Array): {0: 10}, {1: 20}, ", "(compile error on expression)",
                                    "(runtime error on expression)", "(not evaluated)",
                                    "(compile error on expression)"}));
    EXPECT_EQ(seen[1][0], QStringLiteral("6"));
    EXPECT_EQ(seen[2][0], QStringLiteral("7"));
    EXPECT_TRUE(errors.messages.empty());
}

// --- completion ----------------------------------------------------------------------------

class CompletionTest : public WatchListTest {
protected:
    TCompletionPopup& Popup() { return *form->CompletionPopup(); }
    // Replaces the editor text, puts the caret at the end of the last line and types through key
    // events, so the editor's typing handlers open and narrow the popup. With kBody the last line
    // is "  ", so the typed text follows two spaces.
    void TypeAtEnd(const char* prefix, const char* typed) {
        form->CodeMemo1->setText(QString::fromUtf8(prefix));
        form->CodeMemo1->setFocus();
        const int last = form->CodeMemo1->lines() - 1;
        form->CodeMemo1->setCursorPosition(last, form->CodeMemo1->text(last).size());
        QTest::keyClicks(form->CodeMemo1, typed);
    }
    static constexpr const char* kBody = "var x;\nbegin\n  ";
};

TEST_F(CompletionTest, DralDotListsTheHostObjectsMembersAndEnterInsertsTheNarrowedOne) {
    TypeAtEnd(kBody, "DRAL.");
    ASSERT_TRUE(Popup().IsOpen());
    const QStringList entries = Popup().VisibleEntries();
    ASSERT_FALSE(entries.isEmpty());
    // An entry is a kind word followed by the signature, as in "function GetProperty(...".
    EXPECT_FALSE(entries.filter(QRegularExpression(QStringLiteral("^function GetProperty\\("))).isEmpty())
        << entries.join(QLatin1Char('|')).toStdString();
    for (int row = 0; row < Popup().count(); ++row) EXPECT_FALSE(Popup().item(row)->icon().isNull());
    // keyClicks types the letters T, a and b, not the Tab key. The narrowed entries are compared
    // on their second space-separated section, the name.
    QTest::keyClicks(form->CodeMemo1, "Tab");
    const QStringList narrowed = Popup().VisibleEntries();
    ASSERT_FALSE(narrowed.isEmpty());
    for (const QString& entry : narrowed)
        EXPECT_TRUE(entry.section(QLatin1Char(' '), 1).startsWith(QStringLiteral("TableLookup"))) << entry.toStdString();
    // The text Enter will insert, so the line must read "  DRAL." followed by it.
    const QString chosen = TrimCompletionEntry(Popup().SelectedEntry());
    QTest::keyClick(form->CodeMemo1, Qt::Key_Return);
    EXPECT_FALSE(Popup().IsOpen());
    const int last = form->CodeMemo1->lines() - 1;
    EXPECT_EQ(form->CodeMemo1->text(last), QStringLiteral("  DRAL.") + chosen);
    EXPECT_TRUE(errors.messages.empty());

    // The choice is remembered and preselected for the same chain next time.
    QTest::keyClicks(form->CodeMemo1, ";");
    QTest::keyClick(form->CodeMemo1, Qt::Key_Return);
    QTest::keyClicks(form->CodeMemo1, "DRAL.");
    ASSERT_TRUE(Popup().IsOpen());
    EXPECT_EQ(TrimCompletionEntry(Popup().SelectedEntry()), chosen);
    QTest::keyClick(form->CodeMemo1, Qt::Key_Escape);
    EXPECT_FALSE(Popup().IsOpen());
}

TEST_F(CompletionTest, ANonNameCharacterAndBackspacePastTheStartClose) {
    TypeAtEnd(kBody, "DRAL.");
    ASSERT_TRUE(Popup().IsOpen());
    // Backspace removes the "." the popup opened after, which closes it. Typing ".Get" reopens it
    // after "DRAL", and the space, not a name character, closes it.
    QTest::keyClick(form->CodeMemo1, Qt::Key_Backspace);
    EXPECT_FALSE(Popup().IsOpen());
    QTest::keyClicks(form->CodeMemo1, ".Get");
    ASSERT_TRUE(Popup().IsOpen());
    QTest::keyClicks(form->CodeMemo1, " ");
    EXPECT_FALSE(Popup().IsOpen());
}

TEST_F(CompletionTest, ListAndHintAreRightAfterLinesWithWideCharacters) {
    // On the caret's line too: the editor counts bytes, the engine UTF-16 units.
    TypeAtEnd("var s;\nbegin\n  s := 'é𝄞é𝄞';\n  // 𝄞\n  s := 'é𝄞'; ", "DRAL.");
    ASSERT_TRUE(Popup().IsOpen());
    EXPECT_FALSE(Popup().VisibleEntries().filter(QStringLiteral("GetProperty")).isEmpty());
    QTest::keyClick(form->CodeMemo1, Qt::Key_Escape);
    QTest::keyClicks(form->CodeMemo1, "GetProperty(");
    EXPECT_TRUE(form->CodeMemo1->ParameterHintShown());
    EXPECT_FALSE(form->CodeMemo1->ParameterHint().isEmpty());
    const QString hint = form->CodeMemo1->ParameterHint();
    // Ctrl+Shift+Space shows the hint again, and it must be the same text.
    QTest::keyClick(form->CodeMemo1, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->CodeMemo1->ParameterHint(), hint);
    EXPECT_TRUE(errors.messages.empty());
}

// The caret in the middle of a line with characters of two and four bytes before it.
TEST_F(CompletionTest, TheListIsRightInTheMiddleOfALineWithWideCharacters) {
    const QString line = QStringLiteral("  s := 'é𝄞é'; ");
    form->CodeMemo1->setText(QStringLiteral("var s;\nbegin\n") + line + QStringLiteral(" s := 'x';\nend.\n"));
    form->CodeMemo1->setFocus();
    // The byte position just after the line. "var s;\nbegin\n" is 13 bytes, and "  s := 'é𝄞é'; "
    // is 8 + 8 + 3 = 19 bytes, giving 32. In UTF-16 the same place is 13 + 15 = 28 units.
    // SCI_GOTOPOS takes the byte count.
    const long bytes = static_cast<long>(QStringLiteral("var s;\nbegin\n").toUtf8().size() + line.toUtf8().size());
    form->CodeMemo1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(bytes));
    QTest::keyClicks(form->CodeMemo1, "DRAL.");
    ASSERT_TRUE(Popup().IsOpen());
    EXPECT_FALSE(Popup().VisibleEntries().filter(QStringLiteral("GetProperty")).isEmpty());
    QTest::keyClicks(form->CodeMemo1, "TableLookup(");
    EXPECT_TRUE(form->CodeMemo1->ParameterHintShown());
    EXPECT_FALSE(form->CodeMemo1->ParameterHint().isEmpty()) << "the hint of the call at the caret";
}

TEST_F(CompletionTest, AScriptThatDoesNotCompileStillGivesAList) {
    // The body does not compile, yet "DRAL." still opens a non-empty list and reports no error.
    TypeAtEnd("var x;\nbegin\n  x := ;;; 1 +\n  ", "DRAL.");
    EXPECT_TRUE(Popup().IsOpen());
    EXPECT_FALSE(Popup().VisibleEntries().isEmpty());
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(CompletionTest, CtrlSpaceCompletesTheNameTyped) {
    TypeAtEnd(kBody, "DRAL.TableLook");
    // Typing "DRAL.TableLook" opened the popup, so it is closed first to show that Ctrl+Space
    // opens it again on its own.
    QTest::keyClick(form->CodeMemo1, Qt::Key_Escape);
    QTest::keyClick(form->CodeMemo1, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(Popup().IsOpen());
    QTest::keyClick(form->CodeMemo1, Qt::Key_Return);
    const int last = form->CodeMemo1->lines() - 1;
    EXPECT_TRUE(form->CodeMemo1->text(last).startsWith(QStringLiteral("  DRAL.TableLookup")));
    // Enter must replace the typed "TableLook", not append the whole name after it.
    EXPECT_FALSE(form->CodeMemo1->text(last).contains(QStringLiteral("TableLookTableLook")));
}

TEST_F(CompletionTest, WhilePausedTheWordListIsOffered) {
    QStringList offered;
    const auto step = [&] { QTest::keyClick(form->CodeMemo1, Qt::Key_F8); };
    RunSteps({step, [&] {
                  // During the pause after one F8 the caret goes to the start of the "end." line.
                  // The popup there must hold exactly the form's word list, and Ctrl+F2 follows
                  // once it is closed.
                  form->CodeMemo1->setCursorPosition(6, 0);
                  QTest::keyClicks(form->CodeMemo1, "DRAL.");
                  offered = Popup().IsOpen() ? Popup().VisibleEntries() : QStringList();
                  QTest::keyClick(form->CodeMemo1, Qt::Key_Escape);
                  QTest::keyClick(form->CodeMemo1, Qt::Key_F2, Qt::ControlModifier);
              }});
    EXPECT_EQ(offered, form->AutoCompletionWords());
    EXPECT_FALSE(offered.isEmpty());
}

TEST_F(CompletionTest, TheWordListTakesAcceptedMethodsSortedWithDuplicates) {
    const QStringList& words = form->AutoCompletionWords();
    ASSERT_FALSE(words.isEmpty());
    QStringList sorted = words;
    sorted.sort(Qt::CaseInsensitive);
    // The list is sorted without regard to case, Create is left out, and GetProperty appears once.
    // At least one word repeats next to itself, because a method is listed once per class that has
    // it.
    EXPECT_EQ(words, sorted);
    EXPECT_FALSE(words.contains(QStringLiteral("Create"), Qt::CaseInsensitive));
    EXPECT_TRUE(words.contains(QStringLiteral("GetProperty")));
    EXPECT_EQ(words.count(QStringLiteral("GetProperty")), 1);
    bool repeated = false;
    for (qsizetype i = 1; i < words.size(); ++i) repeated = repeated || words[i] == words[i - 1];
    EXPECT_TRUE(repeated) << "a method several classes have is listed once per class";
}

}  // namespace
}  // namespace dral
