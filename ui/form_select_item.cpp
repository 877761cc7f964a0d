// The item-selection dialog: its three pages, the search list over the catalogue's index with
// its filter, the preview and the choices it makes in the project's dictionaries.
#include "ui/form_select_item.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <QAbstractListModel>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "localdb/catalog_files.h"
#include "platform/bare_name.h"
#include "platform/case_mapping.h"
#include "platform/exception.h"
#include "platform/guid.h"
#include "platform/ustring.h"
#include "project/project.h"
#include "project/result_text.h"
#include "serialization/class_mappings.h"
#include "serialization/data_paths.h"
#include "ui/command_wrapper.h"
#include "ui/debug_properties.h"
#include "ui/tool_window.h"

namespace dral {

namespace {

// kIndexRole holds a position: into projectItems_ for the project list, or into searchItems for
// the catalogue list. kDescriptionRole holds the class identifier drawn as an entry's second line.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kDescriptionRole = Qt::UserRole + 1;

// Sets the object name and returns the same widget, so a widget can be made and named in one
// expression.
template <class T>
T* Named(T* widget, const char* objectName) {
    widget->setObjectName(QString::fromUtf8(objectName));
    return widget;
}

// Read-only preview cell: enabled and selectable, but without ItemIsEditable.
QTableWidgetItem* Cell(const std::string& text) {
    auto* cell = new QTableWidgetItem(QString::fromUtf8(text));
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}

// A panel "Select Classidentifier" with a class combo box and one button.
QGroupBox* ClassPanel(QComboBox* classes, QPushButton* button) {
    // The combo box gets stretch 1, and the button keeps its own width.
    auto* panel = new QGroupBox(QStringLiteral("Select Classidentifier"));
    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(classes, 1);
    layout->addWidget(button);
    return panel;
}

// Each entry: the search text, and under it the class identifier in the view's lighter colour.
class TSearchEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Two text lines plus 6 pixels. For example, a font height of 16 gives 38 pixels. With
    // setUniformItemSizes every entry has this height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), 2 * option.fontMetrics.height() + 6};
    }

    // The style draws only the background and the selection. The two text lines are drawn here,
    // each cut with an ellipsis to the inset width.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem frame = option;
        initStyleOption(&frame, index);
        // The text is cleared so the style does not draw the display text over the two lines drawn
        // below.
        frame.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &frame, painter, widget);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // The inset is 3 pixels at top and bottom, which together take exactly the 6 extra pixels
        // of sizeHint, so both lines fit.
        const QRect text = option.rect.adjusted(4, 3, -4, -3);
        const int line = option.fontMetrics.height();
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        // The class identifier uses the placeholder colour, but the highlighted-text colour when
        // selected, so it stays readable on the selection.
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(QRect(text.left(), text.top() + line, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data(kDescriptionRole).toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }
};

}  // namespace

// The entries of the search list: positions in the dialog's searchItems, with their texts
// converted once per reading of the index (the filter reads them at every keystroke).
class TCatalogSearchModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // New texts for a new reading of the index; the list becomes empty.
    void SetItems(const std::vector<TBOSearchItem>& items) {
        // The list is reset and rows_ emptied, so no entry is shown until SetRows gives positions
        // into the new texts.
        beginResetModel();
        rows_.clear();
        captions_.clear();
        foldedCaptions_.clear();
        descriptions_.clear();
        captions_.reserve(static_cast<qsizetype>(items.size()));
        foldedCaptions_.reserve(static_cast<qsizetype>(items.size()));
        descriptions_.reserve(static_cast<qsizetype>(items.size()));
        for (const TBOSearchItem& item : items) {
            captions_.append(QString::fromUtf8(item.searchstring));
            // Folded once per reading of the index, so the filter compares against ready-made
            // folded texts at each keystroke.
            foldedCaptions_.append(captions_.back().toCaseFolded());
            descriptions_.append(QString::fromUtf8(item.classIdentifier));
        }
        endResetModel();
    }
    // The rows are positions into the items of the last SetItems, in display order; the view is
    // reset to them.
    void SetRows(std::vector<std::size_t> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    // There is no bounds check: the row must be below rowCount.
    std::size_t ItemAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The search text case-folded, for matching without regard to case.
    const QString& FoldedCaptionAt(int row) const { return foldedCaptions_[static_cast<qsizetype>(ItemAt(row))]; }

    // A flat list: any valid parent has no rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A row outside the list gives an empty value for every role.
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const auto item = static_cast<qsizetype>(ItemAt(index.row()));
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole: return captions_[item];
            case kDescriptionRole: return descriptions_[item];
            // The position in searchItems, not the row in the list.
            case kIndexRole: return QVariant::fromValue<qulonglong>(static_cast<qulonglong>(item));
            default: return {};
        }
    }

