// The audit-step info window.
#include "ui/frm_audit_script_info.h"

#include <QAction>
#include <QVBoxLayout>

#include "ui/form_main.h"

namespace dral {

TFrmAuditScriptInfo::TFrmAuditScriptInfo(TFormMain* formMain) : QWidget(formMain, Qt::Window) {
    setWindowTitle(QStringLiteral("FrmAuditScriptInfo"));
    resize(729, 595);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    htmlContainer = new TStrelbyWebContainer(this);
    layout->addWidget(htmlContainer);
    auto* hideAction = new QAction(this);
    hideAction->setShortcut(Qt::Key_Escape);
    hideAction->setShortcutContext(Qt::WindowShortcut);
    connect(hideAction, &QAction::triggered, this, &QWidget::hide);
    addAction(hideAction);
    if (!formMain) return;
    formMain->OnShowAuditStepInfo = {[](void* self, const std::string& html) {
                                         static_cast<TFrmAuditScriptInfo*>(self)->ShowHTML(QString::fromStdString(html));
                                     },
                                     this};
    htmlContainer->OnLog = {[](void* form, const QString& line) { static_cast<TFormMain*>(form)->AppendLog(line); },
                            formMain};
}

void TFrmAuditScriptInfo::ShowHTML(const QString& html) {
    htmlContainer->SetHTML(html);
    htmlContainer->ReInitialize();
    show();
}

}  // namespace dral
