// The grammar-driven syntax parser: a dialect hands it a grammar (one rule per line), the parser
// matches a script text against it by recursive descent with ordered choice and no memoisation,
// builds a tree of the rules that matched, and walks that tree calling each rule's handlers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/languages/grammar_rules.h"
#include "engine/languages/syntax_tree.h"
#include "platform/callback.h"
#include "platform/exception.h"
#include "platform/string_list.h"

namespace dral {

// Raised for malformed grammar elements, when a parse reaches them.
DRAL_DECLARE_EXCEPTION(EParserError, Exception);

enum TSyntaxResult : uint8_t { srNotDefined, srCorrect, srIncomplete, srOverFlow, srIncorrect };

struct TParsingResults {
    TSyntaxResult Result = srNotDefined;
    char16_t Suggestion = 0;
    int32_t InputPos = 0;
    int32_t SyntaxPos = 0;
    int32_t NoTerminalIndex = 0;
    int32_t MaxInputPos = 0;
    TSyntaxResult LastResult = srNotDefined;
};

using TNodeScanProc = TCallback<void(TNoTerminalNode&)>;
using TAcceptNodeProc = TCallback<bool(TNoTerminalNode&)>;
// The node is null when no tree is built (CheckExpression).
using TAcceptCharProc = TCallback<bool(TNoTerminalNode*, int32_t)>;
using TNodeStringChangeProc = TCallback<std::u16string(TNoTerminalNode&)>;
using TExtractRemarkEvent = TCallback<void(TdiSyntaxParser&, int32_t, int32_t)>;
using TNodeNotifyEvent = TCallback<void(TNoTerminalNode&)>;
using TRefuseInputEvent = TCallback<void(TInclude*, int32_t)>;
using TIncludeInputEvent =
    TCallback<void(TdiSyntaxParser&, std::u16string_view, std::u16string&, void*&)>;

class TNoTerminals;

// One grammar rule with the handlers a dialect binds to it.
class TNoTerminal {
public:
    const std::u16string& IdS() const { return idS_; }
    const std::u16string& Syntax() const { return syntax_; }
    const std::u16string& SyntaxText() const { return syntaxText_; }
    TNoTerminals* NoTerminals() const { return owner_; }
    // The compiled syntax the parser runs for this rule.
    const RuleProgram& Program() const { return *program_; }

    TNodeScanProc OnBeforeNodeScan;
    TNodeScanProc OnAfterNodeScan;
    TAcceptNodeProc OnAcceptNode;
    TAcceptCharProc OnAcceptCharacter;
    TNodeStringChangeProc OnNodeStringChange;
    bool ReverseScanning = false;
    // Nothing reads a node of this rule once its walk is done: the walk frees its subtree there
    // (forward walks only).
    bool DropAfterScan = false;

    void AssignNodeScanningEvents(TNodeScanProc before, TNodeScanProc after) {
        OnBeforeNodeScan = before;
        OnAfterNodeScan = after;
    }

private:
    friend class TNoTerminals;
    friend class TdiSyntaxParser;

