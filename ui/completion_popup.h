// `TCompletionPopup`: the editor's completion list. It floats under the caret without taking
// the focus, so typing goes on in the editor: letters narrow the entries by their name (the text
// after the kind word, case ignored), Up, Down and the page keys move the selection, Enter
// inserts the chosen entry over the name typed since the list opened, Escape closes it, and so
// does moving the caret before that name or typing a character that is no name character.
// Ctrl+Space and Ctrl+Shift+Space in the editor ask for a list and for a parameter hint.
#pragma once

#include <functional>
#include <vector>

#include <QListWidget>
#include <QString>

namespace dral {

class TCodeEditor;

struct TCompletionItem {
    QString text;
    int image = 0;  // index of the kind's icon
};

class TCompletionPopup : public QListWidget {
    Q_OBJECT

public:
    explicit TCompletionPopup(TCodeEditor& editor);

    // Shows `items` with row `selected` (-1: the first) selected, for the name that begins at
    // the editor's position `start`. An empty list closes the popup.
    void Open(const std::vector<TCompletionItem>& items, int selected, int start);
    void Close();
    bool IsOpen() const { return isVisible(); }
    // The entries still offered, in order.
    QStringList VisibleEntries() const;
    QString SelectedEntry() const;

    // What the chosen entry inserts (the entry is passed as chosen).
    std::function<QString(const QString& entry)> OnInsert;
    // Ctrl+Space and Ctrl+Shift+Space in the editor.
    std::function<void()> OnRequestList;
    std::function<void()> OnRequestParameterHint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The caret moved or the text changed: narrow, or close.
    void CaretMoved();
    void Choose();
    void MoveSelection(int rows);

    TCodeEditor& editor_;
    int start_ = 0;
    // A key the filter passes on to the editor itself.
    bool forwarding_ = false;
};

}  // namespace dral
