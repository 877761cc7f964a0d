// Completion entries dressed, trimmed and positioned for the engine.
#include "ui/code_insight_model.h"

#include "engine/core/class_members.h"
#include "ui/qt_text.h"

namespace dral {

// Codes not listed here get an empty prefix and image 0, so such an entry shows the first icon and
// no kind word.
TCompletionDress CompletionDressOf(std::int32_t kind) {
    switch (kind) {
        case 0: return {"property ", 2};
        case 1: return {"procedure ", 4};
        case 2: return {"function ", 4};
        case 3: return {"event ", 3};
        case 16: return {"var ", 1};
        case 17: return {"procedure ", 6};
        case 18: return {"function ", 5};
        case 19: return {"event ", 3};
        default: return {"", 0};
    }
}

QString CompletionEntryName(const QString& entry) {
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? entry : entry.mid(blank + 1);
}

// Each cut runs on what the earlier cuts left, so the earliest of the three marks wins. For
// example, "function Foo(a: Integer): Boolean" loses its kind word and becomes "Foo(a: Integer):
// Boolean", then is cut at "(" to leave "Foo".
QString TrimCompletionEntry(QString entry) {
    entry = CompletionEntryName(entry);
    for (const QChar cut : {QLatin1Char('('), QLatin1Char('['), QLatin1Char(':')}) {
        const qsizetype at = entry.indexOf(cut);
        if (at >= 0) entry.truncate(at);
    }
    return entry;
}

// The "Create" test ignores case, but "Free" and "Destroy" must match exactly and are refused only
// when they take no arguments.
bool AcceptMethod(const TdiMethod& method) {
    const QString name = QString::fromStdString(method.Name());
    if (name.compare(QLatin1String("Create"), Qt::CaseInsensitive) == 0) return false;
    if (method.ArgCount() == 0 && (name == QLatin1String("Free") || name == QLatin1String("Destroy"))) return false;
    return !method.ReturnsLibrary();
}

UString CodeInsightSource(const QString& editorText) {
    QString text = editorText;
    // Each LF gains a CR, which keeps offsets in step with CodeInsightPosition, where every
    // skipped line end counts as two units.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return FromQString(text);
}

std::int32_t CodeInsightPosition(const QString& editorText, int line, int index) {
    qsizetype at = 0;
    std::int32_t position = 0;
    for (int n = 0; n < line; ++n) {
        const qsizetype end = editorText.indexOf(QLatin1Char('\n'), at);
        // A line number past the last line stops at the start of the last line.
        if (end < 0) break;
        position += static_cast<std::int32_t>(end - at) + 2;
        at = end + 1;
    }
    // `index` counts characters; one outside the basic plane is two UTF-16 units.
    for (int n = 0; n < index && at < editorText.size() && editorText[at] != QLatin1Char('\n'); ++n) {
        const int units = editorText[at].isHighSurrogate() && at + 1 < editorText.size() ? 2 : 1;
        at += units;
        position += units;
    }
    return position + 1;
}

}  // namespace dral
