// Opening the web view module.
#include "ui/web_view_module.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace dral {
namespace {

QString& ModuleOverride() {
    static QString path;
    return path;
}

QString ModulePath() {
    if (!ModuleOverride().isEmpty()) return ModuleOverride();
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libdral_webview.so");
    if (QFileInfo::exists(beside)) return beside;
    return QStringLiteral(DRAL_WEBVIEW_MODULE);
}

}  // namespace

void SetWebViewModuleForTesting(const QString& path) { ModuleOverride() = path; }

std::unique_ptr<TWebEngineView> CreateWebEngineView(QWidget* parent, QString& error) {
    // The engine refuses to start as root with its sandbox on.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The library stays loaded for the rest of the process: the engine cannot be unloaded.
    QLibrary library(ModulePath());
    auto create = reinterpret_cast<TCreateWebEngineView>(library.resolve(kCreateWebEngineViewName));
    if (!create) {
        error = QStringLiteral("Cannot open the web view module %1: %2").arg(library.fileName(), library.errorString());
        return nullptr;
    }
    std::unique_ptr<TWebEngineView> view;
    create(parent, view);
    return view;
}

bool WebEngineLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("libQt6WebEngine");
}

}  // namespace dral