    TNoTerminals* owner_ = nullptr;
    std::u16string idS_;
    std::u16string syntax_;
    std::u16string syntaxText_;
    std::shared_ptr<const RuleProgram> program_;
};

// The compiled grammar: one rule per grammar line; the item index is the rule index.
class TNoTerminals {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TNoTerminal* GetItem(int index) const;
    // The rule at `index`, null outside the collection.
    TNoTerminal* Find(int index) const {
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
    }
    TNoTerminal* operator[](int index) const { return GetItem(index); }
    // Appends a rule whose syntax is taken as already compiled.
    TNoTerminal* Add(std::u16string_view idS, std::u16string_view syntax);
    void Delete(int index);
    int IndexOf(std::u16string_view idS) const;
    void Clear() { items_.clear(); }
    // Replaces every rule with the rules of the grammar lines.
    void LoadFromStrings(const TStringList& list);
    // Replaces every rule with those of a grammar already compiled.
    void Load(const CompiledGrammar& grammar);

private:
    std::vector<std::unique_ptr<TNoTerminal>> items_;
};

struct TSyntaxComment {
    std::u16string OpenString;
    std::u16string CloseString;
    std::u16string PriorDelims;
};

class TSyntaxComments {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TSyntaxComment& GetItem(int index);
    TSyntaxComment& Add(std::u16string_view openString, std::u16string_view closeString);
    void Clear() { items_.clear(); }
    const std::vector<TSyntaxComment>& Items() const { return items_; }

private:
    std::vector<TSyntaxComment> items_;
};

struct TInclude {
    std::u16string Name;
    void* InfoObject = nullptr;  // the host's, not owned
    std::u16string InputBuffer;
};

class TIncludes {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TInclude* GetItem(int index) const;
    TInclude* FindByName(std::u16string_view name) const;
    int IndexOf(std::u16string_view name) const;
    TInclude* Add(std::u16string_view name, void* infoObject, std::u16string inputBuffer);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TInclude>> items_;
};

struct TSavedInput {
    TInclude* SavedInclude = nullptr;
    int32_t SavedInputPosition = 0;
    int32_t SavedMaxInputPosition = 0;
    std::u16string SavedInputBuffer;
    int32_t SavedEndPosition = 0;  // the end position belongs to the buffer it bounds
};

// Row and column of a 0-based offset into the text of `lines` (each line followed by CR LF).
void GetRowColFromStrings(const TStringList& lines, int32_t position, int32_t& row, int32_t& col);

// Line and column (both 1-based) of the 1-based position `position` in the text of `lines`:
// a line feed belongs to the line it ends, the character after it starts the next line. Both
// directions of a walk over the text agree with this.
void GetLineColFromPosition(const TStringList& lines, int32_t position, int32_t& line, int32_t& col);

class TdiSyntaxParser {
public:
    TdiSyntaxParser();
    ~TdiSyntaxParser();
    TdiSyntaxParser(const TdiSyntaxParser&) = delete;
    TdiSyntaxParser& operator=(const TdiSyntaxParser&) = delete;

    bool Parsing() const { return parsing_; }
    int32_t Effort() const { return effort_; }
    TNoTerminalNode* Node() const { return root_; }
    TNoTerminals& NoTerminals() { return noTerminals_; }

    // Changing the grammar lines recompiles every rule (and drops every handler).
    TStringList& Grammar() { return grammar_; }
    void SetGrammar(const TStringList& lines) { grammar_.Assign(lines); }
    // The same for lines compiled before into `compiled`: a dialect compiles its grammar once
    // per process and every unit's parser takes the rules from there.
    void SetCompiledGrammar(const TStringList& lines, const CompiledGrammar& compiled);
    // Changing the source lines sets Input to their text, once per (bulk) change.
    TStringList& Strings() { return strings_; }

    const std::u16string& Input() const { return input_; }
    // Accepted only while a remark is processed.
    void SetInput(std::u16string value);

    int32_t ScanningInputPos = 0;
    bool DisableBranching = false;
    char16_t StringDelimitter = u'\'';
    int32_t TargetPos = 0;
    bool AllowUnicodeIds = false;

    std::u16string GetCustomLexeme(int index) const;
    void SetCustomLexeme(int index, std::u16string value);

    TSyntaxComments& Comments() { return comments_; }
    TIncludes& Includes() { return includes_; }
    TInclude* CurrentInclude() const { return currentInclude_; }
    int SavedInputCount() const { return static_cast<int>(savedInputs_.size()); }
    int32_t EndPos() const { return endPos_; }

