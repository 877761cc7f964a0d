// The script editor's own marks of changed lines and its trimming of trailing blanks, driven by
// key presses and clicks on the offscreen platform.
#include "ui/code_editor.h"

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "tests/ui/qt_test_support.h"

namespace dral {
namespace {

constexpr char kText[] =
    "function Calculate;\n"
    "begin\n"
    "    Result := 1;\n"
    "\n"
    "end;";

class CodeEditorTest : public ::testing::Test {
protected:
    std::unique_ptr<TCodeEditor> editor = std::make_unique<TCodeEditor>();

    void SetUp() override {
        editor->SetScriptText(QString::fromUtf8(kText));
        editor->SetFoldingAndChangeMarks(true);
        editor->resize(600, 300);
        editor->show();
        editor->setFocus();
        QCoreApplication::processEvents();
    }

    std::vector<int> Changed() const { return editor->LinesWithMark(TLineMark::Changed); }
    // The line's text without its line end.
    QString Line(int line) const { return editor->text(line).remove(QLatin1Char('\n')); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(editor.get(), key, modifiers);
        QCoreApplication::processEvents();
    }
};

TEST_F(CodeEditorTest, SetTextMarksNothingAndTheMarginShows) {
    EXPECT_TRUE(Changed().empty());
    EXPECT_FALSE(editor->Modified());
    EXPECT_GT(editor->marginWidth(3), 0);
    editor->SetFoldingAndChangeMarks(false);
    EXPECT_EQ(editor->marginWidth(3), 0);
}

TEST_F(CodeEditorTest, TypingMarksItsLineOnlyAndEnterMarksTheNewLine) {
    editor->setCursorPosition(2, 4);
    QTest::keyClicks(editor.get(), "x");
    EXPECT_EQ(Changed(), std::vector<int>{2});
    editor->setCursorPosition(2, Line(2).size());
    Key(Qt::Key_Return);
    EXPECT_EQ(Changed(), (std::vector<int>{2, 3}));
    // The marks move with their lines when a line above is added.
    editor->setCursorPosition(0, 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(Changed(), (std::vector<int>{0, 1, 3, 4}));
}

// Backspace at the start of a line joins it to the line above, which is marked.
TEST_F(CodeEditorTest, DeletingMarksTheLineThatStays) {
    editor->setCursorPosition(4, 0);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Changed(), std::vector<int>{3});
    EXPECT_EQ(Line(3), QStringLiteral("end;"));
}

TEST_F(CodeEditorTest, SettingTheTextAgainClearsTheMarks) {
    editor->setCursorPosition(1, 0);
    QTest::keyClicks(editor.get(), "x");
    ASSERT_FALSE(Changed().empty());
    editor->SetScriptText(QString::fromUtf8(kText));
    EXPECT_TRUE(Changed().empty());
    EXPECT_FALSE(editor->Modified());
}

TEST_F(CodeEditorTest, TrailingBlanksGoWhenTheCaretLeavesTheLineInOneUndoStep) {
    editor->setCursorPosition(3, 0);
    QTest::keyClicks(editor.get(), "x   ");
    QCoreApplication::processEvents();
    EXPECT_EQ(Line(3), QStringLiteral("x   ")) << "kept while the caret is on the line";
    Key(Qt::Key_Down);
    EXPECT_EQ(Line(3), QStringLiteral("x"));
    EXPECT_EQ(Line(4), QStringLiteral("end;"));
    // Undo brings the blanks back first, then the typing.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Line(3), QStringLiteral("x   "));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Line(3), QString());
}

// Enter at the end of "x\t " leaves "x" behind; a click elsewhere trims the line as well.
TEST_F(CodeEditorTest, EnterAndClicksLeaveTheLineToo) {
    editor->setCursorPosition(3, 0);
    QTest::keyClicks(editor.get(), "x\t ");
    Key(Qt::Key_Return);
    EXPECT_EQ(Line(3), QStringLiteral("x"));
    QTest::keyClicks(editor.get(), "y  ");
    const int line = 4;
    ASSERT_EQ(Line(line), QStringLiteral("y  "));
    const QPoint firstLine(editor->viewport()->width() / 2, 3);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, firstLine);
    QCoreApplication::processEvents();
    int caretLine = -1, index = 0;
    editor->getCursorPosition(&caretLine, &index);
    ASSERT_EQ(caretLine, 0);
    EXPECT_EQ(Line(line), QStringLiteral("y"));
}

// Text the program sets or inserts keeps its blanks, and so do lines the author did not edit.
TEST_F(CodeEditorTest, TextTheProgramSetsKeepsItsBlanks) {
    editor->SetScriptText(QStringLiteral("a  \nb\t\nc "));
    editor->setCursorPosition(0, 1);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    editor->setCursorPosition(1, 0);
    editor->insert(QStringLiteral("inserted  \n"));
    editor->setCursorPosition(2, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->text(), QStringLiteral("a  \ninserted  \nb\t\nc "));
}

// Regression: the line-number margin was four digits wide, so line 40004 showed as "0004".
TEST_F(CodeEditorTest, TheLineNumberMarginGrowsWithTheLineCount) {
    const auto numberWidth = [this](const char* digits) {
        return static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                                      QsciScintillaBase::STYLE_LINENUMBER, digits));
    };
    EXPECT_GE(editor->marginWidth(0), numberWidth("9999"));
    QStringList lines;
    for (int i = 1; i < 9999; ++i) lines << QStringLiteral("x");
    editor->SetScriptText(lines.join(QLatin1Char('\n')));
    const int fourDigits = editor->marginWidth(0);
    // Enter at the end of line 9999 makes line 10000.
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    EXPECT_GE(editor->lines(), 10000);
    EXPECT_GE(editor->marginWidth(0), numberWidth("10000"));
    EXPECT_GT(editor->marginWidth(0), fourDigits);
    for (int i = 0; i < 31000; ++i) lines << QStringLiteral("x");
    editor->SetScriptText(lines.join(QLatin1Char('\n')));
    EXPECT_GE(editor->lines(), 40004);
    EXPECT_GE(editor->marginWidth(0), numberWidth("40004"));
    // Back to a short text, the margin is four digits wide again.
    editor->SetScriptText(QString::fromUtf8(kText));
    EXPECT_EQ(editor->marginWidth(0), fourDigits);
}

}  // namespace
}  // namespace dral
