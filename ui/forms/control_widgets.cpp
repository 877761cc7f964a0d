/*
 * Maps the component layer's controls onto Qt widgets: CreateControlWidget picks a widget class
 * from the control's dynamic type, and ShowControlState and ShowFormState copy a control's or
 * form's properties onto its widget, finishing with ShowColors for palette colours and font.
 * ToQColor turns plain colours from the layer's byte order into Qt colours and system colours into
 * application palette colours through a fixed role table; ToQFont and VirtualKeyOf translate fonts
 * and keys. The widget given to ShowControlState must be the one CreateControlWidget made for the
 * same control, because it is cast statically to the class chosen there.
 */
#include "ui/forms/control_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/standard_controls.h"
#include "ui/qt_text.h"

namespace dral {
namespace {

// A panel: a frame with its caption drawn in the middle.
class PanelFrame : public QFrame {
public:
    using QFrame::QFrame;
    // ShowControlState sets this and then calls update(), since a new caption shows only on the
    // next paint.
    QString caption;

protected:
    // The frame is painted first and the caption on top of it, centred inside the frame's contents
    // rectangle; an empty caption leaves only the frame.
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (caption.isEmpty()) return;
        QPainter painter(this);
        painter.drawText(contentsRect(), Qt::AlignCenter, caption);
    }
};

// The palette role of each system colour this screen has, by the colour's index.
QPalette::ColorRole SystemColorRole(int AIndex, bool& AKnown) {
    // Only the default branch clears AKnown, so an index outside the table gives NoRole with
    // AKnown false, and ToQColor turns that into an invalid colour.
    AKnown = true;
    switch (AIndex) {
        case 5: return QPalette::Base;              // clWindow
        case 6: return QPalette::Shadow;            // clWindowFrame
        case 8: return QPalette::Text;              // clWindowText
        case 13: return QPalette::Highlight;        // clHighlight
        case 14: return QPalette::HighlightedText;  // clHighlightText
        case 15: return QPalette::Button;           // clBtnFace
        case 16: return QPalette::Mid;              // clBtnShadow
        case 17: return QPalette::PlaceholderText;  // clGrayText
        case 18: return QPalette::ButtonText;       // clBtnText
        case 20: return QPalette::Light;            // clBtnHighlight
        case 21: return QPalette::Dark;             // cl3DDkShadow
        case 22: return QPalette::Midlight;         // cl3DLight
        case 23: return QPalette::ToolTipText;      // clInfoText
        case 24: return QPalette::ToolTipBase;      // clInfoBk
        case 26: return QPalette::Link;             // clHotLight
        default: AKnown = false; return QPalette::NoRole;
    }
}

// The palette is set back only when a colour was applied, so a control with inherited or invalid
// colours keeps its widget's palette; automatic background fill is turned on only for the Window
// role, since the other roles belong to widgets that fill their own background.
void ShowColors(TControl& AControl, QWidget& AWidget, QPalette::ColorRole ABackground, QPalette::ColorRole AText) {
    QPalette palette = AWidget.palette();
    bool changed = false;
    if (!AControl.ParentColor) {
        if (const QColor color = ToQColor(AControl.Color); color.isValid()) {
            palette.setColor(ABackground, color);
            AWidget.setAutoFillBackground(ABackground == QPalette::Window);
            changed = true;
        }
    }
    // A form has no parent to take its font from, so its own font is always used; the font is
    // applied even when its colour is invalid.
    if (!AControl.ParentFont || dynamic_cast<TCustomForm*>(&AControl)) {
        if (const QColor color = ToQColor(AControl.Font()->Color); color.isValid()) {
            palette.setColor(AText, color);
            changed = true;
        }
        AWidget.setFont(ToQFont(*AControl.Font()));
    }
    if (changed) AWidget.setPalette(palette);
}

// Lines are joined with '\n' and no trailing break, so an empty list gives an empty string.
QString LinesText(const TStrings& ALines) {
    QStringList lines;
    for (const UString& line : ALines.Strings) lines.append(ToQString(line));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// A plain colour holds red in its low byte: 0x0000FF gives red 255, and 0xFF0000 gives blue 255.
QColor ToQColor(TColor AColor) {
    const auto value = static_cast<std::uint32_t>(AColor);
    if (IsSystemColor(AColor)) {
        bool known = false;
        const QPalette::ColorRole role = SystemColorRole(SystemColorIndex(AColor), known);
        return known ? QApplication::palette().color(role) : QColor();
    }
    // Any non-system value above 0xFFFFFF is taken as invalid rather than masked down to its low
    // bytes.
    if (AColor == clNone || AColor == clDefault || value > 0xFFFFFF) return {};
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF), static_cast<int>(value >> 16 & 0xFF));
}

