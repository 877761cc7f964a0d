// Completion lists and parameter hints: bracket-aware scanning of the editor text, resolution of
// an identifier chain to a registered class, and the entries with their hint texts.
#include "engine/core/code_insight.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/class_registry.h"
#include "engine/core/default_instances.h"
#include "engine/core/script_info.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter.h"
#include "platform/case_mapping.h"
#include "platform/text_trim.h"

namespace dral {

// Called for each candidate with the owning class name, empty for routines and variables; the text
// it leaves is what gets listed and deduplicated.
TCallback<void(const UString& className, UString& text)> OnGlobalAddCodeCompletionItem;

namespace {

// A routine of this name is never offered.
constexpr std::u16string_view kMainRoutineName = u"___MAIN___";

UString Utf16(const std::string& utf8) { return UString::FromUtf8(utf8); }
std::u16string Upper(std::u16string_view text) { return UpperCaseKeepingLength(text); }

// Compares without regard to case; an empty prefix matches every name.
bool StartsWithText(std::u16string_view text, std::u16string_view prefix) {
    return prefix.size() <= text.size() && Upper(text.substr(0, prefix.size())) == Upper(prefix);
}

// A class for a declared class that carries a host class reference, loaded on demand.
TdiClass* LoadedClass(TdiClass* declared, const UString& declaredName) {
    // Without a class reference or a collection on the declared class, no lookup happens and the
    // result is null.
    if (!declared || !declared->ClassRef() || !declared->Collection()) return nullptr;
    TdiClass* found = nullptr;
    declared->Collection()->TestCheckLoaded(declared->ClassRef(), found, declaredName.ToUtf8());
    return found;
}

// The registry of the unit, for loading result classes on demand.
TdiClass* LoadedClass(TdiClasses* classes, const rt::ClassType* classRef, const std::string& name) {
    if (!classes || !classRef) return nullptr;
    TdiClass* found = nullptr;
    classes->TestCheckLoaded(classRef, found, name);
    return found;
}

// The pointer held by the symbol, or null when it is empty; it becomes part of the deduplication
// key.
const void* SymbolAddress(const TCompletionSymbol& symbol) {
    return std::visit([](auto value) -> const void* {
        if constexpr (std::is_same_v<decltype(value), std::monostate>) return nullptr;
        else return value;
    }, symbol);
}

// The row (1-based) of an instruction in the editor text.
std::int32_t InstructionRow(const TdiScript& script, const TStringList& text, const TSimplifiedCode* code) {
    // Expanded debug info gives a 0-based line, shifted by one; otherwise vDebugInfo is a
    // character offset converted against the editor text.
    if (script.ExpandedDebugInfo()) return LineNumberFromInstruction(code) + 1;
    std::int32_t row = 0;
    std::int32_t col = 0;
    RowColOfTextOffset(text, code->vDebugInfo, row, col);
    return row;
}

}  // namespace

// The list under construction and the entries it has, so that a symbol is listed once.
struct TScripterCodeInsight::ListBuilder {
    TCompletionList List;
    std::unordered_set<std::u16string> Seen;