    bool ProcessingRemarks() const { return processingRemarks_; }
    bool ContinueOnRemarks() const { return continueOnRemarks_; }
    void SetContinueOnRemarks(bool value);
    int32_t CurrentInputPos() const { return currentInputPos_; }
    void SetCurrentInputPos(int32_t value);
    int32_t CurrentMaxInputPos() const { return currentMaxInputPos_; }
    void SetCurrentMaxInputPos(int32_t value);
    // Continues reading in the text of the include `name` (only while a remark is processed).
    void IncludeInput(std::u16string_view name);

    TExtractRemarkEvent OnExtractRemark;
    TNodeNotifyEvent OnRefuseNode;
    TRefuseInputEvent OnRefuseRemarks;
    TIncludeInputEvent OnIncludeInput;
    TNodeNotifyEvent OnNewNode;
    // During a full parse (CheckLanguage, no TargetPos): a child of the root that is complete and
    // that no backtracking can take back any more, told as soon as it is so. A handler may walk
    // it (ScanNode) and drop it (DropNode) while the parse goes on.
    TNodeNotifyEvent OnTopNodeFinal;

    void Clear();
    // Drops the tree of the last parse and frees the pool's memory for it (the input stays).
    void FreeTree();
    TParsingResults CheckLanguage();
    TParsingResults CheckExpression();
    bool ScanSyntaxTree();
    void ScanNode(TNoTerminalNode* node);
    // Unlinks `node` from its owner and frees it and its subtree for good (as the walk does with
    // a node of a DropAfterScan rule once walked).
    void DropNode(TNoTerminalNode* node) { pool_.Drop(node); }
    std::u16string RebuildFromNodes();
    TNoTerminalNode* FindNodeByPosition(int32_t position) const;
    bool TestInputString(int32_t pos, std::u16string_view s, bool caseSensitive) const;
    void ChangePositions(TNoTerminalNode* node, int32_t delta);

    // Deepest nesting of sub-parses; a parse that goes deeper fails as a syntax error there.
    // Measured: about 1 KB of stack per level in the sanitized build, 0.35 KB optimised, so the
    // cap stays well inside an 8 MB stack; the Pascal grammar reaches about 1000 nested
    // parentheses or 300 nested statements under it.
    static constexpr int kMaxParseDepth = 3000;

private:
    friend class TNoTerminalNode;
    friend class TNoTerminalNodes;

    struct NestingTooDeep {
        int32_t pos;
        int32_t rule;
    };

    void GrammarChanged(TStringList&);
    void RulesLoaded();
    void StringsChanged(TStringList&);
    void InputChanged();
    TParsingResults RunParse(TNoTerminalNodes* nodes, int32_t ruleIndex);
    TNoTerminal* RuleAt(int32_t index) const;
    TNoTerminalNode* NewNode(int32_t noTermIndex) { return pool_.Acquire(this, noTermIndex); }
    void FreeNode(TNoTerminalNode* node) { pool_.Release(node, tempNodes_.get()); }
    void TruncateNodes(TNoTerminalNodes* nodes, int count);
    [[noreturn]] void RaiseGrammarFault(GrammarFault fault, int32_t ruleIndex) const;

    // A rule program as one parse runs it: the rule index its failures record and the first of
    // its sequences in the table of early failures.
    struct RuleContext {
        const RuleProgram* program = nullptr;
        int32_t ruleIndex = 0;
        int32_t firstSequence = 0;
    };