private:
    std::vector<std::size_t> rows_;
    QList<QString> captions_;
    QList<QString> foldedCaptions_;
    QList<QString> descriptions_;
};

// The search list's own matching: the entries whose search text holds the filter text, case
// ignored.
class TCatalogFilterModel : public QSortFilterProxyModel {
public:
    // The source model is held by reference and must outlive the filter; the dialog makes both
    // with itself as parent.
    explicit TCatalogFilterModel(TCatalogSearchModel& source, QObject* parent)
        : QSortFilterProxyModel(parent), source_(source) {
        setSourceModel(&source);
    }
    void SetFilterText(const QString& text) {
        QString folded = text.toCaseFolded();
        // Texts that fold the same skip the refilter. For example, changing "A" to "a" folds to
        // "a" both times, so nothing is redone.
        if (folded == folded_) return;
        folded_ = std::move(folded);
        // One new mapping for the view rather than a signal for every range of rows that comes
        // or goes: a keystroke over a large index changes thousands of ranges.
        invalidate();
    }

protected:
    // Both sides case-folded: the same answer as a comparison that ignores case, without folding
    // every entry at every keystroke.
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
        // An empty filter accepts every row. sourceRow is a row of the source list and is mapped
        // to its text through ItemAt.
        return folded_.isEmpty() || source_.FoldedCaptionAt(sourceRow).contains(folded_);
    }

private:
    TCatalogSearchModel& source_;
    QString folded_;
};

