// Building the audit-step info page.
#include "ui/audit_info_page.h"

#include <stdexcept>

#include <QFile>
#include <QRegularExpression>

// Q_INIT_RESOURCE has to be called from the global namespace, hence this wrapper outside dral.
static void InitWebLibraries() { Q_INIT_RESOURCE(dral_web_libraries); }

namespace dral {

// The script resources' names. ComposeWebPage inlines scripts in the order given, so this is the
// load order when the list is passed unchanged.
QStringList AuditInfoScriptResources() {
    return {QStringLiteral("QRB_JQUERY_JS"),    QStringLiteral("QRB_POPPER_JS"),
            QStringLiteral("QRB_BOOTSTRAP_JS"), QStringLiteral("QRB_BLUEBIRD_JS"),
            QStringLiteral("QRB_CHART_JS"),     QStringLiteral("QRB_SIGNATURE_PAD_JS"),
            QStringLiteral("QRB_HTML_2_PDF_JS")};
}

QString ReadWebResource(const QString& name) {
    // The resources live in a static library: they are registered at first use.
    static const bool registered = (InitWebLibraries(), true);
    (void)registered;
    QFile file(QStringLiteral(":/") + name);
    // A resource that cannot be opened throws, naming it; its content is read as UTF-8.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The resource " + name.toStdString() + " is missing");
    return QString::fromUtf8(file.readAll());
}

QString EscapeInlineScript(QString script) {
    // Each "</script", in any case, becomes "<\/script" with the original letters kept through \1.
    // For example, "</SCRIPT>" becomes "<\/SCRIPT>", so text inside an inline script cannot end
    // the element early.
    static const QRegularExpression end(QStringLiteral("</(script)"), QRegularExpression::CaseInsensitiveOption);
    return script.replace(end, QStringLiteral("<\\/\\1"));
}

// The CSS and every script go into the head before the body, so the libraries exist before any
// script in the body runs.
QString ComposeWebPage(const QString& body, const QString& customCss, const QStringList& scripts) {
    QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>");
    page += customCss;
    page += QStringLiteral("</style>");
    for (const QString& script : scripts) {
        page += QStringLiteral("<script>");
        page += EscapeInlineScript(script);
        page += QStringLiteral("</script>");
    }
    page += QStringLiteral("</head><body>");
    page += body;
    page += QStringLiteral("</body></html>");
    return page;
}

}  // namespace dral
