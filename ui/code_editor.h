// `TCodeEditor`: the script editor over QScintilla with the Pascal lexer, folding, and a
// marker margin that shows per-line marks. It offers generic line marks only; what a mark
// means (breakpoint, executable line, execution point) is decided by the window that sets it.
// Besides, the editor keeps two things of its own: the marks of the lines changed since the text
// was set (a narrow margin of their own), and the trailing blanks of the lines the author
// edited, which go when the caret leaves such a line.
#pragma once

#include <vector>

#include <QString>
#include <Qsci/qsciscintilla.h>

class QsciLexerPascal;

namespace dral {

// `Changed` is the editor's own: set on every line an edit touches, cleared by SetScriptText.
enum class TLineMark { Breakpoint, Executable, ExecutionPoint, Changed };

class TCodeEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit TCodeEditor(QWidget* parent = nullptr);

    // 0-based lines, as QScintilla counts them.
    void SetLineMark(int line, TLineMark mark, bool on);
    bool HasLineMark(int line, TLineMark mark) const;
    void ClearLineMarks(TLineMark mark);
    // The lines carrying `mark`, in order.
    std::vector<int> LinesWithMark(TLineMark mark) const;

    // Code folding and the margin that marks lines changed since the text was set.
    void SetFoldingAndChangeMarks(bool on);

    // Whether the text changed since it was last set or saved.
    bool Modified() const { return isModified(); }
    // Replaces the whole text with one the program read (a loaded script): the editor counts as
    // unmodified, no line counts as changed, and the undo history starts anew.
    void SetScriptText(const QString& text);

    // A call tip below the caret's line; the window decides its text.
    void ShowParameterHint(const QString& hint);
    bool ParameterHintShown() const;
    // The text of the last hint shown.
    const QString& ParameterHint() const { return parameterHint_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Every change of the text: marks the lines it touched, and, for the author's edits, the
    // lines whose trailing blanks are to go.
    void TextModified(int position, int modificationType, int linesAdded);
    // Makes the line-number margin as wide as the last line's number needs.
    void FitNumberMargin();
    // Removes the trailing blanks of the lines the author edited that the caret is not on, as
    // one undoable edit.
    void TrimLinesLeft();

    QsciLexerPascal* lexer_;
    QString parameterHint_;
    // Set while a key or input-method event of the author runs.
    bool authorEditing_ = false;
    bool trimming_ = false;
};

}  // namespace dral
