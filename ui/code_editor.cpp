// The script editor's set-up: font, lexer, margins and markers.
#include "ui/code_editor.h"

#include <algorithm>
#include <utility>

#include <QTimer>
#include <Qsci/qscilexerpascal.h>

namespace dral {

namespace {

constexpr int kNumberMargin = 0;
constexpr int kMarkMargin = 1;
constexpr int kFoldMargin = 2;
constexpr int kChangeMargin = 3;
constexpr int kChangeMarginWidth = 4;
// Not shown: the lines the author edited whose trailing blanks are still to go. A marker moves
// with its line when lines above are added or removed.
constexpr int kTrimMarker = 4;

// Markers of higher numbers are drawn over lower ones: the executable-line mark lies under the
// breakpoint, the execution point on top.
int MarkerOf(TLineMark mark) {
    switch (mark) {
        case TLineMark::Executable: return 0;
        case TLineMark::Breakpoint: return 1;
        case TLineMark::ExecutionPoint: return 2;
        case TLineMark::Changed: return 3;
    }
    return 0;
}

}  // namespace

TCodeEditor::TCodeEditor(QWidget* parent) : QsciScintilla(parent), lexer_(new QsciLexerPascal(this)) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);  // 13 pixels on a 96 dpi screen
    lexer_->setDefaultFont(font);
    for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) lexer_->setFont(font, style);
    setLexer(lexer_);
    setUtf8(true);
    setEolMode(EolUnix);

    setMarginType(kNumberMargin, NumberMargin);
    FitNumberMargin();
    connect(this, &QsciScintilla::linesChanged, this, [this] { FitNumberMargin(); });
    setMarginType(kMarkMargin, SymbolMargin);
    setMarginWidth(kMarkMargin, 16);
    setMarginSensitivity(kMarkMargin, true);
    setMarginMarkerMask(kMarkMargin, (1 << MarkerOf(TLineMark::Breakpoint)) | (1 << MarkerOf(TLineMark::Executable)) |
                                         (1 << MarkerOf(TLineMark::ExecutionPoint)));
    markerDefine(Circle, MarkerOf(TLineMark::Breakpoint));
    setMarkerBackgroundColor(QColor(0xCC, 0x00, 0x00), MarkerOf(TLineMark::Breakpoint));
    markerDefine(SmallRectangle, MarkerOf(TLineMark::Executable));
    setMarkerBackgroundColor(QColor(0x00, 0x99, 0x00), MarkerOf(TLineMark::Executable));
    markerDefine(RightArrow, MarkerOf(TLineMark::ExecutionPoint));
    setMarkerBackgroundColor(QColor(0x00, 0x7F, 0xCF), MarkerOf(TLineMark::ExecutionPoint));

    // The lines changed since the text was set: a narrow bar in a margin of their own, shown
    // with SetFoldingAndChangeMarks.
    setMarginType(kChangeMargin, SymbolMargin);
    setMarginMarkerMask(kChangeMargin, 1 << MarkerOf(TLineMark::Changed));
    setMarkerForegroundColor(QColor(0xFF, 0xA5, 0x00), MarkerOf(TLineMark::Changed));
    setMarkerBackgroundColor(QColor(0xFF, 0xA5, 0x00), MarkerOf(TLineMark::Changed));
    SetFoldingAndChangeMarks(false);
    markerDefine(Invisible, kTrimMarker);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int, int linesAdded, int, int, int, int, int) {
                TextModified(position, type, linesAdded);
            });
    // The caret may also be moved by the program; the text is not changed inside the editor's
    // notification, but right after it.
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { TrimLinesLeft(); }, Qt::QueuedConnection);

    // The active line shows its indicator; the right margin is drawn.
    setCaretLineVisible(true);
    setCaretLineBackgroundColor(QColor(0xEE, 0xEE, 0xEE));
    setEdgeMode(EdgeLine);
    setEdgeColumn(80);

    // Completion lists and parameter hints come from the main window, not from the editor's own
    // word popup and call tips.
    setAutoCompletionSource(AcsNone);
    setCallTipsStyle(CallTipsNone);
}

void TCodeEditor::ShowParameterHint(const QString& hint) {
    parameterHint_ = hint;
    const QByteArray text = hint.toUtf8();
    SendScintilla(SCI_CALLTIPSHOW, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)), text.constData());
}

bool TCodeEditor::ParameterHintShown() const { return SendScintilla(SCI_CALLTIPACTIVE) != 0; }