TFormSelectItem::TFormSelectItem(QWidget* parent) : QDialog(parent) {
    SetUpToolWindow(*this, "FormSelectItem", "Select Item for Debugging", 520, 640);
    // Present uses exec, so the dialog blocks its caller until Ok or cancel.
    setModal(true);
    setSizeGripEnabled(true);

    lbProjectItems = Named(new QListWidget, "lbProjectItems");
    auto* fromProject = new QWidget;
    (new QVBoxLayout(fromProject))->addWidget(lbProjectItems);

    cbCatalogClassIdentifier = Named(new QComboBox, "cbCatalogClassIdentifier");
    btnClear = Named(new QPushButton(QStringLiteral("Clear")), "btnClear");
    // Only Ok is default, so Enter in the search field accepts the dialog instead of pressing
    // Clear or New.
    btnClear->setAutoDefault(false);
    edtSearchText = Named(new QLineEdit, "edtSearchText");
    edtSearchText->setPlaceholderText(QStringLiteral("Search Catalog Item"));
    // The model is made before the filter, which takes it as its source.
    catalogModel_ = new TCatalogSearchModel(this);
    catalogFilter_ = new TCatalogFilterModel(*catalogModel_, this);
    slFromCatalog = Named(new QListView, "slFromCatalog");
    slFromCatalog->setModel(catalogFilter_);
    slFromCatalog->setItemDelegate(new TSearchEntryDelegate(slFromCatalog));
    // Every entry shares one size hint, so the view does not measure each of thousands of entries.
    slFromCatalog->setUniformItemSizes(true);
    slFromCatalog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    slFromCatalog->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* fromCatalog = new QWidget;
    auto* catalogLayout = new QVBoxLayout(fromCatalog);
    catalogLayout->addWidget(ClassPanel(cbCatalogClassIdentifier, btnClear));
    catalogLayout->addWidget(edtSearchText);
    catalogLayout->addWidget(slFromCatalog, 1);

    cbNewFromClassIdentifier = Named(new QComboBox, "cbNewFromClassIdentifier");
    btnNew = Named(new QPushButton(QStringLiteral("New")), "btnNew");
    btnNew->setAutoDefault(false);
    auto* fromClass = new QWidget;
    auto* classLayout = new QVBoxLayout(fromClass);
    classLayout->addWidget(ClassPanel(cbNewFromClassIdentifier, btnNew));
    classLayout->addStretch();

    pcSelect = Named(new QTabWidget, "pcSelect");
    pcSelect->addTab(fromProject, QStringLiteral("From Project"));
    pcSelect->addTab(fromCatalog, QStringLiteral("From Catalog"));
    pcSelect->addTab(fromClass, QStringLiteral("New From Classidentifier"));
    // The dialog opens on the page that makes a new item from a class identifier.
    pcSelect->setCurrentWidget(fromClass);

    vleDetails = Named(new QTableWidget(0, 2), "vleDetails");
    vleDetails->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    vleDetails->horizontalHeader()->setStretchLastSection(true);
    vleDetails->verticalHeader()->setVisible(false);
    vleDetails->verticalHeader()->setDefaultSectionSize(vleDetails->fontMetrics().height() + 6);
    vleDetails->setColumnWidth(0, 200);
    vleDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
    vleDetails->setSelectionMode(QAbstractItemView::SingleSelection);
    vleDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);

    btnOk = Named(new QPushButton(QStringLiteral("Ok")), "btnOk");
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("cancel")), "btnCancel");
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Item:")));
    layout->addWidget(pcSelect, 3);
    layout->addWidget(new QLabel(QStringLiteral("Preview:")));
    layout->addWidget(vleDetails, 2);
    layout->addLayout(buttons);

    // Turns a member-function pointer into a slot that runs that handler through RunCommand.
    const auto command = [this](auto handler) { return [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); }; };
    connect(lbProjectItems, &QListWidget::itemClicked, this, command(&TFormSelectItem::lbProjectItemsClick));
    connect(lbProjectItems, &QListWidget::itemActivated, this, command(&TFormSelectItem::lbProjectItemsClick));
    // Both combo boxes refill the catalogue list, but FillCatalogItems reads only
    // cbCatalogClassIdentifier's choice.
    connect(cbCatalogClassIdentifier, &QComboBox::activated, this, command(&TFormSelectItem::FillCatalogItems));
    connect(cbNewFromClassIdentifier, &QComboBox::activated, this, command(&TFormSelectItem::FillCatalogItems));
    connect(btnClear, &QPushButton::clicked, this, command(&TFormSelectItem::btnClearClick));
    connect(edtSearchText, &QLineEdit::textChanged, this, command(&TFormSelectItem::edtSearchTextChange));
    // Clicking and activating an entry lead to the same handler.
    const auto entryCommand = [this](const QModelIndex& index) { RunCommand([this, &index] { slFromCatalogClick(index); }); };
    connect(slFromCatalog, &QListView::clicked, this, entryCommand);
    connect(slFromCatalog, &QListView::activated, this, entryCommand);
    connect(btnNew, &QPushButton::clicked, this, command(&TFormSelectItem::btnNewClick));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSelectItem::~TFormSelectItem() = default;

// The order matters. The search items are read before FillCatalogItems uses their positions, and
// FillClassIdentifierLists resets both combo boxes to no choice first, so the catalogue list is
// filled for no class.
int TFormSelectItem::Present() {
    // A choice from the project names a record of the file it was made in: once a load or an
    // import replaced the project's items it is dropped, not copied from another file's data.
    if (selectedItem.IsRecord() &&
        (project == nullptr || RecordKey(project->areaItemsData, selectedItem.In(*project)) == nullptr))
        DropProjectChoice();
    InitializeCatalogSearch();
    FillClassIdentifierLists();
    FillProjectItems();
    FillCatalogItems();
    return exec();
}

void TFormSelectItem::InitializeCatalogSearch() {
    // The list lets go of the old entries before they are replaced.
    catalogModel_->SetItems({});
    searchItems = ReadSearchItems();
    catalogModel_->SetItems(searchItems);
}

