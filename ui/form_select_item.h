// `TFormSelectItem` ("Select Item for Debugging"): the modal dialog that chooses the area item a
// script is debugged against: an item of the project, an item of the downloaded catalogue found
// through its search index, or a new item of a class. The main window copies the choice into
// the project's current item.
#pragma once

#include <cstddef>
#include <vector>

#include <QDialog>

#include "ui/select_item_model.h"

class QComboBox;
class QLineEdit;
class QListView;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace dral {

class TCatalogSearchModel;
class TCatalogFilterModel;
class TProject;

class TFormSelectItem : public QDialog {
    Q_OBJECT

public:
    explicit TFormSelectItem(QWidget* parent = nullptr);
    ~TFormSelectItem() override;

    // The entries of the search index, read again at each Present.
    std::vector<TBOSearchItem> searchItems;
    // Set by the caller; not owned.
    TProject* project = nullptr;
    // The choice; kept from one Present to the next, so Ok without a new choice repeats it.
    TChosenDictionary selectedItem;
    TChosenDictionary selectedExistingItem;

    QTabWidget* pcSelect;
    QListWidget* lbProjectItems;
    QComboBox* cbCatalogClassIdentifier;
    QPushButton* btnClear;
    QLineEdit* edtSearchText;
    QListView* slFromCatalog;
    QComboBox* cbNewFromClassIdentifier;
    QPushButton* btnNew;
    QTableWidget* vleDetails;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Reads the search index, fills the lists and shows the dialog modally; answers its result.
    // A choice of a project item the project no longer holds (a load replaced its items) is
    // dropped first.
    int Present();
    void InitializeCatalogSearch();
    void FillClassIdentifierLists();
    void FillProjectItems();
    // The entries of the class selected in the catalogue's combo box (all without one), with the
    // search text's filter applied.
    void FillCatalogItems();
    void FillPreview();

    void lbProjectItemsClick();
    void btnClearClick();
    void edtSearchTextChange();
    // An entry of the search list (a row of its own model, after filtering).
    void slFromCatalogClick(const QModelIndex& index);
    void btnNewClick();
    // Drops a choice of one of the project's items (with its existing item); a catalogue or "New"
    // choice (the project's scratch dictionaries, which a load keeps) stays.
    void DropProjectChoice();

private:
    std::vector<PropertyDictionaryPtr> projectItems_;
    TCatalogSearchModel* catalogModel_;
    TCatalogFilterModel* catalogFilter_;
};

}  // namespace dral
