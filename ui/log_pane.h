// `TLogPane`: a log shown as a list of lines. Lines added wait and are drawn together, so a run
// that reports thousands of lines does not redraw the pane for each one: drawing the log per
// line cost ten times the rest of a line's way. The main window's log and the options dialog's
// run log are log panes; they differ only in how long lines wait.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class QTimer;

namespace dral {

class TLogPane : public QPlainTextEdit {
    Q_OBJECT

public:
    // `flushDelayMs` 0: lines are drawn when control returns to the event loop; otherwise at
    // most that long after the first of them was added. No line wraps; both scroll bars show.
    explicit TLogPane(int flushDelayMs, QWidget* parent = nullptr);

    // Adds `line`, drawn with the lines waiting beside it.
    void AddLine(const QString& line);
    // Draws the lines waiting now.
    void Flush();
    // Removes the lines drawn and those waiting.
    void ClearLog();
    // The lines drawn and those waiting, joined by line breaks.
    QString Text() const;
    // How many lines were added since the pane was made.
    int AddedLines() const { return addedLines_; }

private:
    const int flushDelayMs_;
    QStringList pending_;
    bool flushQueued_ = false;
    // The wait of a pane with a delay.
    QTimer* flushTimer_ = nullptr;
    int addedLines_ = 0;
};

}  // namespace dral
