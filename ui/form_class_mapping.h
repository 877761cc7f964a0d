// `TformClassMapping`: the tool window that lists the mapped properties of one item class (name,
// data type and the record property behind it) and copies a property name as script text.
#pragma once

#include <string>

#include <QWidget>

class QAction;
class QTableWidget;

namespace dral {

class TAreaItemClassMapping;

class TformClassMapping : public QWidget {
    Q_OBJECT

public:
    explicit TformClassMapping(QWidget* parent = nullptr);

    // The class identifier to show, set by the caller before Present.
    std::string itemClass;
    // The mapping shown, from the global registry; not owned.
    const TAreaItemClassMapping* mapping = nullptr;

    QTableWidget* sgProperties;
    QAction* acCopyToClipboard;

    // Shows the mapping of itemClass: one row per property ordered by name and an empty last
    // row. A class without mapping shows nothing.
    void Present();
    // The selected row's name as a script string literal; nothing without a selected row.
    void CopyToClipboard();
};

}  // namespace dral
