// The expression view's layout and handlers; the texts it shows come from the expression view
// without a window (project/expression_view.h).
#include "ui/form_view_expressions.h"

#include <array>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "project/expression_view.h"
#include "ui/code_editor.h"
#include "ui/command_wrapper.h"
#include "ui/tool_window_host.h"

namespace dral {

namespace {

// Only a minimum width is set, so the layout may widen the button for its caption but never shrink
// it below the designed width.
QPushButton* MakeButton(const char* objectName, const char* caption, int width) {
    auto* button = new QPushButton(QString::fromUtf8(caption));
    button->setObjectName(QString::fromUtf8(objectName));
    // At least the designed width; wider when the fallback font needs it.
    button->setMinimumWidth(width);
    return button;
}

// With a null parent the node becomes a top-level item of the tree; its children are then added
// beneath it depth first, so the widget's nesting mirrors the node's, one recursion level per tree
// level.
void AddNode(QTreeWidgetItem* parent, QTreeWidget* tree, const ParseTreeNode& node) {
    auto* item = parent ? new QTreeWidgetItem(parent, {QString::fromUtf8(node.caption)})
                        : new QTreeWidgetItem(tree, {QString::fromUtf8(node.caption)});
    for (const ParseTreeNode& child : node.children) AddNode(item, tree, child);
}

// The editor's text: the lines joined by line breaks.
QString JoinLines(const std::vector<std::string>& lines) {
    // Reserving the count up front avoids regrowing the list; an empty vector gives an empty
    // string.
    QStringList joined;
    joined.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) joined.push_back(QString::fromUtf8(line));
    return joined.join(QLatin1Char('\n'));
}

}  // namespace

// The window is a Qt::Tool child of the host's window and keeps only a reference to the host, so
// the host must outlive it.
TFormViewExpressions::TFormViewExpressions(IToolWindowHost* host)
    : QWidget(host->HostWindow(), Qt::Tool), host_(*host) {
    setObjectName(QStringLiteral("FormViewExpressions"));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    resize(732, 802);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QWidget;
    // The flags and expression lists get a fixed height; only the splitter below takes extra
    // height when the window grows.
    top->setFixedHeight(241);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* flagsColumn = new QWidget;
    flagsColumn->setFixedWidth(185);
    auto* flagsLayout = new QVBoxLayout(flagsColumn);
    flagsLayout->setContentsMargins(0, 0, 0, 0);
    flagsLayout->addWidget(new QLabel(QStringLiteral("Flags")));
    clbFlags = new QListWidget;
    clbFlags->setObjectName(QStringLiteral("clbFlags"));
    flagsLayout->addWidget(clbFlags);
    topLayout->addWidget(flagsColumn);
    auto* expressionsColumn = new QVBoxLayout;
    expressionsColumn->addWidget(new QLabel(QStringLiteral("Parse Tree Expressions")));
    lbParseTreeExpressions = new QListWidget;
    lbParseTreeExpressions->setObjectName(QStringLiteral("lbParseTreeExpressions"));
    expressionsColumn->addWidget(lbParseTreeExpressions);
    topLayout->addLayout(expressionsColumn, 1);
    layout->addWidget(top);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setHandleWidth(10);
    auto* treePart = new QWidget;
    auto* treeLayout = new QVBoxLayout(treePart);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(new QLabel(QStringLiteral("Parse Tree of selected item")));
    tvParseTree = new QTreeWidget;
    tvParseTree->setObjectName(QStringLiteral("tvParseTree"));
    treeLayout->addWidget(tvParseTree);
    treePart->setMinimumHeight(20);
    splitter->addWidget(treePart);
    auto* editorPart = new QWidget;
    auto* editorLayout = new QVBoxLayout(editorPart);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(new QLabel(QStringLiteral("Converted Parse Tree and Script")));
    CodeMemo1 = new TCodeEditor;
    CodeMemo1->setObjectName(QStringLiteral("CodeMemo1"));
    editorLayout->addWidget(CodeMemo1);
    editorPart->setMinimumHeight(20);
    splitter->addWidget(editorPart);
    // With collapsing off and each pane's minimum height of 20, neither the tree nor the editor
    // can be dragged shut.
    splitter->setChildrenCollapsible(false);
    // Worked numbers: the tree pane starts at 241 + 20 = 261 and the editor at 802 - 241 - 41 -
    // 241 - 30 = 249; the stretch factor below gives any later extra height to the editor.
    splitter->setSizes({241 + 20, 802 - 241 - 41 - 241 - 30});
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* bottom = new QWidget;
    bottom->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    btnConvertAllExpressionsAndPutIntoScript = MakeButton(
        "btnConvertAllExpressionsAndPutIntoScript", "Convert all Expressions and put into script", 250);
    btnConvertAllExpressionsToOneScript =
        MakeButton("btnConvertAllExpressionsToOneScript", "Convert all Expressions to one script", 234);
    btnConvertToScript = MakeButton("btnConvertToScript", "Copy Script to clipboard", 155);
    buttons->addWidget(btnConvertAllExpressionsAndPutIntoScript);
    buttons->addWidget(btnConvertAllExpressionsToOneScript);
    buttons->addWidget(btnConvertToScript);
    layout->addWidget(bottom);

    // itemClicked fires for mouse clicks only, so moving the selection with the arrow keys does
    // not refresh the tree or the editor.
    connect(lbParseTreeExpressions, &QListWidget::itemClicked, this,
            [this] { RunCommand([this] { lbParseTreeExpressionsClick(); }); });
    connect(btnConvertToScript, &QPushButton::clicked, this,
            [this] { RunCommand([this] { btnConvertToScriptClick(); }); });
    connect(btnConvertAllExpressionsToOneScript, &QPushButton::clicked, this,
            [this] { RunCommand([this] { btnConvertAllExpressionsToOneScriptClick(); }); });
    connect(btnConvertAllExpressionsAndPutIntoScript, &QPushButton::clicked, this,
            [this] { RunCommand([this] { btnConvertAllExpressionsAndPutIntoScriptClick(); }); });
}

