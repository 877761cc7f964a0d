// The script editor's own marks of changed lines and its trimming of trailing blanks, driven by
// key presses and clicks on the offscreen platform, and its line-number margin as drawn.
#include "ui/code_editor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "tests/fixtures/table_rows.h"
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

struct NumberMarginRow {
    const char* name;
    int lines;
};
void PrintTo(const NumberMarginRow& row, std::ostream* os) { PrintRow(os, row.name, row.lines); }

class NumberMarginTest : public CodeEditorTest, public ::testing::WithParamInterface<NumberMarginRow> {
protected:
    // What is drawn in the number margin with the last lines in view: pixels other than the
    // margin's paper are the numbers' ink.
    struct Ink {
        bool atTheEdge = false;  // in the margin's first columns
        bool anywhere = false;
    };
    Ink NumberMarginInk() {
        editor->setCursorPosition(editor->lines() - 1, 0);
        editor->ensureLineVisible(editor->lines() - 1);
        QCoreApplication::processEvents();
        const QImage image = editor->viewport()->grab().toImage();
        const auto bgr = static_cast<unsigned>(
            editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_LINENUMBER));
        const QRgb paper = qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
        constexpr int kEdgeColumns = 2;
        const int width = std::min(editor->marginWidth(0), image.width());
        Ink ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < width; ++x) {
                if (image.pixel(x, y) == paper) continue;
                ink.anywhere = true;
                if (x < kEdgeColumns) ink.atTheEdge = true;
            }
        }
        return ink;
    }
};

// Regression: the margin was exactly as wide as the digits, and the editor draws a number a few
// pixels left of the margin's right edge, so the leading digit was cut ("40004" read as half a
// "4" and "0004").
TEST_P(NumberMarginTest, TheWidestNumberShowsWholeWithAGapOnItsLeft) {
    QStringList lines;
    for (int i = 0; i < GetParam().lines; ++i) lines << QStringLiteral("x");
    editor->SetScriptText(lines.join(QLatin1Char('\n')));
    ASSERT_EQ(editor->lines(), GetParam().lines);
    const Ink ink = NumberMarginInk();
    EXPECT_TRUE(ink.anywhere) << "no number drawn";
    EXPECT_FALSE(ink.atTheEdge) << "a digit touches the margin's left edge";
}

INSTANTIATE_TEST_SUITE_P(LineCounts, NumberMarginTest,
                         ::testing::Values(NumberMarginRow{"Short", 5}, NumberMarginRow{"ThreeDigits", 999},
                                           NumberMarginRow{"FourDigits", 1000}, NumberMarginRow{"AllFourDigits", 9999},
                                           NumberMarginRow{"FiveDigits", 10000},
                                           NumberMarginRow{"FortyThousand", 40007}),
                         RowName());

}  // namespace
}  // namespace dral
