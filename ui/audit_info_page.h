// The page of the audit-step info window: the body a script left, with the style sheet and the
// script libraries the mobile application offers such pages, embedded in the program as Qt
// resources and read anew for every page.
#pragma once

#include <QString>
#include <QStringList>

namespace dral {

// The resource names of the seven script libraries, in the order the page loads them.
QStringList AuditInfoScriptResources();
// The UTF-8 text of the embedded resource `name` (e.g. "QRB_JQUERY_JS"); throws when missing.
QString ReadWebResource(const QString& name);

// The page: character set, the style sheet in a <style>, each script inline in a <script> of
// its own in the given order, then the body unchanged.
QString ComposeWebPage(const QString& body, const QString& customCss, const QStringList& scripts);
// A script text safe inside <script>: every "</script" (any case) is written "<\/script".
QString EscapeInlineScript(QString script);

}  // namespace dral