TFormViewExpressions::~TFormViewExpressions() = default;

// When the content is not filled, the previous lists, tree and editor stay as they were and only
// the caption changes before the window is shown.
void TFormViewExpressions::Present() {
    const ExpressionViewContent content = PresentExpressions(id, item.get());
    setWindowTitle(QString::fromUtf8(content.caption));
    if (content.filled) {
        clbFlags->clear();
        for (const ExpressionViewContent::Flag& flag : content.flags) {
            auto* entry = new QListWidgetItem(QString::fromUtf8(flag.name), clbFlags);
            // The flags are made checkable so the author can change them before the "put into
            // script" button copies them into the project.
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(flag.checked ? Qt::Checked : Qt::Unchecked);
        }
        lbParseTreeExpressions->clear();
        for (const std::string& line : content.expressionLines) lbParseTreeExpressions->addItem(QString::fromUtf8(line));
        tvParseTree->clear();
        tvParseTree->setColumnCount(1);
        tvParseTree->setHeaderLabels({QStringLiteral("Parse Tree")});
        if (content.parseTree) AddNode(nullptr, tvParseTree, *content.parseTree);
        tvParseTree->expandAll();
        // A negative line leaves the list without a current row.
        if (content.selectedLine >= 0) lbParseTreeExpressions->setCurrentRow(content.selectedLine);
        SetEditorLines(content.editorLines);
    }
    show();
    raise();
}

// The tree is cleared before the item check, so without an item the tree is empty while the editor
// keeps its old text; a missing parse tree still fills the editor.
void TFormViewExpressions::ProcessParseTree(int i) {
    tvParseTree->clear();
    tvParseTree->setColumnCount(1);
    tvParseTree->setHeaderLabels({QStringLiteral("Parse Tree")});
    if (!item) return;
    if (std::optional<ParseTreeNode> tree = ExpressionParseTree(*item, i)) AddNode(nullptr, tvParseTree, *tree);
    tvParseTree->expandAll();
    SetEditorLines(ExpressionScriptLines(*item, i));
}

void TFormViewExpressions::lbParseTreeExpressionsClick() {
    // The row comes from the first selected item, not from the clicked one, and nothing happens
    // when the selection is empty.
    const QList<QListWidgetItem*> selected = lbParseTreeExpressions->selectedItems();
    if (selected.isEmpty()) return;
    ProcessParseTree(lbParseTreeExpressions->row(selected.front()));
}

// The editor's text is copied as it stands, including any edits the author made there.
void TFormViewExpressions::btnConvertToScriptClick() { QApplication::clipboard()->setText(CodeMemo1->text()); }

void TFormViewExpressions::btnConvertAllExpressionsToOneScriptClick() {
    // Clearing first leaves the editor empty when there is no item.
    CodeMemo1->clear();
    if (item) SetEditorLines(AllExpressionsScriptLines(*item));
}

// The combined script is built first so that the editor holds it; an empty script leaves the main
// editor and the project's changed mark alone, while the flags and debug properties are still
// handled.
void TFormViewExpressions::btnConvertAllExpressionsAndPutIntoScriptClick() {
    btnConvertAllExpressionsToOneScriptClick();
    const QString script = CodeMemo1->text();
    TProject& project = host_.Project();
    if (!script.isEmpty()) {
        host_.ReplaceEditorText(script);
        project.isChanged = true;
    }
    // Before any set was presented there are no check marks to copy.
    if (clbFlags->count() == static_cast<int>(kExpressionViewFlags.size())) {
        std::array<bool, kExpressionViewFlags.size()> checked{};
        for (size_t i = 0; i < checked.size(); ++i)
            checked[i] = clbFlags->item(static_cast<int>(i))->checkState() == Qt::Checked;
        CopyExpressionFlagsToProject(checked, project);
    }
    host_.FillDebugProperties();
}

void TFormViewExpressions::SetEditorLines(const std::vector<std::string>& lines) { CodeMemo1->setText(JoinLines(lines)); }

// Ignoring the event and hiding keeps the window and its contents for the next Present.
void TFormViewExpressions::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

}  // namespace dral