void TFormSelectItem::FillClassIdentifierLists() {
    QStringList classes;
    // The class names come from the area-item class mappings and are sorted case-insensitively for
    // both combo boxes.
    for (const std::string& name : areaItemClassMappings.GetMappings()) classes.append(QString::fromUtf8(name));
    classes.sort(Qt::CaseInsensitive);
    for (QComboBox* box : {cbCatalogClassIdentifier, cbNewFromClassIdentifier}) {
        box->clear();
        box->addItems(classes);
        // Index -1 leaves no class chosen, so FillCatalogItems and btnNewClick treat the box as
        // empty.
        box->setCurrentIndex(-1);
    }
}

void TFormSelectItem::FillProjectItems() {
    lbProjectItems->setUpdatesEnabled(false);
    lbProjectItems->clear();
    // Cleared together with the list, so each item's stored index matches a position in
    // projectItems_.
    projectItems_.clear();
    if (project != nullptr) {
        struct Entry {
            std::u16string sortKey;
            QString text;
            std::size_t index;
        };
        std::vector<Entry> entries;
        for (const auto& [id, dictionary] : project->areaItemsData) {
            // Null dictionaries get no entry in the list.
            if (!dictionary) continue;
            const TResultPtr* name = dictionary->Find("Internal.Name");
            // A missing or null name gives an empty text; the item is still listed.
            const std::string text = name && *name ? ResultText(**name) : std::string();
            // The index is taken before the push, so it is the dictionary's position in
            // projectItems_.
            entries.push_back({UString::FromUtf8(text).ToU16String(), QString::fromUtf8(text), projectItems_.size()});
            projectItems_.push_back(dictionary);
        }
        // Sorted as the workbench's lists sort: locale order, case ignored.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return AnsiCompareText(a.sortKey, b.sortKey) < 0; });
        for (const Entry& entry : entries) {
            auto* item = new QListWidgetItem(entry.text);
            item->setData(kIndexRole, QVariant::fromValue<qulonglong>(entry.index));
            lbProjectItems->addItem(item);
        }
    }
    lbProjectItems->setUpdatesEnabled(true);
}

void TFormSelectItem::FillCatalogItems() {
    slFromCatalog->setUpdatesEnabled(false);
    // With no class chosen the class passed on is empty.
    const QString selectedClass =
        cbCatalogClassIdentifier->currentIndex() < 0 ? QString() : cbCatalogClassIdentifier->currentText();
    catalogModel_->SetRows(SearchItemsOfClass(searchItems, selectedClass.toStdString()));
    // The current search text is applied again after the rows change.
    catalogFilter_->SetFilterText(edtSearchText->text());
    slFromCatalog->setUpdatesEnabled(true);
}

void TFormSelectItem::FillPreview() {
    std::vector<DebugPropertyRow> rows;
    if (project != nullptr) {
        // The preview is emptied when there is no project or the choice resolves to no dictionary.
        if (const PropertyDictionary* item = selectedItem.In(*project)) rows = SortedPropertyRows(*item);
    }
    vleDetails->setUpdatesEnabled(false);
    // Only the cells are cleared; the header labels and the width of column 0 stay.
    vleDetails->clearContents();
    vleDetails->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        vleDetails->setItem(row, 0, Cell(rows[row].key));
        vleDetails->setItem(row, 1, Cell(rows[row].value));
    }
    vleDetails->setUpdatesEnabled(true);
}

void TFormSelectItem::lbProjectItemsClick() {
    const QList<QListWidgetItem*> selected = lbProjectItems->selectedItems();
    if (selected.isEmpty() || project == nullptr) return;
    const auto index = static_cast<std::size_t>(selected.first()->data(kIndexRole).toULongLong());
    // An index outside projectItems_ leaves the choice and the preview unchanged.
    if (index >= projectItems_.size()) return;
    const PropertyDictionaryPtr& record = projectItems_[index];
    selectedItem = TChosenDictionary::Record(record);
    // Reset first, so a record with no counterpart leaves the existing-item choice empty.
    selectedExistingItem = {};
    if (const TGUID* key = RecordKey(project->areaItemsData, record.get())) {
        // The counterpart is found by the record's key in existingAreaItemsData.
        const PropertyDictionaryPtr* existing = project->existingAreaItemsData.Find(*key);
        if (existing != nullptr && *existing) selectedExistingItem = TChosenDictionary::Record(*existing);
    }
    FillPreview();
}

