// The audit-step info window.
#include "ui/frm_audit_script_info.h"

#include <QAction>
#include <QVBoxLayout>

#include "ui/tool_window_host.h"

namespace dral {

TFrmAuditScriptInfo::TFrmAuditScriptInfo(IToolWindowHost* host)
    : QWidget(host ? host->HostWindow() : nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("FrmAuditScriptInfo"));
    resize(729, 595);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    htmlContainer = new TStrelbyWebContainer(this);
    layout->addWidget(htmlContainer);
    // Escape only hides the window, as a shortcut for the whole window, so the widget and its web
    // container stay for the next ShowHTML.
    auto* hideAction = new QAction(this);
    hideAction->setShortcut(Qt::Key_Escape);
    hideAction->setShortcutContext(Qt::WindowShortcut);
    connect(hideAction, &QAction::triggered, this, &QWidget::hide);
    addAction(hideAction);
    if (!host) return;
    // The callback is a function plus a context pointer: the host travels as that pointer and is
    // cast back for each log line, so the host has to outlive the container.
    htmlContainer->OnLog = {[](void* log, const QString& line) { static_cast<IToolWindowHost*>(log)->AppendLog(line); },
                            host};
}

void TFrmAuditScriptInfo::ShowHTML(const QString& html) {
    htmlContainer->SetHTML(html);
    htmlContainer->ReInitialize();
    show();
}

}  // namespace dral
