// `TFrmAuditScriptInfo`: the window that shows the HTML an audit-step script handed to the info
// view. Made hidden at program start; an audit-step run that asked for it shows it with a fresh
// page; closing it or Escape only hides it.
#pragma once

#include <string>

#include <QWidget>

#include "ui/strelby_web_container.h"

namespace dral {

class IToolWindowHost;

class TFrmAuditScriptInfo : public QWidget {
public:
    // A window of its own over `host`'s window, whose log pane takes the page's problems; none
    // without a host.
    explicit TFrmAuditScriptInfo(IToolWindowHost* host);

    // Shows `html` in a freshly built page, without blocking.
    void ShowHTML(const QString& html);

    TStrelbyWebContainer* htmlContainer;
};

}  // namespace dral
