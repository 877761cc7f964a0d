// The web control of the audit-step info window.
#include "ui/strelby_web_container.h"

#include <exception>

#include <QFile>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/audit_info_page.h"

namespace dral {

TStrelbyWebContainer::TStrelbyWebContainer(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The view goes before the widget's children are deleted (it is one of them).
TStrelbyWebContainer::~TStrelbyWebContainer() { view_.reset(); }

QString TStrelbyWebContainer::GetCustomCSS() const {
    return ReadWebResource(QStringLiteral("QRB_BOOTSTRAP_CSS")) + QLatin1Char('\r');
}

void TStrelbyWebContainer::LoadLinks(QStringList& links) const {
    for (const QString& name : AuditInfoScriptResources()) links.append(ReadWebResource(name));
}

void TStrelbyWebContainer::Log(const QString& line) {
    if (OnLog) OnLog(line);
}

void TStrelbyWebContainer::ReInitialize() {
    if (failed_) {
        view_.reset();
        failed_ = false;
    }
    if (!view_) {
        QString error;
        view_ = CreateWebEngineView(this, error);
        if (!view_) {
            Log(error);
            return;
        }
        layout()->addWidget(view_->Widget());
        view_->SetHandlers(
            [this](bool ok) {
                if (!ok) {
                    failed_ = true;
                    Log(QStringLiteral("The info page did not load: %1").arg(pageFile_));
                }
                if (OnLoadFinished) OnLoadFinished(ok);
            },
            [this](const QString& reason) {
                failed_ = true;
                Log(QStringLiteral("The info page's render process %1").arg(reason));
            });
    }
    QString page;
    try {
        QStringList links;
        LoadLinks(links);
        page = ComposeWebPage(GetBody(), GetCustomCSS(), links);
    } catch (const std::exception& error) {
        Log(QString::fromUtf8(error.what()));
        return;
    }
    // A file, not a data URL: those are capped at 2 MB and the libraries alone are over 1 MB.
    // Each page gets a new name so that nothing of the last one is reused.
    const QString previous = pageFile_;
    pageFile_ = folder_.filePath(QStringLiteral("page%1.html").arg(++pageCount_));
    QFile file(pageFile_);
    if (!file.open(QIODevice::WriteOnly) || file.write(page.toUtf8()) < 0 || !file.flush()) {
        Log(QStringLiteral("Cannot write the info page %1: %2").arg(pageFile_, file.errorString()));
        return;
    }
    file.close();
    if (!previous.isEmpty()) QFile::remove(previous);
    view_->Load(QUrl::fromLocalFile(pageFile_));
}

}  // namespace dral