    void Add(const UString& className, const UString& name, TCompletionSymbol symbol) {
        UString text = name;
        if (OnGlobalAddCodeCompletionItem) OnGlobalAddCodeCompletionItem(className, text);
        // Same object and same text (without regard to case): already listed.
        const auto address = reinterpret_cast<std::uintptr_t>(SymbolAddress(symbol));
        // Key: upper-cased text, a NUL, then the symbol address in four 16-bit pieces, so "count"
        // and "COUNT" of one property collapse while two classes each with a Count keep both; the
        // first added wins.
        std::u16string key = Upper(text.View());
        key.push_back(u'\0');
        for (int shift = 0; shift < 64; shift += 16) key.push_back(static_cast<char16_t>(address >> shift));
        if (!Seen.insert(std::move(key)).second) return;
        List.push_back({text, symbol, 0});
    }
};

// Appends a token and value pair and returns the entry as stored.
TCodeCompletionEntry& TCodeCompletionEntries::Add(const UString& token, const UString& value) {
    return FItems.emplace_back(TCodeCompletionEntry{token, value});
}

// The script is held by reference and must outlive this object; positions and rows are measured
// against FSource.
TScripterCodeInsight::TScripterCodeInsight(TdiScript& script, const UString& source) : FIntScript(script) {
    FSource.SetText(source.View());
}

// --- scanning ---

void TScripterCodeInsight::SetIgnorePairs(const std::vector<TIgnorePair>& pairs) {
    FIgnorePairs = pairs;
    FIgnoreLevel.assign(pairs.size(), 0);
}

// First pair with a positive counter, or -1; a group opens only while none is open, so at most one
// counter is positive.
std::int32_t TScripterCodeInsight::IgnoringIndex() const {
    for (std::size_t k = 0; k < FIgnoreLevel.size(); ++k)
        if (FIgnoreLevel[k] > 0) return static_cast<std::int32_t>(k);
    return -1;
}

// Steps back from 1-based p to the nearest character outside any group and leaves p on it; a
// closing character skips back past its partner, so in "a(b)" from p 5 it returns 'a' with p 1. At
// the start it returns '\0' with p 0.
char16_t TScripterCodeInsight::PreviousChar(std::u16string_view s, std::int32_t& p) {
    std::fill(FIgnoreLevel.begin(), FIgnoreLevel.end(), 0);
    if (p > static_cast<std::int32_t>(s.size()) + 1) p = static_cast<std::int32_t>(s.size()) + 1;
    for (--p; p > 0; --p) {
        const char16_t c = s[static_cast<std::size_t>(p - 1)];
        std::int32_t k = IgnoringIndex();
        if (k < 0) {
            for (std::size_t j = 0; j < FIgnorePairs.size(); ++j) {
                if (FIgnorePairs[j].Close == c) {
                    ++FIgnoreLevel[j];
                    break;
                }
            }
            if (IgnoringIndex() < 0) return c;
            continue;
        }
        const TIgnorePair& pair = FIgnorePairs[static_cast<std::size_t>(k)];
        if (c == pair.Open) --FIgnoreLevel[static_cast<std::size_t>(k)];
        else if (c == pair.Close) ++FIgnoreLevel[static_cast<std::size_t>(k)];
    }
    p = 0;
    return u'\0';
}

// Steps forward and leaves p on the returned character; an opening character is never returned,
// and its group's closing one only when skipGroups is false. Past the end p is length + 1 and '\0'
// comes back.
char16_t TScripterCodeInsight::NextChar(std::u16string_view s, std::int32_t& p, bool skipGroups) {
    std::fill(FIgnoreLevel.begin(), FIgnoreLevel.end(), 0);
    if (p < 0) p = 0;
    const auto length = static_cast<std::int32_t>(s.size());
    for (++p; p <= length; ++p) {
        const char16_t c = s[static_cast<std::size_t>(p - 1)];
        std::int32_t k = IgnoringIndex();
        if (k < 0) {
            bool opened = false;
            for (std::size_t j = 0; j < FIgnorePairs.size(); ++j) {
                if (FIgnorePairs[j].Open == c) {
                    ++FIgnoreLevel[j];
                    opened = true;
                    break;
                }
            }
            if (!opened) return c;
            continue;
        }
        const TIgnorePair& pair = FIgnorePairs[static_cast<std::size_t>(k)];
        std::int32_t& level = FIgnoreLevel[static_cast<std::size_t>(k)];
        // Close is tested before open, so a pair of equal characters such as quotes ends its group
        // instead of nesting.
        if (c == pair.Close) {
            --level;
            if (level == 0 && !skipGroups) return c;
        } else if (c == pair.Open) {
            ++level;
        }
    }
    p = length + 1;
    return u'\0';
}

// For "x:=a(b).c" and pos 10 the walk back skips "(b)" and stops at '=', and the walk forward
// yields "a.c", provided IsQualifiedIdentifierChar accepts letters and dots but not '='.
UString TScripterCodeInsight::ExtractExpression(std::u16string_view s, std::int32_t pos) {
    SetIgnorePairs({{u'[', u']'}, {u'(', u')'}, {u'{', u'}'}});
    // `pos` is the index of the character after the chain's end (the caret's input position):
    // the walk back starts with the character before it.
    if (pos <= 0 || pos > static_cast<std::int32_t>(s.size()) + 1) return UString();
    TdiScriptRefactor& refactor = FIntScript.Refactor();
    std::int32_t p = pos;
    // Each step skips a whole group; the walk ends on the first character outside the chain, or at
    // p 0.
    for (;;) {
        const char16_t c = PreviousChar(s, p);
        if (c == u'\0' || !refactor.IsQualifiedIdentifierChar(c)) break;
    }
    std::u16string chain;
    for (char16_t c = NextChar(s, p, true); c != u'\0' && refactor.IsQualifiedIdentifierChar(c);
         c = NextChar(s, p, true)) {
        chain += c;
    }
    return UString(std::u16string_view(chain));
}

// Splits without regard to case and trims each part; empty sep or text gives no parts. "a..b"
// gives "a", "" and "b", and a trailing separator adds no empty part: "Form1." gives just "Form1".
std::vector<UString> TScripterCodeInsight::SplitList(const UString& s, std::u16string_view sep) {
    std::vector<UString> parts;
    const std::u16string_view text = s.View();
    if (sep.empty()) return parts;
    const std::u16string upperSep = Upper(sep);
    std::size_t cut = 0;
    for (std::size_t i = 0; i + sep.size() <= text.size();) {
        if (Upper(text.substr(i, sep.size())) == upperSep) {
            parts.push_back(UString(Trim(text.substr(cut, i - cut))));
            i += sep.size();
            cut = i;
        } else {
            ++i;
        }
    }
    if (cut < text.size()) parts.push_back(UString(Trim(text.substr(cut))));
    return parts;
}

// --- resolution ---

const TdiRoutineInfo* TScripterCodeInsight::FindScopeRoutine(std::int32_t inputPos) const {
    // The scope is the routine declared nearest strictly above the caret's row: declarations on
    // rows 3 and 10 with the caret on row 12 give distances 9 and 2, so row 10 wins; a routine on
    // the caret's own row is never chosen, and a tie keeps the earlier routine.
    std::int32_t caretRow = 0;
    std::int32_t caretCol = 0;
    RowColOfTextOffset(FSource, inputPos, caretRow, caretCol);
    const TdiRoutinesInfo& routines = FIntScript.ScriptInfo().Routines();
    const TdiRoutineInfo* best = nullptr;
    std::int32_t bestDistance = 0;
    for (std::int32_t i = 0; i < routines.Count(); ++i) {
        const TdiRoutineInfo* routine = routines.GetItem(i);
        if (!routine->DeclarationInstruction()) continue;
        const std::int32_t distance = caretRow - InstructionRow(FIntScript, FSource, routine->DeclarationInstruction());
        if (distance > 0 && (!best || distance < bestDistance)) {
            best = routine;
            bestDistance = distance;
        }
    }
    return best;
}

// A property is tried before a method, so it hides a method of the same name; the class's own
// registry is used, or the script's when it has none.
TdiClass* TScripterCodeInsight::FindResultClass(TdiClass* cls, const UString& name) const {
    if (!cls) return nullptr;
    const std::string key = name.ToUtf8();
    TdiClasses* classes = cls->Collection() ? cls->Collection() : FIntScript.Classes();
    if (const TdiProperty* property = cls->PropertyByName(key); property && property->PropertyClass()) {
        return LoadedClass(classes, property->PropertyClass(), property->PropertyClassName());
    }
    if (const TdiMethod* method = cls->MethodByName(key); method && method->ResultClass()) {
        return LoadedClass(classes, method->ResultClass(), method->ResultClassName());
    }
    return nullptr;
}

// Order without a class: scope local, the script's default instances, the host's, globals, then a
// function's result class. A matching local or global ends the search even when its class does not
// load.
TdiClass* TScripterCodeInsight::FindAnyResultClass(TdiClass* cls, const UString& name,
                                                   const TdiRoutineInfo* scope) const {
    if (cls) return FindResultClass(cls, name);
    if (scope) {
        if (const TdiVariableInfo* local = scope->VariableByName(name)) {
            return LoadedClass(local->DeclaredClass(), local->GetDeclaredClassName());
        }
    }
    auto fromInstances = [&](const TdiObjects* instances) -> TdiClass* {
        // Last instance first; a null list starts at -1 and is skipped.
        for (int i = instances ? instances->Count() - 1 : -1; i >= 0; --i) {
            if (TdiClass* found = FindResultClass(instances->GetItem(i)->diClass(), name)) return found;
        }
        return nullptr;
    };
    if (TdiClass* found = fromInstances(&FIntScript.DefInstances())) return found;
    if (TdiClass* found = fromInstances(FIntScript.Host()->ScripterDefaultInstances())) return found;
    TdiScriptInfo& symbols = FIntScript.ScriptInfo();
    if (const TdiVariableInfo* global = symbols.Globals().FindByName(name)) {
        return LoadedClass(global->DeclaredClass(), global->GetDeclaredClassName());
    }
    if (const TdiRoutineInfo* routine = symbols.RoutineByName(name); routine && routine->IsFunction()) {
        return LoadedClass(routine->ResultClass(), routine->GetResultClassName());
    }
    return nullptr;
}

void TScripterCodeInsight::FillMatchingItems(TdiClass* cls, const UString& prefix, ListBuilder& list) const {
    if (!cls) return;
    const UString className = Utf16(cls->Name());
    for (int i = 0; i < cls->Properties().Count(); ++i) {
        const TdiProperty* property = cls->Properties().GetItem(i);
        const UString name = Utf16(property->Name());
        if (StartsWithText(name.View(), prefix.View())) list.Add(className, name, property);
    }
    for (int i = 0; i < cls->Methods().Count(); ++i) {
        const TdiMethod* method = cls->Methods().GetItem(i);
        const UString name = Utf16(method->Name());
        if (StartsWithText(name.View(), prefix.View())) list.Add(className, name, method);
    }
}

// Without a class, members of both default instance lists, routines, globals and the scope's
// locals all go in, in that order, and the builder keeps the first of any duplicate.
void TScripterCodeInsight::FillAllMatchingItems(TdiClass* cls, const UString& prefix, ListBuilder& list,
                                                const TdiRoutineInfo* scope) const {
    if (cls) {
        FillMatchingItems(cls, prefix, list);
        return;
    }
    auto fromInstances = [&](const TdiObjects* instances) {
        for (int i = instances ? instances->Count() - 1 : -1; i >= 0; --i)
            FillMatchingItems(instances->GetItem(i)->diClass(), prefix, list);
    };
    fromInstances(&FIntScript.DefInstances());
    fromInstances(FIntScript.Host()->ScripterDefaultInstances());
    TdiScriptInfo& symbols = FIntScript.ScriptInfo();
    for (std::int32_t i = 0; i < symbols.Routines().Count(); ++i) {
        const TdiRoutineInfo* routine = symbols.Routines().GetItem(i);
        if (routine->Name().View() == kMainRoutineName) continue;
        if (StartsWithText(routine->Name().View(), prefix.View())) list.Add(UString(), routine->Name(), routine);
    }
    auto fromVariables = [&](const TdiVariablesInfo& variables) {
        for (std::int32_t i = 0; i < variables.Count(); ++i) {
            const TdiVariableInfo* variable = variables.GetItem(i);
            if (StartsWithText(variable->VarName().View(), prefix.View())) list.Add(UString(), variable->VarName(), variable);
        }
    };
    fromVariables(symbols.Globals());
    if (scope) fromVariables(scope->Variables());
}

// --- lists ---

std::int32_t TScripterCodeInsight::CalculateDefaultIndex(const TCompletionList& list, const UString& chain,
                                                         const UString& prefix) {
    // Stores the upper-cased chain as the last used token, then searches the remembered entries
    // from the last back for one with this chain whose value starts with the prefix (any, when the
    // prefix is empty); the first such value found in the list gives the index.
    if (!FContext) return -1;
    const std::u16string upperChain = Upper(chain.View());
    const std::u16string upperPrefix = Upper(prefix.View());
    FContext->SetLastUsedToken(UString(std::u16string_view(upperChain)));
    const TCodeCompletionEntries& entries = FContext->LastEntries();
    for (std::int32_t i = entries.Count() - 1; i >= 0; --i) {
        const TCodeCompletionEntry& entry = entries.GetItem(i);
        if (Upper(entry.Token.View()) != upperChain) continue;
        const std::u16string value = Upper(entry.Value.View());
        if (!upperPrefix.empty() && !value.starts_with(upperPrefix)) continue;
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (Upper(list[j].Text.View()) == value) return static_cast<std::int32_t>(j);
        }
    }
    return -1;
}

