// The web engine's view as the rest of the interface sees it. The view lives in a module of its
// own (libdral_webview.so, ui/webview/), opened with QLibrary at the first page shown: linking
// the engine would slow every start of the program by a fifth of a second.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QUrl>
#include <QVariant>

class QWidget;

namespace dral {

class TWebEngineView {
public:
    virtual ~TWebEngineView() = default;
    // The view's widget, a child of the parent given at creation.
    virtual QWidget* Widget() = 0;
    // Navigates to `url`; pages may load other local files.
    virtual void Load(const QUrl& url) = 0;
    // Runs `script` in the page; `done` gets its result.
    virtual void RunJavaScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    // Called when a load ends (false: it failed) and when the page's render process ends
    // without being asked to (the reason as text).
    virtual void SetHandlers(std::function<void(bool ok)> loadFinished,
                             std::function<void(const QString& reason)> renderProcessEnded) = 0;
};

// The module's one exported routine: makes a view as a child of `parent` into `view`.
using TCreateWebEngineView = void (*)(QWidget* parent, std::unique_ptr<TWebEngineView>& view);
inline constexpr const char* kCreateWebEngineViewName = "DralCreateWebEngineView";

// Opens the module (beside the program, else where the build put it) and makes a view; on
// failure answers null and puts the module's path and the reason into `error`.
std::unique_ptr<TWebEngineView> CreateWebEngineView(QWidget* parent, QString& error);

// Tests point the loader at another module file (empty: the usual places).
void SetWebViewModuleForTesting(const QString& path);

// Whether an engine library is mapped into this process.
bool WebEngineLoaded();

}  // namespace dral
