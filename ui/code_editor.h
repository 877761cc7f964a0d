// `TCodeEditor`: the script editor over QScintilla with the Pascal lexer, folding, and a
// marker margin that shows per-line marks. It offers generic line marks only; what a mark
// means (breakpoint, executable line, execution point) is decided by the window that sets it.
#pragma once

#include <vector>

#include <QString>
#include <Qsci/qsciscintilla.h>

class QsciLexerPascal;

namespace dral {

enum class TLineMark { Breakpoint, Executable, ExecutionPoint };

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

    // A call tip below the caret's line; the window decides its text.
    void ShowParameterHint(const QString& hint);
    bool ParameterHintShown() const;
    // The text of the last hint shown.
    const QString& ParameterHint() const { return parameterHint_; }

private:
    QsciLexerPascal* lexer_;
    QString parameterHint_;
};

}  // namespace dral
