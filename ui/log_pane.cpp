/*
 * Lines wait in pending_ and reach the text in one appendPlainText call per flush. A pane with a
 * delay uses one single-shot timer that the first waiting line starts, so later lines never push
 * the draw back. A pane without a delay queues one zero-time call that runs when control returns
 * to the event loop. Flush stops the timer, so calling it directly also cancels the draw that was
 * due.
 */
#include "ui/log_pane.h"

#include <QTimer>

namespace dral {

TLogPane::TLogPane(int flushDelayMs, QWidget* parent) : QPlainTextEdit(parent), flushDelayMs_(flushDelayMs) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (flushDelayMs_ == 0) return;
    flushTimer_ = new QTimer(this);
    flushTimer_->setSingleShot(true);
    flushTimer_->setInterval(flushDelayMs_);
    connect(flushTimer_, &QTimer::timeout, this, [this] { Flush(); });
}

void TLogPane::AddLine(const QString& line) {
    pending_.append(line);
    ++addedLines_;
    if (flushTimer_) {
        if (!flushTimer_->isActive()) flushTimer_->start();
        return;
    }
    // flushQueued_ stands for any number of lines added before the event loop runs: only the first
    // of them queues a call, and that call clears the flag before it draws.
    if (flushQueued_) return;
    flushQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        flushQueued_ = false;
        Flush();
    });
}

void TLogPane::Flush() {
    if (flushTimer_) flushTimer_->stop();
    if (pending_.isEmpty()) return;
    appendPlainText(pending_.join(QLatin1Char('\n')));
    pending_.clear();
}

void TLogPane::ClearLog() {
    clear();
    pending_.clear();
}

QString TLogPane::Text() const {
    QStringList lines;
    if (!document()->isEmpty()) lines.append(toPlainText());
    lines.append(pending_);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace dral
