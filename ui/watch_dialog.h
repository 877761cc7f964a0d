// `TWatchPropertiesDialog`: edits one watch's expression and enabled flag; OK writes both back.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace dral {

class TdiRarorezoWatch;

class TWatchPropertiesDialog : public QDialog {
    Q_OBJECT

public:
    TWatchPropertiesDialog(TdiRarorezoWatch& watch, QWidget* parent);

    QLineEdit* edExpression;
    QCheckBox* cbEnabled;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void Accept();

    TdiRarorezoWatch& watch_;
};

}  // namespace dral
