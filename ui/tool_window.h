// What the workbench's tool windows share: the sizeable tool-window frame over the main window,
// their "Copy to Clipboard" context-menu command, the selected row of a list or grid, and text
// put on the clipboard.
#pragma once

#include <string_view>

class QAbstractItemView;
class QAction;
class QWidget;

namespace dral {

// Makes `window` a sizeable tool window with its name, caption and size; it stays hidden until
// a command shows it, and closing it only hides it.
void SetUpToolWindow(QWidget& window, const char* objectName, const char* caption, int width, int height);

// Gives `view` a context menu of one command, which the caller connects.
QAction* AddCopyCommand(QAbstractItemView& view, const char* objectName, const char* caption);

// The row of the first selected cell or entry; -1 when nothing is selected.
int SelectedRow(const QAbstractItemView& view);

// Puts UTF-8 `text` on the clipboard; nothing is pasted.
void PutOnClipboard(std::string_view text);

}  // namespace dral
