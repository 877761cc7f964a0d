// `TformValueList`: the tool window that lists the values of one program value list of the
// project and copies a value as script text.
#pragma once

#include <string>

#include <QWidget>

class QAction;
class QListWidget;

namespace dral {

class TProject;

class TformValueList : public QWidget {
    Q_OBJECT

public:
    explicit TformValueList(QWidget* parent = nullptr);

    // Set by the caller before Present: the list's name, and the project searched (not owned).
    std::string valueListName;
    TProject* project = nullptr;

    QListWidget* lbValues;
    QAction* acCopyToClipboard;

    // Shows the values of every value list of that name (in any letter case), list after list;
    // an unknown name shows an empty list under the caption.
    void Present();
    // The selected value as a script string literal; nothing without a selected value.
    void CopyToClipboard();
};

}  // namespace dral
