// `IToolWindowHost`: what the tool windows ask of the window they stand over (the main window
// implements it): the project, the editor's text, refreshing the debug-property panel and the
// class mappings, the question about unsaved work, loading a project file, and the log pane.
// The tool windows take it instead of the main window, which knows them.
#pragma once

#include <string>

class QString;
class QWidget;

namespace dral {

class TProject;

class IToolWindowHost {
public:
    // The window the tool windows are made over (their parent).
    virtual QWidget* HostWindow() = 0;
    // The project the workbench works on.
    virtual TProject& Project() = 0;
    // Replaces the editor's whole text as one undoable edit.
    virtual void ReplaceEditorText(const QString& text) = 0;
    // Rebuilds the debug-property panel from the project.
    virtual void FillDebugProperties() = 0;
    // Refreshes the item-class and value-list panels from the class mappings.
    virtual void FillClassMappings() = 0;
    // The question about unsaved work before something replaces it; whether the caller may go
    // on. A failed save raises its error.
    virtual bool ConfirmDiscardOrSave() = 0;
    // The question about a running (or paused) script before something ends it; Yes ends the
    // run. Whether the caller may go on.
    virtual bool ConfirmEndRun() = 0;
    // Loads the project file `file` without asking; a file that cannot be read raises. While a
    // halted run still unwinds, the load follows when it has ended.
    virtual void LoadProject(const std::string& file) = 0;
    // Appends a line to the log pane.
    virtual void AppendLog(const QString& line) = 0;

protected:
    ~IToolWindowHost() = default;
};

}  // namespace dral
