// The module libdral_webview.so: the web engine's view behind TWebEngineView. Only this file
// links the engine; the program opens it at the first page it shows.
#include <memory>

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "ui/web_view_module.h"

namespace dral {
namespace {

// The exit code is only part of the text for a normal or an abnormal end; a crash or a kill gives
// none.
QString TerminationText(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
    switch (status) {
        case QWebEnginePage::NormalTerminationStatus: return QStringLiteral("ended, exit code %1").arg(exitCode);
        case QWebEnginePage::AbnormalTerminationStatus: return QStringLiteral("failed, exit code %1").arg(exitCode);
        case QWebEnginePage::CrashedTerminationStatus: return QStringLiteral("crashed");
        case QWebEnginePage::KilledTerminationStatus: return QStringLiteral("was killed");
    }
    // Reached only for a status outside the four cases above.
    return QStringLiteral("ended");
}

class TQtWebEngineView final : public TWebEngineView {
public:
    explicit TQtWebEngineView(QWidget* parent) : view_(std::make_unique<QWebEngineView>(parent)) {
        // Lets a page loaded from a file read other file URLs, as the pages shown need.
        view_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        // The handlers are tested for emptiness because signals may come before SetHandlers is
        // called.
        QObject::connect(view_.get(), &QWebEngineView::loadFinished, [this](bool ok) {
            if (loadFinished_) loadFinished_(ok);
        });
        QObject::connect(view_.get(), &QWebEngineView::renderProcessTerminated,
                         [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                             if (renderProcessEnded_) renderProcessEnded_(TerminationText(status, exitCode));
                         });
    }

    QWidget* Widget() override { return view_.get(); }
    void Load(const QUrl& url) override { view_->load(url); }
    void RunJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        // The wrapper owns `done` and calls it with the page's result once the script has run.
        view_->page()->runJavaScript(script, [done = std::move(done)](const QVariant& result) { done(result); });
    }
    void SetHandlers(std::function<void(bool)> loadFinished, std::function<void(const QString&)> renderProcessEnded) override {
        // A new pair replaces the old one; the next load or render-process end goes to it.
        loadFinished_ = std::move(loadFinished);
        renderProcessEnded_ = std::move(renderProcessEnded);
    }

private:
    std::function<void(bool)> loadFinished_;
    std::function<void(const QString&)> renderProcessEnded_;
    // Declared last so it goes first: its signals reach the handlers above.
    std::unique_ptr<QWebEngineView> view_;
};

}  // namespace
}  // namespace dral

// extern "C" with default visibility keeps the name unmangled and exported, so QLibrary::resolve
// finds it under kCreateWebEngineViewName.
extern "C" __attribute__((visibility("default"))) void DralCreateWebEngineView(
    QWidget* parent, std::unique_ptr<dral::TWebEngineView>& view) {
    view = std::make_unique<dral::TQtWebEngineView>(parent);
}