// Worked numbers: a height of -12 gives 12 pixels, 15 gives 15 * 4 / 5 = 12, and 1 gives 0, which
// is raised to 1; a height of 0 keeps Qt's default size.
QFont ToQFont(const TFont& AFont) {
    QFont font(ToQString(AFont.Name));
    // A negative height is the characters' own height, a positive one the whole cell's; Qt's
    // pixel size is the former, which the cell exceeds by about a fifth.
    if (AFont.Height < 0)
        font.setPixelSize(-AFont.Height);
    else if (AFont.Height > 0)
        font.setPixelSize(std::max(1, AFont.Height * 4 / 5));
    font.setBold(AFont.Style.contains(TFontStyle::fsBold));
    font.setItalic(AFont.Style.contains(TFontStyle::fsItalic));
    font.setUnderline(AFont.Style.contains(TFontStyle::fsUnderline));
    font.setStrikeOut(AFont.Style.contains(TFontStyle::fsStrikeOut));
    return font;
}

// Qt's F-key codes are consecutive, so F1 maps to 112 and F9 to 112 + 8 = 120; Qt's letter and
// digit codes equal their uppercase ASCII codes and pass through unchanged.
int VirtualKeyOf(int AQtKey) {
    if (AQtKey >= Qt::Key_F1 && AQtKey <= Qt::Key_F24) return 112 + (AQtKey - Qt::Key_F1);
    if ((AQtKey >= Qt::Key_A && AQtKey <= Qt::Key_Z) || (AQtKey >= Qt::Key_0 && AQtKey <= Qt::Key_9)) return AQtKey;
    switch (AQtKey) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Space: return 32;
        case Qt::Key_PageUp: return 33;
        case Qt::Key_PageDown: return 34;
        case Qt::Key_End: return 35;
        case Qt::Key_Home: return 36;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        case Qt::Key_Insert: return 45;
        case Qt::Key_Delete: return 46;
        default: return 0;
    }
}

QWidget* CreateControlWidget(TControl& AControl, QWidget* AParent) {
    if (dynamic_cast<TButton*>(&AControl)) {
        auto* button = new QPushButton(AParent);
        // Auto-default is off so focus alone never makes a button the dialog's default;
        // ShowControlState sets the default from the button's Default property instead.
        button->setAutoDefault(false);
        return button;
    }
    if (dynamic_cast<TLabel*>(&AControl)) return new QLabel(AParent);
    if (dynamic_cast<TEdit*>(&AControl)) return new QLineEdit(AParent);
    if (dynamic_cast<TCheckBox*>(&AControl)) return new QCheckBox(AParent);
    if (dynamic_cast<TMemo*>(&AControl)) return new QPlainTextEdit(AParent);
    if (dynamic_cast<TPanel*>(&AControl)) return new PanelFrame(AParent);
    return new QWidget(AParent);
}