// An empty symbol gives an empty hint.
UString TScripterCodeInsight::GetParameterHintFromObject(const TCompletionSymbol& symbol) const {
    TdiScriptRefactor& refactor = FIntScript.Refactor();
    if (auto property = std::get_if<const TdiProperty*>(&symbol)) return refactor.BuildPropertyHint(**property);
    if (auto method = std::get_if<const TdiMethod*>(&symbol)) return refactor.BuildMethodHint(**method);
    if (auto variable = std::get_if<const TdiVariableInfo*>(&symbol)) return refactor.BuildVariableHint(**variable);
    if (auto routine = std::get_if<const TdiRoutineInfo*>(&symbol)) return refactor.BuildRoutineHint(**routine);
    return UString();
}

// Properties and variables get the hint in brackets, methods and routines in parentheses, then ":
// " and the type if known: property Items with hint Index and type TObject becomes "Items[Index]:
// TObject".
void TScripterCodeInsight::AddParameterHints(TCompletionList& list) const {
    for (TCompletionEntry& entry : list) {
        const UString hint = GetParameterHintFromObject(entry.Symbol);
        const bool bracketed = std::holds_alternative<const TdiProperty*>(entry.Symbol) ||
                               std::holds_alternative<const TdiVariableInfo*>(entry.Symbol);
        if (!hint.IsEmpty()) {
            entry.Text = entry.Text + UString(bracketed ? u"[" : u"(") + hint + UString(bracketed ? u"]" : u")");
        }
        UString type;
        if (auto routine = std::get_if<const TdiRoutineInfo*>(&entry.Symbol)) type = (*routine)->GetResultTypeDecl();
        else if (auto variable = std::get_if<const TdiVariableInfo*>(&entry.Symbol)) type = (*variable)->TypeDecl();
        else if (auto property = std::get_if<const TdiProperty*>(&entry.Symbol)) type = Utf16((*property)->PropTypeName());
        else if (auto method = std::get_if<const TdiMethod*>(&entry.Symbol)) type = Utf16((*method)->ResultTypeName());
        if (!type.IsEmpty()) entry.Text = entry.Text + UString(u": ") + type;
    }
}