    // The interpreter (see syntax_parser.cpp): a sequence runs its elements by these steps.
    struct SequenceState;
    bool ParseSequence(TNoTerminalNodes* nodes, const RuleContext& rule, int32_t sequence, int32_t pos,
                       TParsingResults& r);
    template <GrammarOp op>
    void MatchCharacter(TNoTerminalNodes* nodes, int32_t ruleIndex, const GrammarElement& e, SequenceState& s,
                        TParsingResults& r);
    void MatchString(SequenceState& s, TParsingResults& r);
    void MatchBlanks(GrammarOp op, SequenceState& s, TParsingResults& r);
    void ParseRepeat(TNoTerminalNodes* nodes, const RuleContext& rule, const GrammarElement& e, SequenceState& s,
                     TParsingResults& r);
    void ParseChoice(TNoTerminalNodes* nodes, const RuleContext& rule, const GrammarElement& e, SequenceState& s,
                     TParsingResults& r);
    void ParseSubRule(TNoTerminalNodes* nodes, int32_t n, SequenceState& s, TParsingResults& r);
    bool SettleLoneOption(const RuleContext& sub, int32_t pos, TParsingResults& r);
    bool ParseLiteral(std::u16string_view text, int32_t pos, int32_t ruleIndex, TParsingResults& r);
    bool Attempt(TNoTerminalNodes* nodes, const RuleContext& rule, int32_t sequence, int32_t pos,
                 TParsingResults& r);
    bool RunAttempt(TNoTerminalNodes* nodes, const RuleContext& rule, int32_t sequence, int32_t pos,
                    TParsingResults& r);
    int KnownFirstFailure(const RuleContext& rule, int32_t sequence, int32_t pos, TParsingResults& r);
    int SettleCharClass(const RuleContext& rule, size_t index, int32_t pos, TParsingResults& r);
    // How a sequence the tables know to fail fails: the sub-parses it starts, the syntax position
    // it reports and the rule of the failure it records.
    struct KnownFailure {
        int32_t efforts = 0;
        int32_t syntaxPos = 0;
        int32_t recordRule = 0;
    };
    bool SettlesInPlace(int32_t pos) const;
    int FailureOnChar(const RuleContext& rule, size_t index, char16_t c, int depth, KnownFailure& f) const;
    void FailInPlace(const KnownFailure& f, int32_t pos, TParsingResults& r);
    int AttemptCharClass(const RuleContext& rule, int32_t sequence, int32_t pos, TParsingResults& r);
    bool AcceptsChar(const GrammarElement& e, char16_t c) const;
    void AfterAttempt(bool succeeded, int32_t pos);
    // PastEnd works on a copy so that the caller's position never has its address taken and
    // may stay in a register.
    [[gnu::always_inline]] bool AtEnd(int32_t& pos, TParsingResults& r) {
        if (pos <= endPos_) return false;
        int32_t at = pos;
        const bool end = PastEnd(at, r);
        pos = at;
        return end;
    }
    bool PastEnd(int32_t& pos, TParsingResults& r);
    [[gnu::always_inline]] bool MayStartRemark(char16_t c) const {
        return c < 128 ? (remarkFirstChars_[c >> 6] >> (c & 63)) & 1 : remarkNonAscii_;
    }
    [[gnu::always_inline]] int32_t SkipRemarks(int32_t pos, TParsingResults& r) {
        if (!continueOnRemarks_ && (pos < 1 || pos > inLen_ || !MayStartRemark(in_[pos - 1]))) return pos;
        return SkipRemarksSlow(pos, r);
    }
    int32_t SkipRemarksSlow(int32_t pos, TParsingResults& r);
    bool RemarkAt(int32_t pos, TParsingResults& r, int32_t& next);
    bool OpensAt(const TSyntaxComment& pair, int32_t pos) const;
    // Whether a remark opens at `pos` (RemarkAt would read one there), without reading it.
    bool RemarkOpensAt(int32_t pos) const;
    bool MatchesAt(int32_t pos, std::u16string_view s) const;
    void PrepareRemarkFilter();
    void PrepareRuleContexts();
    void PrepareSequenceShapes(int32_t sequences);
    void PrepareFinalTopElements();
    void TopNodeCompleted(const GrammarElement& e);