void ShowControlState(TControl& AControl, QWidget& AWidget) {
    // Negative widths and heights are clamped to zero before they reach Qt.
    AWidget.setGeometry(AControl.Left, AControl.Top, std::max(0, AControl.Width), std::max(0, AControl.Height));
    AWidget.setEnabled(AControl.Enabled);
    AWidget.setToolTip(ToQString(AControl.Hint));
    QPalette::ColorRole background = QPalette::Window;
    QPalette::ColorRole text = QPalette::WindowText;
    if (auto* button = dynamic_cast<TButton*>(&AControl)) {
        auto& widget = static_cast<QPushButton&>(AWidget);
        widget.setText(ToQString(button->Caption));
        widget.setDefault(button->Default);
        background = QPalette::Button;
        text = QPalette::ButtonText;
    } else if (auto* label = dynamic_cast<TLabel*>(&AControl)) {
        auto& widget = static_cast<QLabel&>(AWidget);
        widget.setText(ToQString(label->Caption));
        widget.setWordWrap(label->WordWrap);
        // adjustSize runs after the text and wrapping are set, so an auto-sized label's size
        // follows the new text rather than the stored width and height.
        if (label->AutoSize) widget.adjustSize();
    } else if (auto* edit = dynamic_cast<TEdit*>(&AControl)) {
        auto& widget = static_cast<QLineEdit&>(AWidget);
        // Setting the same text again would move the user's cursor.
        if (const QString value = ToQString(edit->Text); widget.text() != value) widget.setText(value);
        widget.setReadOnly(edit->ReadOnly);
        // A MaxLength of zero or less is taken as no limit and mapped to 32767, QLineEdit's own
        // default.
        widget.setMaxLength(edit->MaxLength > 0 ? edit->MaxLength : 32767);
        background = QPalette::Base;
        text = QPalette::Text;
    } else if (auto* check = dynamic_cast<TCheckBox*>(&AControl)) {
        auto& widget = static_cast<QCheckBox&>(AWidget);
        widget.setText(ToQString(check->Caption));
        widget.setChecked(check->Checked);
    } else if (auto* memo = dynamic_cast<TMemo*>(&AControl)) {
        auto& widget = static_cast<QPlainTextEdit&>(AWidget);
        // The widget keeps what the lines cannot tell apart (a final line break being typed).
        TStrings shown;
        shown.SetText(FromQString(widget.toPlainText()));
        if (shown.Strings != memo->Lines()->Strings) widget.setPlainText(LinesText(*memo->Lines()));
        widget.setReadOnly(memo->ReadOnly);
        widget.setLineWrapMode(memo->WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // Scroll bars are either always on or always off: ssNone turns both off, and nothing is
        // left to appear as needed.
        const bool horizontal = memo->ScrollBars == TScrollStyle::ssHorizontal || memo->ScrollBars == TScrollStyle::ssBoth;
        const bool vertical = memo->ScrollBars == TScrollStyle::ssVertical || memo->ScrollBars == TScrollStyle::ssBoth;
        widget.setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        widget.setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        background = QPalette::Base;
        text = QPalette::Text;
    } else if (auto* panel = dynamic_cast<TPanel*>(&AControl)) {
        auto& widget = static_cast<PanelFrame&>(AWidget);
        widget.caption = ToQString(panel->Caption);
        widget.setFrameShape(panel->BevelOuter == TBevelCut::bvNone ? QFrame::NoFrame : QFrame::Panel);
        // bvNone gives no frame, bvLowered a sunken panel, and any other bevel a raised one.
        widget.setFrameShadow(panel->BevelOuter == TBevelCut::bvLowered ? QFrame::Sunken : QFrame::Raised);
        widget.update();
    }
    // The colours come after the class branch so they use the background and text roles it picked;
    // visibility is set last.
    ShowColors(AControl, AWidget, background, text);
    AWidget.setVisible(AControl.Visible());
}

void ShowFormState(TCustomForm& AForm, QWidget& AWindow) {
    AWindow.setWindowTitle(ToQString(AForm.Caption));
    // The client size is preferred, and the outer size is used when it is zero or less; if either
    // dimension is still not positive the window keeps its size.
    const int width = AForm.ClientWidth > 0 ? AForm.ClientWidth : AForm.Width;
    const int height = AForm.ClientHeight > 0 ? AForm.ClientHeight : AForm.Height;
    if (width > 0 && height > 0) AWindow.resize(width, height);
    // Only a designed position moves the window; any other position leaves placement to the window
    // system.
    if (AForm.Position == TPosition::poDesigned) AWindow.move(AForm.Left, AForm.Top);
    const bool fixed = AForm.BorderStyle == TFormBorderStyle::bsSingle || AForm.BorderStyle == TFormBorderStyle::bsDialog ||
                       AForm.BorderStyle == TFormBorderStyle::bsToolWindow;
    // Single, dialog and tool-window borders lock the window to the same width and height that it
    // was resized to.
    if (fixed && width > 0 && height > 0) AWindow.setFixedSize(width, height);
    AWindow.setEnabled(AForm.Enabled);
    ShowColors(AForm, AWindow, QPalette::Window, QPalette::WindowText);
}

}  // namespace dral