// Compiles the editor text instead of the stored source.
void TScripterCodeInsight::Recompile(const UString& token, std::int32_t inputPos) {
    TdiCustomScripter* scripter = FIntScript.Scripter();
    if ((scripter && scripter->Running()) || FAvoidRecompilation) return;
    std::u16string text = FSource.Text();
    // The dot just typed would leave the text without a name after it.
    if (token.View().ends_with(u'.') && inputPos >= 2 && static_cast<std::size_t>(inputPos - 2) < text.size()) {
        // "Form1." with inputPos 7 erases index 5, the dot.
        text.erase(static_cast<std::size_t>(inputPos - 2), 1);
    }
    TStringList& parserLines = FIntScript.Parser().Strings();
    parserLines.SetText(text);
    // Its destructor restores the parser lines from SourceCode and clears the silent-compiled
    // flag, even if SilentCompile throws.
    struct RestoreSource {
        TdiScript& script;
        ~RestoreSource() {
            script.Parser().Strings().Assign(script.SourceCode());
            script.SetSilentCompiled(false);
        }
    } restore{FIntScript};
    FIntScript.SilentCompile();
}

// Every part but the last resolves to a class; the last is a prefix matched against that class, or
// against everything in scope for a single part. A middle part that does not resolve leaves the
// list empty.
TCompletionList TScripterCodeInsight::GetCompletionListFromToken(const UString& token, bool exactMatch,
                                                                 std::int32_t inputPos, std::int32_t& defaultIndex) {
    defaultIndex = -1;
    UString chain;
    {
        // The parse for the editor ends at the caret; the target goes back to 0 however it ends.
        struct TargetScope {
            TdiScriptParser& parser;
            ~TargetScope() { parser.SetTargetPos(0); }
        } target{FIntScript.Parser()};
        FIntScript.Parser().SetTargetPos(inputPos - 1);
        Recompile(token, inputPos);
    }
    const TdiRoutineInfo* scope = FindScopeRoutine(inputPos);
    ListBuilder builder;
    std::vector<UString> parts = SplitList(token, u".");
    // An empty last part matches every name: "Form1." gives "Form1" and "".
    if (parts.empty() || token.View().ends_with(u'.')) parts.emplace_back();

    TdiClass* current = nullptr;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && !current) break;
        if (i + 1 == parts.size()) {
            FillAllMatchingItems(current, parts[i], builder, scope);
            TCompletionList& list = builder.List;
            // Keeps only texts equal to the last part without regard to case; GetParameterHint
            // needs exactly one.
            if (exactMatch) {
                const std::u16string wanted = Upper(parts[i].View());
                std::erase_if(list, [&](const TCompletionEntry& entry) { return Upper(entry.Text.View()) != wanted; });
            }
            std::stable_sort(list.begin(), list.end(), [](const TCompletionEntry& a, const TCompletionEntry& b) {
                return AnsiCompareText(a.Text.View(), b.Text.View()) < 0;
            });
            // Taken before hints change the texts, while they can still equal remembered values;
            // the index is into the sorted list.
            defaultIndex = CalculateDefaultIndex(list, chain, parts[i]);
            AddParameterHints(list);
            break;
        }
        current = FindAnyResultClass(current, parts[i], scope);
        // The chain starts with the first result's class name and adds later parts as typed:
        // "Form1.Button1.Ca" gives Form1's class name plus ".Button1".
        if (current) chain = i == 0 ? Utf16(current->Name()) : chain + UString(u".") + parts[i];
    }
    return std::move(builder.List);
}

