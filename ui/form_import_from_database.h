// `TFormImportFromDatabase` ("Import from Database"): the tool window that lists the audit files
// stored in the local database, shows a summary of the selected one, builds a project from it,
// saves that project to a file the author names and opens it in the main window.
#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "ui/screen_message_dialog.h"

class QFileDialog;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace dral {

class IToolWindowHost;
class TIBF_File;
class TLocalDatabase;

// The summary lines of a stored audit file: company, building type, facility label, program
// title, the number of areas and of area items; empty texts for a missing client, building or
// program record.
std::vector<std::string> ImportFileSummary(TIBF_File& file);

class TFormImportFromDatabase : public QWidget {
    Q_OBJECT

public:
    // A hidden tool window of `host`, whose project file it loads after the import.
    explicit TFormImportFromDatabase(IToolWindowHost* host);
    ~TFormImportFromDatabase() override;

    // The stored audit files listed, owned by the global database's object manager; dropped when
    // the manager is reset.
    std::vector<TIBF_File*> files;

    QListWidget* lbFiles;
    QPlainTextEdit* memDetails;
    QPlainTextEdit* memComment;
    QPushButton* btnImport;
    QFileDialog* sdProject;

    // Lists the stored audit files and shows the window.
    void Present();
    // The summary of the selected file; enables the import.
    void lbFilesClick();
    // Builds a project from the selected file, saves it where the author says and loads it.
    void btnImportClick();

private:
    void ListFiles();
    // The object manager is about to be reset: the files listed are about to be freed.
    void ObjectManagerReset();

    IToolWindowHost& host_;
    TScreenMessageDialog messages_;
    // The database the reset listener is registered with; not owned.
    TLocalDatabase* listeningTo_ = nullptr;
};

}  // namespace dral
