// What the main window makes of the engine's code insight for the editor, without a window:
// the kind word and image of a completion entry, the name a chosen entry inserts, which class
// methods the editor's word list takes, and the engine's text and caret position for the
// editor's text and cursor.
#pragma once

#include <cstdint>

#include <QString>

#include "platform/ustring.h"

namespace dral {

class TdiMethod;

// Images of the completion popup, by the index stored with an entry.
inline constexpr int kCompletionImageCount = 7;

struct TCompletionDress {
    const char* prefix;  // the kind word and a blank, or empty
    int image;
};
// The kind word and image of an entry of kind `kind` (the engine's code).
TCompletionDress CompletionDressOf(std::int32_t kind);

// The name the popup narrows by: the text after the kind word (the first blank), or the whole
// entry when it has no blank.
QString CompletionEntryName(const QString& entry);

// What a chosen entry inserts: the kind word dropped, then cut at the first "(", "[" and ":".
QString TrimCompletionEntry(QString entry);

// Whether the editor's word list takes a class method: not "Create" (any case), not "Free" or
// "Destroy" without arguments, not a method whose result is a library.
bool AcceptMethod(const TdiMethod& method);

// The editor text as the engine reads it: lines joined with CR LF.
UString CodeInsightSource(const QString& editorText);

// The engine's 1-based position just after the caret at `line` (from 0) and `index` characters
// into it, in the CR LF text above, counted in UTF-16 units. The editor's text has LF line ends.
std::int32_t CodeInsightPosition(const QString& editorText, int line, int index);

}  // namespace dral
