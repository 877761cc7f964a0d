// The project data window over its model.
#include "ui/form_project_view.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/command_wrapper.h"
#include "ui/tool_window.h"

namespace dral {

namespace {

// The role under which each tree item keeps its node's index into dtos; tvStructureClick reads it
// back to find the payload.
constexpr int kDtoRole = Qt::UserRole;

// Puts a caption above the content in one panel. The content gets stretch 1, so it takes all the
// height the caption leaves.
QWidget* Labelled(const char* label, QWidget* content) {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(QString::fromUtf8(label)));
    layout->addWidget(content, 1);
    return panel;
}

QTreeWidgetItem* MakeItem(const ProjectViewNode& node) {
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(node.text)));
    item->setData(0, kDtoRole, QVariant::fromValue<qulonglong>(node.dto));
    if (!node.children.empty()) {
        QList<QTreeWidgetItem*> children;
        children.reserve(static_cast<qsizetype>(node.children.size()));
        for (const ProjectViewNode& child : node.children) children.append(MakeItem(child));
        item->addChildren(children);
    }
    return item;
}

// Read-only cell: enabled and selectable, but with no ItemIsEditable flag, so it cannot be edited.
QTableWidgetItem* Cell(const std::string& text) {
    auto* cell = new QTableWidgetItem(QString::fromStdString(text));
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}

}  // namespace

TFormProjectView::TFormProjectView(QWidget* parent) : QWidget(parent) {
    SetUpToolWindow(*this, "FormProjectView", "Project Data", 800, 600);
    tvStructure = new QTreeWidget;
    tvStructure->setObjectName(QStringLiteral("tvStructure"));
    tvStructure->setHeaderHidden(true);
    tvStructure->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicks reach the handler through RunCommand, like the copy action below.
    connect(tvStructure, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { RunCommand([this, node] { tvStructureClick(node); }); });

    vleDetails = new QTableWidget(0, 2);
    vleDetails->setObjectName(QStringLiteral("vleDetails"));
    vleDetails->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    vleDetails->horizontalHeader()->setStretchLastSection(true);
    vleDetails->verticalHeader()->setVisible(false);
    vleDetails->verticalHeader()->setDefaultSectionSize(vleDetails->fontMetrics().height() + 6);
    vleDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
    vleDetails->setSelectionMode(QAbstractItemView::SingleSelection);
    vleDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The copy command is attached to the details table, so it acts on that table's selected row.
    acCopyToClipboard = AddCopyCommand(*vleDetails, "acCopyToClipboard", "Copy to Clipboard");
    connect(acCopyToClipboard, &QAction::triggered, this, [this] { RunCommand([this] { CopyToClipboard(); }); });

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(Labelled("Structure", tvStructure));
    splitter->addWidget(Labelled("Details of selected structure item:", vleDetails));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

void TFormProjectView::Present() {
    // Without a project the tree, the details and dtos stay as they were, and the window is not
    // shown.
    if (project == nullptr) return;
    ProjectViewTree tree = BuildProjectViewTree(*project);
    dtos = std::move(tree.dtos);
    // The old dtos are gone, so the shown details' index is dropped; otherwise CopyToClipboard
    // could index the new list with the old node's position.
    detailsNode_.reset();
    vleDetails->setRowCount(0);
    // One update: the items are made first and added to the tree together.
    tvStructure->setUpdatesEnabled(false);
    tvStructure->clear();
    QList<QTreeWidgetItem*> roots;
    for (const ProjectViewNode& root : tree.roots) roots.append(MakeItem(root));
    tvStructure->addTopLevelItems(roots);
    tvStructure->expandAll();
    tvStructure->setUpdatesEnabled(true);
    show();
    raise();
}

void TFormProjectView::tvStructureClick(QTreeWidgetItem* node) {
    if (node == nullptr || project == nullptr) return;
    const auto index = static_cast<std::size_t>(node->data(0, kDtoRole).toULongLong());
    // A stored index beyond the current dtos chooses nothing and leaves the shown details in
    // place.
    if (index >= dtos.size()) return;
    const std::vector<ProjectViewDetail> rows = ProjectViewDetails(dtos[index], *project);
    // Set only after ProjectViewDetails has returned, so if that call throws, the previous details
    // and their node stay together.
    detailsNode_ = index;
    vleDetails->setUpdatesEnabled(false);
    vleDetails->clearSelection();
    vleDetails->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        vleDetails->setItem(i, 0, Cell(rows[i].first));
        vleDetails->setItem(i, 1, Cell(rows[i].second));
    }
    vleDetails->setUpdatesEnabled(true);
}

void TFormProjectView::CopyToClipboard() {
    const int row = SelectedRow(*vleDetails);
    // Copying needs a selected row, a node whose details are shown, and that node still inside
    // dtos.
    if (row < 0 || !detailsNode_ || *detailsNode_ >= dtos.size()) return;
    const QTableWidgetItem* key = vleDetails->item(row, 0);
    if (key == nullptr) return;
    // When ProjectViewCopyText gives no text, the clipboard is left untouched.
    if (std::optional<std::string> text = ProjectViewCopyText(dtos[*detailsNode_], key->text().toStdString()))
        PutOnClipboard(*text);
}

}  // namespace dral
