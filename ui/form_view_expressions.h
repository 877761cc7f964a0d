// `TFormViewExpressions`: the tool window that shows one stored expression set: its flags, each
// expression's stored form, the parse tree of the selected expression and the script text that
// does the same work. The author copies that text, or puts it into the main editor together with
// the set's flags, to debug the expressions as a script. The texts come from
// project/expression_view.h.
#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include "model/expression_documents.h"

class QListWidget;
class QPushButton;
class QTreeWidget;

namespace dral {

class TCodeEditor;
class IToolWindowHost;
struct ParseTreeNode;

class TFormViewExpressions : public QWidget {
    Q_OBJECT

public:
    // A hidden tool window of `host`, which it hands the script and the flags to.
    explicit TFormViewExpressions(IToolWindowHost* host);
    ~TFormViewExpressions() override;

    // The set shown (the main window replaces it) and its name, shown in the caption.
    std::unique_ptr<Expressions> item;
    std::string id;

    QListWidget* clbFlags;
    QListWidget* lbParseTreeExpressions;
    QTreeWidget* tvParseTree;
    TCodeEditor* CodeMemo1;
    QPushButton* btnConvertAllExpressionsAndPutIntoScript;
    QPushButton* btnConvertAllExpressionsToOneScript;
    QPushButton* btnConvertToScript;

    // Fills the window from `item` and shows it (not modal).
    void Present();
    // Fills the tree and the editor for expression `i`.
    void ProcessParseTree(int i);

    void lbParseTreeExpressionsClick();
    void btnConvertToScriptClick();
    void btnConvertAllExpressionsToOneScriptClick();
    void btnConvertAllExpressionsAndPutIntoScriptClick();

protected:
    // Closing only hides the window: it lives as long as the program.
    void closeEvent(QCloseEvent* event) override;

private:
    void SetEditorLines(const std::vector<std::string>& lines);

    IToolWindowHost& host_;
};

}  // namespace dral