TCompletionList TScripterCodeInsight::GetCodeCompletion(std::int32_t inputPos, std::int32_t& defaultIndex) {
    const std::u16string text = FSource.Text();
    return GetCompletionListFromToken(ExtractExpression(text, inputPos), false, inputPos, defaultIndex);
}

// Routines give 18 or 17 by whether they are functions, variables 16, properties 3 when of
// tkMethod type else 0, methods 2 with a result else 1, plus 16 when their class reports
// IsDefaultInstance, so such a method with a result gives 18.
std::int32_t CompletionKindOf(const TCompletionSymbol& symbol) {
    if (auto routine = std::get_if<const TdiRoutineInfo*>(&symbol)) return (*routine)->IsFunction() ? 18 : 17;
    if (std::holds_alternative<const TdiVariableInfo*>(symbol)) return 16;
    auto reachable = [](const TdiClass* owner) { return owner && owner->IsDefaultInstance() ? 16 : 0; };
    if (auto property = std::get_if<const TdiProperty*>(&symbol)) {
        return ((*property)->DataType() == tkMethod ? 3 : 0) + reachable((*property)->diClass());
    }
    if (auto method = std::get_if<const TdiMethod*>(&symbol)) {
        return ((*method)->ResultDataType() == tkNone ? 1 : 2) + reachable((*method)->diClass());
    }
    return 0;
}