void TFormSelectItem::btnClearClick() {
    // Removing the class choice lists the search items for an empty class.
    cbCatalogClassIdentifier->setCurrentIndex(-1);
    FillCatalogItems();
}

void TFormSelectItem::edtSearchTextChange() { catalogFilter_->SetFilterText(edtSearchText->text()); }

void TFormSelectItem::slFromCatalogClick(const QModelIndex& index) {
    // Only indices of the filter model are accepted, since the position lookup below maps through
    // it.
    if (project == nullptr || !index.isValid() || index.model() != catalogFilter_) return;
    const QModelIndex source = catalogFilter_->mapToSource(index);
    if (!source.isValid()) return;
    const std::size_t position = catalogModel_->ItemAt(source.row());
    if (position >= searchItems.size()) return;
    // A copy of the entry is taken, so the calls below do not rely on searchItems staying
    // unchanged.
    const TBOSearchItem entry = searchItems[position];
    // A class identifier that is no bare file name names no catalogue file.
    if (!IsBareName(std::string_view(entry.classIdentifier))) return;
    // An entry whose class has no CSV file chooses nothing.
    if (!std::filesystem::exists(CaseHelpers::GetCSVFileName(entry.classIdentifier))) return;
    const std::optional<TGUID> id = StringToGUID(entry.itemId);
    // A malformed item id raises EConvertError quoting the id, and the choice stays as it was.
    if (!id) throw EConvertError("'" + entry.itemId + "' is not a valid GUID value");
    const std::unique_ptr<TAreaItemGraph> graph = GetAreaItemObject(*id, entry.classIdentifier);
    // An entry the class file does not hold (or holds unreadable) chooses nothing.
    if (!graph || graph->item == nullptr) return;
    // The item is set up in the project's scratch dictionaries: once plain, and once with the
    // "Existing." prefix and the flag set. The choices then refer to those project members, not to
    // a record.
    project->SetupItemData(project->areaItemTempData, *graph->item, "", "", false, "");
    selectedItem = TChosenDictionary::Scratch(&TProject::areaItemTempData);
    project->SetupItemData(project->existingAreaItemTempData, *graph->item, "", "", true, "Existing.");
    selectedExistingItem = TChosenDictionary::Scratch(&TProject::existingAreaItemTempData);
    FillPreview();
}

void TFormSelectItem::btnNewClick() {
    if (project == nullptr || cbNewFromClassIdentifier->currentIndex() < 0) return;
    const std::string classIdentifier = cbNewFromClassIdentifier->currentText().toStdString();
    // New makes fresh dictionaries from the class identifier. The main one also gets
    // Existing.IsDefined set to true, and the existing one gets the "Existing." prefix.
    project->NewItemDataFromClassIdentifier(project->areaItemTempData, classIdentifier, "");
    selectedItem = TChosenDictionary::Scratch(&TProject::areaItemTempData);
    auto defined = std::make_shared<TResult>();
    defined->valueBoolean = true;
    project->AddKeyValue(project->areaItemTempData, "Existing.IsDefined", std::move(defined), TResultDatatype::rdtBoolean);
    project->NewItemDataFromClassIdentifier(project->existingAreaItemTempData, classIdentifier, "Existing.");
    selectedExistingItem = TChosenDictionary::Scratch(&TProject::existingAreaItemTempData);
    FillPreview();
}

// Only a choice of a project record is dropped; scratch choices stay, since they live in the
// project's own temp dictionaries.
void TFormSelectItem::DropProjectChoice() {
    if (!selectedItem.IsRecord()) return;
    selectedItem = {};
    selectedExistingItem = {};
}

}  // namespace dral
