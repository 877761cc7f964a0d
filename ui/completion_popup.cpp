// The completion popup over the editor.
#include "ui/completion_popup.h"

#include <QIcon>
#include <QCoreApplication>
#include <QKeyEvent>

#include "ui/code_editor.h"
#include "ui/code_insight_model.h"

// The icons live in the static library; its resources are registered once before first use.
static void InitCompletionResources() { Q_INIT_RESOURCE(completion); }

namespace dral {

namespace {

// QChar's test makes letters and digits of any script count, as well as the underscore. Any other
// character typed after the list opened closes it.
bool IsNameCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The icons load once, on the first call. An image index outside 0 to kCompletionImageCount - 1
// falls back to icon 0, so a default kind still has an icon.
const QIcon& KindIcon(int image) {
    static const std::vector<QIcon> icons = [] {
        InitCompletionResources();
        std::vector<QIcon> all;
        for (int i = 0; i < kCompletionImageCount; ++i)
            all.emplace_back(QStringLiteral(":/completion/kind%1.xpm").arg(i));
        return all;
    }();
    return icons[static_cast<std::size_t>(image >= 0 && image < kCompletionImageCount ? image : 0)];
}

}  // namespace

// The popup is the editor's child, but it is a frameless tool-tip window that is shown without
// activation and never takes focus. Keys therefore keep going to the editor, where the filter
// installed here sees them first.
TCompletionPopup::TCompletionPopup(TCodeEditor& editor) : QListWidget(&editor), editor_(editor) {
    setObjectName(QStringLiteral("CompletionPopup"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(12, 12));
    setUniformItemSizes(true);
    editor.installEventFilter(this);
    connect(&editor, &QsciScintilla::cursorPositionChanged, this, [this] { CaretMoved(); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
}

// The list is cleared first so a reopened popup never keeps old rows. start_ changes only when
// there are items to show.
void TCompletionPopup::Open(const std::vector<TCompletionItem>& items, int selected, int start) {
    clear();
    if (items.empty()) {
        Close();
        return;
    }
    start_ = start;
    for (const TCompletionItem& entry : items) new QListWidgetItem(KindIcon(entry.image), entry.text, this);
    // Any out-of-range `selected`, -1 included, selects row 0.
    setCurrentRow(selected >= 0 && selected < count() ? selected : 0);
    const long position = editor_.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int x = static_cast<int>(editor_.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = static_cast<int>(editor_.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
    const int lineHeight = static_cast<int>(editor_.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL, 0L));
    // The popup is at least 260 pixels wide, or the widest entry plus 24, and 200 pixels high.
    resize(qMax(260, sizeHintForColumn(0) + 24), 200);
    // The popup is a top-level window, so the caret's viewport point, one line height lower, is
    // mapped to screen coordinates.
    move(editor_.viewport()->mapToGlobal(QPoint(x, y + lineHeight)));
    show();
    // Filtering at once applies any name already typed between start_ and the caret. It may close
    // the popup straight away when nothing matches.
    CaretMoved();
}

void TCompletionPopup::Close() { hide(); }

QStringList TCompletionPopup::VisibleEntries() const {
    QStringList entries;
    for (int row = 0; row < count(); ++row)
        if (!item(row)->isHidden()) entries << item(row)->text();
    return entries;
}

QString TCompletionPopup::SelectedEntry() const { return currentItem() ? currentItem()->text() : QString(); }

void TCompletionPopup::CaretMoved() {
    if (!IsOpen()) return;
    const int caret = static_cast<int>(editor_.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    // The caret lies before the name's start when the name was deleted or the caret moved left
    // past it.
    if (caret < start_) {
        Close();
        return;
    }
    const QString typed = editor_.text(start_, caret);
    for (const QChar c : typed) {
        if (!IsNameCharacter(c)) {
            Close();
            return;
        }
    }
    int first = -1;
    for (int row = 0; row < count(); ++row) {
        // With "ad" typed, "procedure AddItem" stays, since "AddItem" starts with "ad" with case
        // ignored, while "property Caption" is hidden.
        const bool shown = CompletionEntryName(item(row)->text()).startsWith(typed, Qt::CaseInsensitive);
        item(row)->setHidden(!shown);
        if (shown && first < 0) first = row;
    }
    if (first < 0) {
        Close();
        return;
    }
    // A selection that is still visible is kept; otherwise the first shown row is selected.
    if (!currentItem() || currentItem()->isHidden()) setCurrentRow(first);
    scrollToItem(currentItem());
}

// The popup is closed before the text is replaced, so the caret notification caused by the
// replacement finds it hidden and does nothing.
void TCompletionPopup::Choose() {
    const QString entry = SelectedEntry();
    Close();
    if (entry.isEmpty()) return;
    // Without an OnInsert handler the entry is inserted as listed, kind word included.
    const QString inserted = OnInsert ? OnInsert(entry) : entry;
    const long caret = editor_.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Selecting from start_ to the caret makes the insertion overwrite the name typed so far.
    editor_.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start_), caret);
    editor_.replaceSelectedText(inserted);
}

// The move counts only visible rows and stops at the ends of the list. The row it ends on is taken
// only when it is visible.
void TCompletionPopup::MoveSelection(int rows) {
    const int step = rows < 0 ? -1 : 1;
    int row = currentRow();
    for (int left = qAbs(rows); left > 0;) {
        const int next = row + step;
        if (next < 0 || next >= count()) break;
        row = next;
        if (!item(row)->isHidden()) --left;
    }
    if (row >= 0 && row < count() && !item(row)->isHidden()) setCurrentRow(row);
}

bool TCompletionPopup::eventFilter(QObject* watched, QEvent* event) {
    // forwarding_ lets the key that is resent further below pass through this filter untouched
    // rather than being handled twice.
    if (watched != &editor_ || event->type() != QEvent::KeyPress || forwarding_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped so keypad Enter and arrows count as unmodified keys.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Space && (modifiers == Qt::ControlModifier ||
                                        modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
        // The key is consumed even when no handler is set and even while the popup is closed.
        const auto& request = modifiers == Qt::ControlModifier ? OnRequestList : OnRequestParameterHint;
        if (request) request();
        return true;
    }
    // While the popup is closed, every other key reaches the editor as usual.
    if (!IsOpen()) return false;
    if (modifiers == Qt::NoModifier) {
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: Choose(); return true;
            case Qt::Key_Escape: Close(); return true;
            case Qt::Key_Up: MoveSelection(-1); return true;
            case Qt::Key_Down: MoveSelection(1); return true;
            case Qt::Key_PageUp: MoveSelection(-8); return true;
            case Qt::Key_PageDown: MoveSelection(8); return true;
            default: break;
        }
    }
    // The editor takes the key first; the list follows what it typed or where the caret went
    // at once (the editor reports caret moves only when it repaints).
    forwarding_ = true;
    QCoreApplication::sendEvent(&editor_, event);
    forwarding_ = false;
    CaretMoved();
    // The event was already delivered through sendEvent, so returning true stops Qt from
    // delivering it a second time.
    return true;
}

}  // namespace dral