void TCodeEditor::SetLineMark(int line, TLineMark mark, bool on) {
    if (on) {
        if (!HasLineMark(line, mark)) markerAdd(line, MarkerOf(mark));
    } else {
        markerDelete(line, MarkerOf(mark));
    }
}

bool TCodeEditor::HasLineMark(int line, TLineMark mark) const {
    return line >= 0 && (markersAtLine(line) & (1u << MarkerOf(mark))) != 0;
}

void TCodeEditor::ClearLineMarks(TLineMark mark) { markerDeleteAll(MarkerOf(mark)); }

std::vector<int> TCodeEditor::LinesWithMark(TLineMark mark) const {
    std::vector<int> lines;
    const unsigned mask = 1u << MarkerOf(mark);
    for (int line = markerFindNext(0, mask); line >= 0; line = markerFindNext(line + 1, mask)) lines.push_back(line);
    return lines;
}

void TCodeEditor::SetScriptText(const QString& text) {
    // setText empties the undo history.
    setText(text);
    setModified(false);
    markerDeleteAll(MarkerOf(TLineMark::Changed));
    markerDeleteAll(kTrimMarker);
}

void TCodeEditor::SetFoldingAndChangeMarks(bool on) {
    setFolding(on ? BoxedTreeFoldStyle : NoFoldStyle, kFoldMargin);
    setMarginWidth(kChangeMargin, on ? kChangeMarginWidth : 0);
    // A marker that no visible margin shows is painted as the background of its whole line:
    // while the margin is hidden, the changed lines are still kept, but not drawn.
    markerDefine(on ? LeftRectangle : Invisible, MarkerOf(TLineMark::Changed));
}

// Room for the widest line number (never fewer than four digits) and one digit more: the editor
// draws a number a few pixels left of the margin's right edge, so a margin as wide as the digits
// alone cuts the leading digit at the window's edge; the spare digit leaves a gap on its left.
void TCodeEditor::FitNumberMargin() {
    const int digits = std::max(4, static_cast<int>(QString::number(std::max(1, lines())).size()));
    setMarginWidth(kNumberMargin, QString(digits + 1, QLatin1Char('9')));
}

void TCodeEditor::TextModified(int position, int modificationType, int linesAdded) {
    if ((modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) == 0) return;
    const int first = static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    // An insertion marks every line it adds; a deletion leaves one line where the text was.
    const int last = (modificationType & SC_MOD_INSERTTEXT) != 0 && linesAdded > 0 ? first + linesAdded : first;
    const bool trim = authorEditing_ && !trimming_ && (modificationType & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)) == 0;
    for (int line = first; line <= last; ++line) {
        const unsigned marks = markersAtLine(line);
        if ((marks & (1u << MarkerOf(TLineMark::Changed))) == 0) markerAdd(line, MarkerOf(TLineMark::Changed));
        if (trim && (marks & (1u << kTrimMarker)) == 0) markerAdd(line, kTrimMarker);
    }
}

void TCodeEditor::TrimLinesLeft() {
    if (trimming_ || isReadOnly()) return;
    int caretLine = 0, index = 0;
    getCursorPosition(&caretLine, &index);
    bool grouped = false;
    const bool wasTrimming = std::exchange(trimming_, true);
    for (int line = markerFindNext(0, 1u << kTrimMarker); line >= 0; line = markerFindNext(line + 1, 1u << kTrimMarker)) {
        if (line == caretLine) continue;
        markerDelete(line, kTrimMarker);
        const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        long from = end;
        // Blanks are single bytes in UTF-8.
        while (from > start) {
            const long c = SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(from - 1));
            if (c != ' ' && c != '\t') break;
            --from;
        }
        if (from == end) continue;
        if (!grouped) {
            beginUndoAction();
            grouped = true;
        }
        SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(from), end - from);
    }
    if (grouped) endUndoAction();
    trimming_ = wasTrimming;
}

void TCodeEditor::keyPressEvent(QKeyEvent* event) {
    const bool was = std::exchange(authorEditing_, true);
    QsciScintilla::keyPressEvent(event);
    authorEditing_ = was;
    TrimLinesLeft();
}

void TCodeEditor::inputMethodEvent(QInputMethodEvent* event) {
    const bool was = std::exchange(authorEditing_, true);
    QsciScintilla::inputMethodEvent(event);
    authorEditing_ = was;
    TrimLinesLeft();
}

void TCodeEditor::mouseReleaseEvent(QMouseEvent* event) {
    QsciScintilla::mouseReleaseEvent(event);
    TrimLinesLeft();
}

}  // namespace dral
