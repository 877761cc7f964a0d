// Code insight for the script editor: the completion list for the identifier chain that ends at
// the caret and the parameter hint of a call, on one script unit and the text in the editor. The
// editor text is compiled silently up to the caret first, so the symbol information describes what
// the author has typed so far; the unit's own source stays as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/callback.h"
#include "platform/string_list.h"
#include "platform/ustring.h"

namespace dral {

class TdiClass;
class TdiMethod;
class TdiProperty;
class TdiRoutineInfo;
class TdiScript;
class TdiVariableInfo;

// What a completion entry stands for; the list never owns it.
using TCompletionSymbol =
    std::variant<std::monostate, const TdiProperty*, const TdiMethod*, const TdiRoutineInfo*, const TdiVariableInfo*>;

struct TCompletionEntry {
    UString Text;
    TCompletionSymbol Symbol;
    // Set by CreateCodeCompletionList: 0 property, 1 procedure, 2 function, 3 event, plus 16 for
    // what is reachable without a qualifier; routines 17 and 18, variables 16.
    std::int32_t Kind = 0;
};
using TCompletionList = std::vector<TCompletionEntry>;

// Called with the class name (empty for routines and variables) and the entry text before an
// entry is added; it may change the text. Unset by default.
extern TCallback<void(const UString& className, UString& text)> OnGlobalAddCodeCompletionItem;

struct TCodeCompletionEntry {
    UString Token;  // the class chain under which the choice was made
    UString Value;  // the chosen member name
};

// The choices the author made, oldest first.
class TCodeCompletionEntries {
public:
    TCodeCompletionEntry& Add(const UString& token, const UString& value);
    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    const TCodeCompletionEntry& GetItem(std::int32_t i) const { return FItems[static_cast<std::size_t>(i)]; }

private:
    std::vector<TCodeCompletionEntry> FItems;
};

// What the editor keeps between requests.
class TCodeInsightContext {
public:
    TCodeCompletionEntries& LastEntries() { return FLastEntries; }
    const UString& LastUsedToken() const { return FLastUsedToken; }
    void SetLastUsedToken(const UString& token) { FLastUsedToken = token; }

private:
    TCodeCompletionEntries FLastEntries;
    UString FLastUsedToken;
};

struct TIgnorePair {
    char16_t Open = 0;
    char16_t Close = 0;
};

class TScripterCodeInsight {
public:
    // `source` is the editor text (lines joined with CR LF). Input positions are 1-based indexes
    // into it: the index of the character just after the caret.
    TScripterCodeInsight(TdiScript& script, const UString& source);

    TCodeInsightContext* Context() const { return FContext; }
    void SetContext(TCodeInsightContext* context) { FContext = context; }
    bool AvoidRecompilation() const { return FAvoidRecompilation; }
    void SetAvoidRecompilation(bool value) { FAvoidRecompilation = value; }

    // The completion list with kind codes; `defaultIndex` is the entry to preselect, or -1.
    TCompletionList CreateCodeCompletionList(std::int32_t inputPos, std::int32_t& defaultIndex);
    // The same list with its symbols.
    TCompletionList GetCodeCompletion(std::int32_t inputPos, std::int32_t& defaultIndex);
    // The parameter text of the one member or routine `token` names; "<no parameters expected>"
    // when it has none; empty when `token` names none or several.
    UString GetParameterHint(const UString& token, std::int32_t inputPos);
    // The call whose argument list holds the input position: its identifier chain and the
    // 0-based index of the argument at the caret.
    bool GetParameterHintInfo(std::int32_t inputPos, UString& token, std::int32_t& parIndex);

    // --- scanning (1-based positions into `s`) ---
    void SetIgnorePairs(const std::vector<TIgnorePair>& pairs);
    // The character before `p` outside bracketed groups (a group is stepped over whole); `p`
    // ends at it; the null character before the start.
    char16_t PreviousChar(std::u16string_view s, std::int32_t& p);
    // The character after `p`; with `skipGroups` the first one outside any group, otherwise an
    // opening character gives its group's closing one.
    char16_t NextChar(std::u16string_view s, std::int32_t& p, bool skipGroups);
    // The dotted identifier chain that ends before position `pos` (a name the position is inside
    // runs on to its end), argument lists dropped.
    UString ExtractExpression(std::u16string_view s, std::int32_t pos);
    // Pieces of `s` between separators, trimmed; a last piece only when not empty.
    static std::vector<UString> SplitList(const UString& s, std::u16string_view sep);
    TCompletionList GetCompletionListFromToken(const UString& token, bool exactMatch, std::int32_t inputPos,
                                               std::int32_t& defaultIndex);

private:
    struct ListBuilder;

    std::int32_t IgnoringIndex() const;
    const TdiRoutineInfo* FindScopeRoutine(std::int32_t inputPos) const;
    TdiClass* FindResultClass(TdiClass* cls, const UString& name) const;
    TdiClass* FindAnyResultClass(TdiClass* cls, const UString& name, const TdiRoutineInfo* scope) const;
    void FillMatchingItems(TdiClass* cls, const UString& prefix, ListBuilder& list) const;
    void FillAllMatchingItems(TdiClass* cls, const UString& prefix, ListBuilder& list,
                              const TdiRoutineInfo* scope) const;
    std::int32_t CalculateDefaultIndex(const TCompletionList& list, const UString& chain, const UString& prefix);
    void AddParameterHints(TCompletionList& list) const;
    UString GetParameterHintFromObject(const TCompletionSymbol& symbol) const;
    void Recompile(const UString& token, std::int32_t inputPos);

    TdiScript& FIntScript;
    std::vector<std::int32_t> FIgnoreLevel;
    std::vector<TIgnorePair> FIgnorePairs;
    TCodeInsightContext* FContext = nullptr;
    TStringList FSource;
    bool FAvoidRecompilation = false;
};

// The kind code of an entry's symbol (see TCompletionEntry::Kind).
std::int32_t CompletionKindOf(const TCompletionSymbol& symbol);

}  // namespace dral
