// `TStrelbyWebContainer`: the web control of the audit-step info window. It holds the page's
// body and composes the page from body, style sheet and script libraries; the engine's view
// inside it is made at the first re-initialisation, from the web view module.
#pragma once

#include <functional>
#include <memory>

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/callback.h"
#include "ui/web_view_module.h"

namespace dral {

class TStrelbyWebContainer : public QWidget {
public:
    explicit TStrelbyWebContainer(QWidget* parent = nullptr);
    ~TStrelbyWebContainer() override;

    const QString& HTML() const { return FHTML; }
    // Plain setter: the page is rebuilt by ReInitialize.
    void SetHTML(const QString& value) { FHTML = value; }

    QString GetBody() const { return FHTML; }
    // The Bootstrap style sheet followed by one carriage return.
    QString GetCustomCSS() const;
    // Appends the seven script libraries' texts, in their loading order, to `links`.
    void LoadLinks(QStringList& links) const;

    // Rebuilds the page from body, style sheet and links and loads it, making the engine's view
    // first when there is none (or the last one failed). Problems go to OnLog, one line each.
    void ReInitialize();

    // The engine's view; null before the first re-initialisation or when the module is missing.
    TWebEngineView* View() const { return view_.get(); }
    // The file the current page was written to.
    QString PageFile() const { return pageFile_; }

    TCallback<void(const QString& line)> OnLog;
    // Called at the end of every page load (tests and benchmarks wait for it).
    std::function<void(bool ok)> OnLoadFinished;

private:
    void Log(const QString& line);

    QString FHTML;
    QTemporaryDir folder_;
    QString pageFile_;
    int pageCount_ = 0;
    bool failed_ = false;
    std::unique_ptr<TWebEngineView> view_;
};

}  // namespace dral
