// `TFormProjectView`: the tool window that shows the project's dictionaries as a tree (files,
// areas, items, the program and its lookup tables) with the details of the clicked node, and
// copies the script text that reads a property or a lookup table.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QWidget>

#include "ui/project_view_model.h"

class QAction;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace dral {

class TProject;

class TFormProjectView : public QWidget {
    Q_OBJECT

public:
    explicit TFormProjectView(QWidget* parent = nullptr);

    // The project shown, set by the caller; not owned.
    TProject* project = nullptr;
    // The payloads of the tree's nodes (each node holds its index); replaced at each Present.
    std::vector<TPVDto> dtos;

    QTreeWidget* tvStructure;
    QTableWidget* vleDetails;
    QAction* acCopyToClipboard;

    // Rebuilds the tree from the project, all expanded, and shows the window; nothing without a
    // project. The details of the last tree are cleared with it.
    void Present();
    // Fills the details with the node's data, sorted by key.
    void tvStructureClick(QTreeWidgetItem* node);
    // The script text of the selected details row; nothing without one, or for the program.
    void CopyToClipboard();

private:
    // The node whose details are shown: the copy text follows its kind.
    std::optional<std::size_t> detailsNode_;
};

}  // namespace dral
