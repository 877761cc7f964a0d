// The main window's watch commands and the editor's code insight: the completion popup filled
// from the engine's code insight (or, while a script runs, from the editor's word list), the
// parameter hint, and the word list of the registered classes' method names.
#include <QToolBox>

#include "engine/core/class_members.h"
#include "engine/core/class_registry.h"
#include "engine/core/code_insight.h"
#include "engine/core/watches.h"
#include "engine/languages/scripter_language.h"
#include "project/script_host.h"
#include "ui/code_editor.h"
#include "ui/code_insight_model.h"
#include "ui/command_wrapper.h"
#include "ui/completion_popup.h"
#include "ui/form_main.h"
#include "ui/qt_text.h"
#include "ui/watch_handler.h"

namespace dral {

namespace {

// The scripter of the window's script host; null before the creation handler made the host.
TdiRarorezo* ScripterOf(const TFormMain& form) { return form.host ? &form.host->Scripter() : nullptr; }

}  // namespace

// With a selection, a new watch takes the selected text as its expression, and its row in the list
// is refreshed before the edit dialog opens. Without a selection, the add dialog asks for the
// expression. Either way the watch panel is brought forward afterwards.
void TFormMain::AddWatchCommand() {
    if (CodeMemo1->hasSelectedText()) {
        // The watch stays even when the dialog is cancelled.
        TdiRarorezoWatch* watch = watchHandler->AddWatch();
        watch->SetExpression(FromQString(CodeMemo1->selectedText()));
        watchHandler->UpdateItem(watchHandler->FindItemByWatch(watch));
        watchHandler->DlgEditWatch(*watch);
    } else {
        watchHandler->DlgAddWatch();
    }
    ViewWatchCommand();
}

// watchListPanelIndex is the page index that ToolBox::addItem returned when AddWatchListPanel
// added the watch panel.
void TFormMain::ViewWatchCommand() { ToolBox->setCurrentIndex(watchListPanelIndex); }

// The qualified call reaches the namespace function; an unqualified name here would find this
// member and call itself.
bool TFormMain::AcceptMethod(const TdiMethod& method) { return dral::AcceptMethod(method); }

// Needs the script host: ScripterOf's result is dereferenced without a check, and FormCreate calls
// this after creating the host. A name accepted in several classes appears once per class, and the
// case-insensitive sort puts for example "add" and "Add" side by side.
void TFormMain::FillAutoCompletionList() {
    autoCompletionWords_.clear();
    const TdiClasses& classes = *ScripterOf(*this)->Classes();
    for (int i = 0; i < classes.Count(); ++i) {
        const TdiMethods& methods = classes.GetItem(i)->Methods();
        for (int m = 0; m < methods.Count(); ++m) {
            const TdiMethod& method = *methods.GetItem(m);
            if (AcceptMethod(method)) autoCompletionWords_ << QString::fromStdString(method.Name());
        }
    }
    autoCompletionWords_.sort(Qt::CaseInsensitive);
}

// The insert callback uses FCodeInsightContext, which FormCreate creates just before this. Typing
// "." opens the completion list and "(" the parameter hint, each run through RunCommand like the
// popup's own requests.
void TFormMain::CreateCodeInsight() {
    completionPopup_ = new TCompletionPopup(*CodeMemo1);
    completionPopup_->OnInsert = [this](const QString& entry) { return CodeMemo1InsertAutoCompletionEntry(entry); };
    completionPopup_->OnRequestList = [this] { RunCommand([this] { ShowCompletionList(); }); };
    completionPopup_->OnRequestParameterHint = [this] { RunCommand([this] { ShowParameterHint(); }); };
    connect(CodeMemo1, &QsciScintillaBase::SCN_CHARADDED, this, [this](int character) {
        if (character == '.') RunCommand([this] { ShowCompletionList(); });
        if (character == '(') RunCommand([this] { ShowParameterHint(); });
    });
}

// Turns the caret's line and column into one position within the whole editor text, the form the
// code insight takes.
std::int32_t TFormMain::CodeInsightCaret() const {
    int line = 0;
    int index = 0;
    CodeMemo1->getCursorPosition(&line, &index);
    return CodeInsightPosition(CodeMemo1->text(), line, index);
}

// Returns false, leaving list and index untouched, when there is no editor or scripter, a run is
// active, or there is no current script; ShowCompletionList then falls back to the word list.
// Otherwise the engine fills the entries and the preselected index, with -1 meaning none. Each
// entry's text gets the prefix and image of its kind.
bool TFormMain::CodeMemo1GetAutoCompletionListIndex(std::vector<TCompletionItem>& list, int& index) {
    TdiRarorezo* scripter = ScripterOf(*this);
    if (!CodeMemo1 || !scripter || scripter->Running() || !scripter->CurrentScript()) return false;
    list.clear();
    TScripterCodeInsight insight(*scripter->CurrentScript(), CodeInsightSource(CodeMemo1->text()));
    insight.SetAvoidRecompilation(false);
    insight.SetContext(FCodeInsightContext.get());
    std::int32_t selected = -1;
    const TCompletionList entries = insight.CreateCodeCompletionList(CodeInsightCaret(), selected);
    index = selected;
    list.reserve(entries.size());
    for (const TCompletionEntry& entry : entries) {
        const TCompletionDress dress = CompletionDressOf(entry.Kind);
        list.push_back({QString::fromLatin1(dress.prefix) + ToQString(entry.Text), dress.image});
    }
    return true;
}

void TFormMain::ShowCompletionList() {
    std::vector<TCompletionItem> list;
    int index = -1;
    if (!CodeMemo1GetAutoCompletionListIndex(list, index)) {
        // The engine is busy with a run (or has no script): the editor's own word list.
        list.clear();
        // Every word gets image 0, and nothing is preselected.
        list.reserve(static_cast<std::size_t>(autoCompletionWords_.size()));
        for (const QString& word : autoCompletionWords_) list.push_back({word, 0});
        index = -1;
    }
    // The name typed before the caret is part of what the list replaces.
    const int caret = static_cast<int>(CodeMemo1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    // For example, with "obj.Ge" and the caret after "Ge" at position 6, the word start is 4, so
    // choosing an entry replaces "Ge".
    const int start =
        static_cast<int>(CodeMemo1->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, caret, true));
    completionPopup_->Open(list, index, start);
}

// Records the chosen entry under the last used token in the shared context, then clears the token;
// the trimmed text is what the popup inserts.
QString TFormMain::CodeMemo1InsertAutoCompletionEntry(const QString& entry) {
    const QString trimmed = TrimCompletionEntry(entry);
    FCodeInsightContext->LastEntries().Add(FCodeInsightContext->LastUsedToken(), FromQString(trimmed));
    FCodeInsightContext->SetLastUsedToken(UString());
    return trimmed;
}

// Without a current script, hint and handled stay as the caller set them, so no hint is shown.
void TFormMain::CodeMemo1GetParameterHint(const UString& token, QString& hint, bool& handled) {
    TdiRarorezo* scripter = ScripterOf(*this);
    if (!scripter || !scripter->CurrentScript()) return;
    TScripterCodeInsight insight(*scripter->CurrentScript(), CodeInsightSource(CodeMemo1->text()));
    insight.SetContext(FCodeInsightContext.get());
    hint = ToQString(insight.GetParameterHint(token, CodeInsightCaret()));
    handled = true;
}

// The first insight, scoped to the block, finds the called routine's token and is destroyed before
// CodeMemo1GetParameterHint builds its own to produce the text. An empty hint shows nothing.
void TFormMain::ShowParameterHint() {
    TdiRarorezo* scripter = ScripterOf(*this);
    if (!scripter || scripter->Running() || !scripter->CurrentScript()) return;
    UString token;
    std::int32_t argument = 0;
    {
        TScripterCodeInsight insight(*scripter->CurrentScript(), CodeInsightSource(CodeMemo1->text()));
        insight.SetContext(FCodeInsightContext.get());
        if (!insight.GetParameterHintInfo(CodeInsightCaret(), token, argument)) return;
    }
    QString hint;
    bool handled = false;
    CodeMemo1GetParameterHint(token, hint, handled);
    if (handled && !hint.isEmpty()) CodeMemo1->ShowParameterHint(hint);
}

}  // namespace dral
