// The script editor's set-up: font, lexer, margins and markers.
#include "ui/code_editor.h"

#include <Qsci/qscilexerpascal.h>

namespace dral {

namespace {

constexpr int kNumberMargin = 0;
constexpr int kMarkMargin = 1;
constexpr int kFoldMargin = 2;

// Markers of higher numbers are drawn over lower ones: the executable-line mark lies under the
// breakpoint, the execution point on top.
int MarkerOf(TLineMark mark) {
    switch (mark) {
        case TLineMark::Executable: return 0;
        case TLineMark::Breakpoint: return 1;
        case TLineMark::ExecutionPoint: return 2;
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
    setMarginWidth(kNumberMargin, QStringLiteral("0000"));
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

void TCodeEditor::SetFoldingAndChangeMarks(bool on) {
    setFolding(on ? BoxedTreeFoldStyle : NoFoldStyle, kFoldMargin);
    // FIXME: the editor component keeps no change history, so modified lines get no gutter mark.
}

}  // namespace dral