TCompletionList TScripterCodeInsight::CreateCodeCompletionList(std::int32_t inputPos, std::int32_t& defaultIndex) {
    TCompletionList list = GetCodeCompletion(inputPos, defaultIndex);
    for (TCompletionEntry& entry : list) {
        entry.Kind = CompletionKindOf(entry.Symbol);
        // Returned entries keep only text and kind, no symbol.
        entry.Symbol = std::monostate{};
    }
    return list;
}

// --- parameter hints ---

UString TScripterCodeInsight::GetParameterHint(const UString& token, std::int32_t inputPos) {
    std::int32_t defaultIndex = -1;
    const TCompletionList list = GetCompletionListFromToken(token, true, inputPos, defaultIndex);
    // Anything but one exact match gives an empty hint, not the placeholder.
    if (list.size() != 1) return UString();
    const std::u16string_view text = list.front().Text.View();
    // Parentheses are tried before brackets, and the hint lies between the first opening and first
    // closing one: "Add(Item: Integer): Integer" gives "Item: Integer".
    std::size_t open = text.find(u'(');
    std::size_t close = std::u16string_view::npos;
    if (open == std::u16string_view::npos) {
        open = text.find(u'[');
        close = text.find(u']');
    } else {
        close = text.find(u')');
    }
    UString hint;
    if (open != std::u16string_view::npos && close != std::u16string_view::npos && close > open) {
        hint = UString(text.substr(open + 1, close - open - 1));
    }
    return hint.IsEmpty() ? UString::FromLatin1("<no parameters expected>") : hint;
}