    // What a sub-parse that fails on its first input character does, worked out from the rule
    // programs alone: the same outcome as running it, without building and dropping nodes. The
    // path through the grammar is the same for every character that fails a sequence, so it is
    // kept once per sequence, with the set of ASCII characters known to fail it.
    struct FirstFailure {
        int32_t syntaxPos = 0;
        int32_t efforts = 0;
        int32_t recordRule = 0;
        int32_t depth = 0;  // deepest sub-parse nesting on the path
        bool recorded = false;
    };
    struct FirstFailureEntry {
        std::array<uint64_t, 2> known{};
        std::array<uint64_t, 2> fails{};
        bool hasPath = false;
        FirstFailure path;
    };
    bool FailsAtFirst(const RuleContext& rule, int32_t sequence, char16_t c, FirstFailure& f, int depth);
    bool FailsAtFirstUncached(const RuleContext& rule, int32_t sequence, char16_t c, FirstFailure& f, int depth);
    bool QuickFailure(const RuleContext& rule, int32_t sequence, int32_t pos, TParsingResults& r);

    bool parsing_ = false;
    int32_t effort_ = 0;
    int depth_ = 0;
    SyntaxNodePool pool_;
    TNoTerminalNode* root_ = nullptr;
    TNoTerminals noTerminals_;
    std::shared_ptr<const RuleProgram> startProgram_;
    std::vector<std::shared_ptr<const RuleProgram>> parseRules_;  // held for one parse
    std::shared_ptr<const RuleProgram> parseStart_;
    std::vector<RuleContext> ruleContexts_;                       // one per rule, then the start
    std::vector<FirstFailureEntry> firstFailures_;
    // Per sequence (indexed as firstFailures_): what the parser may settle without running it.
    enum SequenceShape : uint8_t { kLeadingBlank = 1, kOneCharClass = 2, kChoiceOfCharClasses = 4, kLoneOption = 8 };
    std::vector<uint8_t> sequenceShapes_;
    // Per element of the start program: whether a node its sub-rule completes at the top stays
    // (no group around it can fail any more). topNodes_ is the root's list while a parse tells
    // OnTopNodeFinal, else null.
    std::vector<uint8_t> finalTopElements_;
    TNoTerminalNodes* topNodes_ = nullptr;
    // Character-class sequences: per ASCII character the first way that takes it (kNoWay: none;
    // kUnknownWay: not in the table), in rows of 128 that charClasses_ locates (-1: no row), with
    // what the sequence reports when it fails and where its syntax ends.
    static constexpr uint8_t kNoWay = 0xFF;
    static constexpr uint8_t kUnknownWay = 0xFE;
    struct CharClassShape {
        int32_t row = -1;
        int32_t failEfforts = 0;    // the sequence and every way tried
        int32_t failSyntaxPos = 0;
        int32_t endSyntaxPos = 0;   // past the sequence's syntax
        bool choice = false;
    };
    std::vector<CharClassShape> charClasses_;
    std::vector<uint8_t> charClassMatches_;
    bool firstFailureCut_ = false;
    char16_t firstFailuresDelimiter_ = 0;
    std::array<std::u16string, 10> firstFailuresLexemes_;
    TStringList grammar_;
    TStringList strings_;
    std::u16string input_;
    const char16_t* in_ = nullptr;  // input_.data(), refreshed whenever the input changes
    int32_t inLen_ = 0;
    std::array<std::u16string, 10> customLexemes_;
    TSyntaxComments comments_;
    std::array<uint64_t, 2> remarkFirstChars_{};  // ASCII first characters of the openers
    bool remarkNonAscii_ = false;
    int32_t endPos_ = 0;
    int32_t currentInputPos_ = 0;
    int32_t currentMaxInputPos_ = 0;
    bool continueOnRemarks_ = false;
    bool processingRemarks_ = false;
    int32_t lastRemarkFound_ = 0;
    std::vector<TSavedInput> savedInputs_;
    TIncludes includes_;
    TInclude* currentInclude_ = nullptr;
    std::unique_ptr<std::vector<TNoTerminalNode*>> tempNodes_;
};

}  // namespace dral
