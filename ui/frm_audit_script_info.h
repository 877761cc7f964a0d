// `TFrmAuditScriptInfo`: the window that shows the HTML an audit-step script handed to the info
// view. Made hidden at program start; an audit-step run that asked for it shows it with a fresh
// page; closing it or Escape only hides it.
#pragma once

#include <string>

#include <QWidget>

#include "ui/strelby_web_container.h"

namespace dral {

class TFormMain;

class TFrmAuditScriptInfo : public QWidget {
public:
    explicit TFrmAuditScriptInfo(QWidget* parent = nullptr);

    // Shows `html` in a freshly built page, without blocking.
    void ShowHTML(const QString& html);
    // Makes the main window's audit-step runs show their HTML here and log into its pane.
    void Attach(TFormMain& form);

    TStrelbyWebContainer* htmlContainer;
};

}  // namespace dral