// Scans from the text's start to the caret, skipping brace groups and quoted strings, stacking
// each open parenthesis or bracket with the argument count outside it; reports the innermost open
// one that follows a name and the index of the argument the caret is in.
bool TScripterCodeInsight::GetParameterHintInfo(std::int32_t inputPos, UString& token, std::int32_t& parIndex) {
    SetIgnorePairs({{u'{', u'}'}, {u'\'', u'\''}, {u'"', u'"'}});
    // Position is the bracket's 1-based index; ArgCount is the outer level's count to restore.
    struct Bracket {
        std::int32_t Position;
        std::int32_t ArgCount;
        char16_t Open;
    };
    std::vector<Bracket> stack;
    const std::u16string text = FSource.Text();
    std::int32_t p = 0;
    std::int32_t argCount = 0;
    for (;;) {
        const char16_t c = NextChar(text, p, false);
        if (c == u'(' || c == u'[') {
            // The stack grows 50 entries at a time.
            if (stack.size() == stack.capacity()) stack.reserve(stack.size() + 50);
            stack.push_back({p, argCount, c});
            argCount = 0;
        } else if (c == u')' || c == u']') {
            // An unmatched or mismatched closing character reports nothing.
            if (stack.empty()) return false;
            const Bracket top = stack.back();
            stack.pop_back();
            argCount = top.ArgCount;
            if ((c == u')') != (top.Open == u'(')) return false;
        } else if (c == u',') {
            ++argCount;
        } else if (c != u'\0' && FIntScript.Refactor().IsStatementEndChar(c)) {
            // A statement end drops every open bracket, so only the current statement counts.
            stack.clear();
        }
        // Stops after the character before the caret, or at the text's end.
        if (!(p < inputPos - 1 && c != u'\0')) break;
    }
    // For "Foo(1, (2" the inner '(' has no name before it, so the search moves out with its saved
    // count 1 and reports Foo with parIndex 1; "Foo(1, Bar(2" reports Bar with 0.
    std::int32_t index = argCount;
    while (!stack.empty()) {
        const Bracket top = stack.back();
        stack.pop_back();
        // ExtractExpression replaces the ignore pairs, so it may only run once the scan is done.
        const UString chain(Trim(ExtractExpression(text, top.Position).View()));
        if (!chain.IsEmpty()) {
            token = chain;
            parIndex = index;
            return true;
        }
        index = top.ArgCount;
    }
    return false;
}

}  // namespace dral
