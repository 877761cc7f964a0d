// The syntax parser: grammar and source lists, the interpreter over compiled rule programs,
// remarks and includes, the tree walk and the source rewrite; see syntax_parser.h.
#include "engine/languages/syntax_parser.h"

#include <algorithm>
#include <functional>
#include <span>
#include <utility>

#include "engine/core/error_texts.h"
#include "engine/languages/parser_text.h"
#include "platform/ascii_case.h"
#include "platform/placeholders.h"
#include "platform/unicode_class.h"
#include "platform/utf.h"

namespace dral {

namespace {

bool Succeeded(TSyntaxResult result) { return result == srCorrect || result == srOverFlow; }

const std::shared_ptr<const RuleProgram>& EmptyProgram() {
    static const std::shared_ptr<const RuleProgram> empty = CompileRuleSyntax(u"");
    return empty;
}

// Hands an attempt's outcome to `r`; a failure further on than any before is recorded as the
// furthest, with the rule it is told against.
[[gnu::always_inline]] inline void ReportOutcome(TParsingResults& r, TSyntaxResult result, int32_t pos,
                                                 int32_t syntaxPos, int32_t rule, char16_t suggestion = 0) {
    r.Result = result;
    r.InputPos = pos;
    r.SyntaxPos = syntaxPos;
    r.Suggestion = suggestion;
    if (result != srCorrect && pos > r.MaxInputPos) {
        r.NoTerminalIndex = rule;
        r.MaxInputPos = pos;
        r.LastResult = result;
    }
}

// The outcome the failed alternatives of a choice at `at` share: the first failure's, made
// incorrect by any other.
struct MergedFailure {
    TSyntaxResult result = srNotDefined;
    int32_t syntaxPos = 0;
    int32_t inputPos = 0;
    char16_t suggestion = 0;

    [[gnu::always_inline]] void Add(int32_t i, const TParsingResults& r, int32_t at) {
        if (i == 0) {
            result = r.Result;
            syntaxPos = r.SyntaxPos;
            inputPos = r.InputPos;
            suggestion = r.Suggestion;
        } else if (r.Result != result || r.Result == srIncorrect) {
            result = srIncorrect;
            suggestion = 0;
            syntaxPos = 0;
            if (r.InputPos != inputPos) inputPos = at;
        } else if (r.Suggestion != suggestion) {
            suggestion = 0;
        }
    }
};

// Counts a level of nesting for as long as one sequence runs.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Restores a value when a handler call or a nested parse ends, also by an exception.
template <class T>
struct Restore {
    T& value;
    T saved;
    explicit Restore(T& v) : value(v), saved(v) {}
    ~Restore() { value = saved; }
};

}  // namespace

// --- rule collection, comments, includes ---

TNoTerminal* TNoTerminals::GetItem(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return items_[static_cast<size_t>(index)].get();
}

TNoTerminal* TNoTerminals::Add(std::u16string_view idS, std::u16string_view syntax) {
    auto item = std::make_unique<TNoTerminal>();
    item->owner_ = this;
    item->idS_ = idS;
    item->syntax_ = syntax;
    item->syntaxText_ = syntax;
    item->program_ = CompileRuleSyntax(syntax);
    items_.push_back(std::move(item));
    return items_.back().get();
}

void TNoTerminals::Delete(int index) {
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

int TNoTerminals::IndexOf(std::u16string_view idS) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (IsSameText(items_[i]->idS_, idS)) return static_cast<int>(i);
    return -1;
}

void TNoTerminals::LoadFromStrings(const TStringList& list) {
    std::vector<std::u16string> lines;
    lines.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    Load(*CompileGrammar(lines));
}

void TNoTerminals::Load(const CompiledGrammar& grammar) {
    items_.clear();
    for (const auto& def : grammar) {
        auto item = std::make_unique<TNoTerminal>();
        item->owner_ = this;
        item->idS_ = def.name;
        item->syntax_ = def.syntax;
        item->syntaxText_ = def.syntaxText;
        item->ReverseScanning = def.reverseScanning;
        item->program_ = def.program;
        items_.push_back(std::move(item));
    }
}

TSyntaxComment& TSyntaxComments::GetItem(int index) {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return items_[static_cast<size_t>(index)];
}

TSyntaxComment& TSyntaxComments::Add(std::u16string_view openString, std::u16string_view closeString) {
    items_.push_back({std::u16string(openString), std::u16string(closeString), {}});
    return items_.back();
}

TInclude* TIncludes::GetItem(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return items_[static_cast<size_t>(index)].get();
}

int TIncludes::IndexOf(std::u16string_view name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (IsSameText(items_[i]->Name, name)) return static_cast<int>(i);
    return -1;
}

TInclude* TIncludes::FindByName(std::u16string_view name) const {
    int index = IndexOf(name);
    return index < 0 ? nullptr : items_[static_cast<size_t>(index)].get();
}

TInclude* TIncludes::Add(std::u16string_view name, void* infoObject, std::u16string inputBuffer) {
    auto item = std::make_unique<TInclude>();
    item->Name = name;
    item->InfoObject = infoObject;
    item->InputBuffer = std::move(inputBuffer);
    items_.push_back(std::move(item));
    return items_.back().get();
}

// --- free routines ---

void GetRowColFromStrings(const TStringList& lines, int32_t position, int32_t& row, int32_t& col) {
    RowColOfTextOffset(lines, position, row, col);
}

void GetLineColFromPosition(const TStringList& lines, int32_t position, int32_t& line, int32_t& col) {
    LineColOfTextPosition(lines, position, line, col);
}

// --- parser: construction and state ---

TdiSyntaxParser::TdiSyntaxParser() {
    root_ = pool_.Acquire(this, 0);
    comments_.Add(u"{", u"}");
    startProgram_ = EmptyProgram();
    grammar_.OnChange = MakeCallback<&TdiSyntaxParser::GrammarChanged>(this);
    strings_.OnChange = MakeCallback<&TdiSyntaxParser::StringsChanged>(this);
}

TdiSyntaxParser::~TdiSyntaxParser() = default;

void TdiSyntaxParser::GrammarChanged(TStringList&) {
    noTerminals_.LoadFromStrings(grammar_);
    RulesLoaded();
}

void TdiSyntaxParser::SetCompiledGrammar(const TStringList& lines, const CompiledGrammar& compiled) {
    // The lines are only kept for reading; the rules come compiled.
    Restore<TStringList::TNotifyEvent> changed(grammar_.OnChange);
    grammar_.OnChange = {};
    grammar_.Assign(lines);
    noTerminals_.Load(compiled);
    RulesLoaded();
}

void TdiSyntaxParser::RulesLoaded() {
    if (noTerminals_.Count() > 0) {
        startProgram_ = noTerminals_.GetItem(0)->program_;
    } else {
        startProgram_ = EmptyProgram();
    }
}

void TdiSyntaxParser::StringsChanged(TStringList&) {
    input_ = strings_.Text();
    InputChanged();
}

void TdiSyntaxParser::InputChanged() {
    in_ = input_.data();
    inLen_ = static_cast<int32_t>(input_.size());
    // The parse never reads past the buffer it is in, whatever the end position was.
    endPos_ = std::min(endPos_, inLen_);
}

void TdiSyntaxParser::SetInput(std::u16string value) {
    if (!processingRemarks_) throw Exception(error_text::InputRefused);
    input_ = std::move(value);
    InputChanged();
}

std::u16string TdiSyntaxParser::GetCustomLexeme(int index) const {
    if (index < 0 || index > 9) RaiseListIndexError(index);
    return customLexemes_[static_cast<size_t>(index)];
}

void TdiSyntaxParser::SetCustomLexeme(int index, std::u16string value) {
    if (index < 0 || index > 9) RaiseListIndexError(index);
    customLexemes_[static_cast<size_t>(index)] = std::move(value);
}

void TdiSyntaxParser::SetContinueOnRemarks(bool value) {
    if (!processingRemarks_) throw Exception(error_text::ContinueOnRemarksRefused);
    continueOnRemarks_ = value;
}

void TdiSyntaxParser::SetCurrentInputPos(int32_t value) {
    if (!processingRemarks_) throw Exception(error_text::CurrentInputPosRefused);
    currentInputPos_ = value;
}

void TdiSyntaxParser::SetCurrentMaxInputPos(int32_t value) {
    if (!processingRemarks_) throw Exception(error_text::CurrentMaxInputPosRefused);
    currentMaxInputPos_ = value;
}

void TdiSyntaxParser::IncludeInput(std::u16string_view name) {
    if (!processingRemarks_) throw Exception(error_text::IncludeInputRefused);
    TInclude* include = includes_.FindByName(name);
    std::u16string buffer;
    if (include) {
        buffer = include->InputBuffer;
    } else {
        buffer = input_;
        void* info = nullptr;
        if (OnIncludeInput) OnIncludeInput(*this, name, buffer, info);
        include = includes_.Add(name, info, buffer);
    }
    savedInputs_.push_back(
        {currentInclude_, std::max(currentInputPos_, 1), currentMaxInputPos_, std::move(input_), endPos_});
    currentInputPos_ = 1;
    currentMaxInputPos_ = 0;
    currentInclude_ = include;
    input_ = std::move(buffer);
    // The included text is read up to its own end, not the end of the text it was met in.
    endPos_ = static_cast<int32_t>(input_.size());
    InputChanged();
}

TNoTerminal* TdiSyntaxParser::RuleAt(int32_t index) const { return noTerminals_.Find(index); }

void TdiSyntaxParser::Clear() {
    if (parsing_) throw Exception(error_text::CannotClearWhenParsing);
    // The whole tree goes at once; the next tree is laid out from the pool's start again.
    if (tempNodes_) FreeNode(root_);
    else pool_.ReleaseAll();
    root_ = pool_.Acquire(this, 0);
    ScanningInputPos = 0;
    // A parse that left inside an included text: read the main text again.
    if (!savedInputs_.empty()) {
        input_ = std::move(savedInputs_.front().SavedInputBuffer);
        InputChanged();
    }
    savedInputs_.clear();
    includes_.Clear();
    currentInclude_ = nullptr;
    continueOnRemarks_ = false;
}

void TdiSyntaxParser::FreeTree() {
    if (parsing_) throw Exception(error_text::CannotClearWhenParsing);
    pool_.FreeAll();
    root_ = pool_.Acquire(this, 0);
}

bool TdiSyntaxParser::TestInputString(int32_t pos, std::u16string_view s, bool caseSensitive) const {
    for (size_t i = 0; i < s.size(); ++i) {
        int64_t at = static_cast<int64_t>(pos) + static_cast<int64_t>(i);
        if (at < 1 || at > inLen_) return false;
        char16_t c = in_[at - 1];
        if (caseSensitive ? c != s[i] : !IsSameText(std::u16string_view(&c, 1), s.substr(i, 1))) return false;
    }
    return true;
}

// --- parse entry points ---

TParsingResults TdiSyntaxParser::CheckLanguage() {
    endPos_ = TargetPos > 0 ? TargetPos : static_cast<int32_t>(input_.size());
    Clear();
    root_->parser_ = this;
    root_->noTerminalIndex_ = 0;
    root_->SetInputInitialPos(1);
    return RunParse(&root_->Nodes, 0);
}

TParsingResults TdiSyntaxParser::CheckExpression() {
    // A handler may check an expression while a parse runs: that parse keeps its end position.
    Restore<int32_t> end(endPos_);
    endPos_ = TargetPos > 0 ? TargetPos : static_cast<int32_t>(input_.size());
    return RunParse(nullptr, -1);
}

TParsingResults TdiSyntaxParser::RunParse(TNoTerminalNodes* nodes, int32_t ruleIndex) {
    effort_ = 0;
    TParsingResults r;
    r.MaxInputPos = 0;
    InputChanged();  // a TargetPos past the text ends the parse at the text's end
    PrepareRemarkFilter();
    // A nested parse keeps the rule contexts the running one refers to.
    if (!parsing_) PrepareRuleContexts();
    // The start syntax runs as rule 0 for a full parse and as no rule for an expression check.
    const RuleContext& start = ruleContexts_[parseRules_.size() + (ruleIndex < 0 ? 1 : 0)];
    Restore<TNoTerminalNodes*> top(topNodes_);
    topNodes_ = !parsing_ && ruleIndex == 0 && nodes && nodes == &root_->Nodes && OnTopNodeFinal && TargetPos <= 0
                    ? nodes
                    : nullptr;
    Restore<bool> running(parsing_);
    parsing_ = true;
    try {
        ParseSequence(nodes, start, 0, 1, r);
    } catch (const NestingTooDeep& deep) {
        // Too deeply nested input is a syntax error where the nesting went too deep.
        r.Result = srIncorrect;
        r.InputPos = deep.pos;
        r.SyntaxPos = 0;
        r.Suggestion = 0;
        r.NoTerminalIndex = deep.rule;
        r.MaxInputPos = deep.pos;
        r.LastResult = srIncorrect;
    } catch (...) {
        if (nodes) root_->finalPos_ = r.InputPos - 1;
        throw;
    }
    if (nodes) root_->finalPos_ = r.InputPos - 1;
    return r;
}

void TdiSyntaxParser::PrepareRuleContexts() {
    // Compared in place: a list built for the test at every parse was a heap block of over a
    // kilobyte, and such a request makes the heap sort every small block freed since the last.
    const auto sameRules = [this] {
        if (parseRules_.size() != static_cast<size_t>(noTerminals_.Count())) return false;
        for (int i = 0; i < noTerminals_.Count(); ++i) {
            if (parseRules_[static_cast<size_t>(i)] != noTerminals_.GetItem(i)->program_) return false;
        }
        return true;
    };
    if (!ruleContexts_.empty() && sameRules() && parseStart_ == startProgram_ &&
        firstFailuresDelimiter_ == StringDelimitter && firstFailuresLexemes_ == customLexemes_) {
        return;
    }
    parseRules_.clear();
    for (int i = 0; i < noTerminals_.Count(); ++i) parseRules_.push_back(noTerminals_.GetItem(i)->program_);
    parseStart_ = startProgram_;
    firstFailuresDelimiter_ = StringDelimitter;
    firstFailuresLexemes_ = customLexemes_;
    ruleContexts_.clear();
    int32_t first = 0;
    auto add = [&](const RuleProgram* program, int32_t index) {
        ruleContexts_.push_back({program, index, first});
        first += static_cast<int32_t>(program->sequences.size());
    };
    for (size_t i = 0; i < parseRules_.size(); ++i) add(parseRules_[i].get(), static_cast<int32_t>(i));
    add(parseStart_.get(), 0);
    add(parseStart_.get(), -1);
    firstFailures_.assign(static_cast<size_t>(first), {});
    PrepareSequenceShapes(first);
    PrepareFinalTopElements();
}

// Which sub-rules of the start program complete nodes at the top that no backtracking takes back.
// The top sequence keeps what it parsed even when it fails; a group's sequence keeps its nodes
// once it has succeeded and nothing after it in the sequences around it can fail (only options
// and white space follow it there). Groups nest, each sequence in one place; a program where
// they do not tells nothing.
void TdiSyntaxParser::PrepareFinalTopElements() {
    const RuleProgram& program = *parseStart_;
    finalTopElements_.assign(program.elements.size(), 0);
    std::vector<uint8_t> seen(program.sequences.size(), 0);
    auto visit = [&](auto& self, int32_t sequence, bool stays) -> bool {
        if (sequence < 0 || static_cast<size_t>(sequence) >= seen.size() || seen[static_cast<size_t>(sequence)])
            return false;
        seen[static_cast<size_t>(sequence)] = 1;
        const GrammarSequence& seq = program.sequences[static_cast<size_t>(sequence)];
        const GrammarElement* elements = program.elements.data() + seq.first;
        // From the last element back: whether everything after the element never fails.
        bool restSafe = true;
        for (int32_t at = seq.count - 1; at >= 0; --at) {
            const GrammarElement& e = elements[at];
            const bool kept = sequence == 0 || (stays && restSafe);
            if (e.op == GrammarOp::Rule) finalTopElements_[static_cast<size_t>(seq.first + at)] = kept;
            if (e.op == GrammarOp::Optional || e.op == GrammarOp::Repeat) {
                if (!self(self, e.arg, kept)) return false;
            } else if (e.op == GrammarOp::Choice) {
                for (int32_t i = 0; i < e.count; ++i)
                    if (!self(self, program.alternatives[static_cast<size_t>(e.arg + i)], kept)) return false;
            }
            restSafe = restSafe && (e.op == GrammarOp::Optional || e.op == GrammarOp::Blank);
        }
        return true;
    };
    if (!program.sequences.empty() && !visit(visit, 0, true)) finalTopElements_.assign(program.elements.size(), 0);
}

// A sub-rule of the start program has completed a node at the top: told when it stays.
void TdiSyntaxParser::TopNodeCompleted(const GrammarElement& e) {
    const std::span<const GrammarElement> elements = parseStart_->elements;
    const std::less<const GrammarElement*> before;
    if (before(&e, elements.data()) || !before(&e, elements.data() + elements.size())) return;
    if (!finalTopElements_[static_cast<size_t>(&e - elements.data())] || !topNodes_->last_) return;
    OnTopNodeFinal(*topNodes_->last_);
}

namespace {

bool IsCharClass(GrammarOp op) { return op == GrammarOp::Char || op == GrammarOp::Digit || op == GrammarOp::Letter; }

}  // namespace

// Marks the sequences the parser settles without running them element by element: those that
// are one character class, or one choice between character classes, and those that begin by
// reading white space (a blank, or a repeat, sub-rule or choice all of whose ways begin so).
void TdiSyntaxParser::PrepareSequenceShapes(int32_t sequences) {
    sequenceShapes_.assign(static_cast<size_t>(sequences), 0);
    enum : uint8_t { kUnknown = 0, kBusy = 1, kNo = 2, kYes = 3 };
    std::vector<uint8_t> blank(static_cast<size_t>(sequences), kUnknown);
    auto leadsWithBlank = [&](auto& self, const RuleContext& rule, int32_t sequence) -> bool {
        uint8_t& state = blank[static_cast<size_t>(rule.firstSequence + sequence)];
        if (state != kUnknown) return state == kYes;  // a sequence met again on its own path: no
        state = kBusy;
        const RuleProgram& program = *rule.program;
        const GrammarSequence& seq = program.sequences[static_cast<size_t>(sequence)];
        bool yes = false;
        if (seq.count > 0) {
            const GrammarElement& e = program.elements[static_cast<size_t>(seq.first)];
            switch (e.op) {
                case GrammarOp::Blank: yes = true; break;
                case GrammarOp::Repeat: yes = self(self, rule, e.arg); break;
                case GrammarOp::Rule:
                    yes = e.arg >= 0 && static_cast<size_t>(e.arg) < parseRules_.size() &&
                          self(self, ruleContexts_[static_cast<size_t>(e.arg)], 0);
                    break;
                case GrammarOp::Choice: {
                    yes = e.count > 0;
                    const int32_t* alternative = program.alternatives.data() + e.arg;
                    for (int32_t i = 0; i < e.count && yes; ++i) yes = self(self, rule, alternative[i]);
                    break;
                }
                default: break;
            }
        }
        state = yes ? kYes : kNo;
        return yes;
    };
    for (const RuleContext& rule : ruleContexts_) {
        const RuleProgram& program = *rule.program;
        for (int32_t i = 0; i < static_cast<int32_t>(program.sequences.size()); ++i) {
            uint8_t& shape = sequenceShapes_[static_cast<size_t>(rule.firstSequence + i)];
            if (leadsWithBlank(leadsWithBlank, rule, i)) shape |= kLeadingBlank;
            const GrammarSequence& seq = program.sequences[static_cast<size_t>(i)];
            if (seq.count != 1) continue;
            const GrammarElement& e = program.elements[static_cast<size_t>(seq.first)];
            if (e.op == GrammarOp::Optional) shape |= kLoneOption;
            if (IsCharClass(e.op)) {
                shape |= kOneCharClass;
            } else if (e.op == GrammarOp::Choice && e.count > 0) {
                bool classes = true;
                const int32_t* alternative = program.alternatives.data() + e.arg;
                for (int32_t k = 0; k < e.count && classes; ++k) {
                    const GrammarSequence& alt = program.sequences[static_cast<size_t>(alternative[k])];
                    classes = alt.count == 1 && IsCharClass(program.elements[static_cast<size_t>(alt.first)].op);
                }
                if (classes) shape |= kChoiceOfCharClasses;
            }
        }
    }
    // For each ASCII character, the first way of a character-class sequence that takes it.
    charClasses_.assign(static_cast<size_t>(sequences), {});
    charClassMatches_.clear();
    for (const RuleContext& rule : ruleContexts_) {
        const RuleProgram& program = *rule.program;
        for (int32_t i = 0; i < static_cast<int32_t>(program.sequences.size()); ++i) {
            const size_t index = static_cast<size_t>(rule.firstSequence + i);
            if (!(sequenceShapes_[index] & (kOneCharClass | kChoiceOfCharClasses))) continue;
            const size_t row = charClassMatches_.size();
            charClassMatches_.resize(row + 128, kNoWay);
            const GrammarSequence& seq = program.sequences[static_cast<size_t>(i)];
            const GrammarElement& e = program.elements[static_cast<size_t>(seq.first)];
            // What AttemptCharClass reports for a character no way takes and for one a way takes.
            CharClassShape& shape = charClasses_[index];
            shape.row = static_cast<int32_t>(row);
            shape.choice = e.op == GrammarOp::Choice;
            shape.failEfforts = shape.choice ? 1 + e.count : 1;
            shape.failSyntaxPos = e.syntaxPos;
            if (shape.choice && e.count == 1) {
                const GrammarSequence& only = program.sequences[static_cast<size_t>(program.alternatives[static_cast<size_t>(e.arg)])];
                shape.failSyntaxPos += program.elements[static_cast<size_t>(only.first)].syntaxPos;
            }
            shape.endSyntaxPos = seq.length + 1;
            // The ASCII characters each way takes (as AcceptsChar decides), the earlier way first.
            auto mark = [&](const GrammarElement& way, uint8_t number) {
                auto set = [&](char16_t c) {
                    uint8_t& cell = charClassMatches_[row + c];
                    if (cell == kNoWay) cell = number;
                };
                switch (way.op) {
                    case GrammarOp::Char: {
                        const char16_t u = AsciiUpper(way.ch);
                        if (u < 128) set(u);
                        if (IsAsciiLetter(u)) set(AsciiLower(u));
                        break;
                    }
                    case GrammarOp::Digit:
                        for (char16_t c = u'0'; c <= u'9'; ++c) set(c);
                        break;
                    default:
                        for (char16_t c = u'A'; c <= u'Z'; ++c) {
                            set(c);
                            set(AsciiLower(c));
                        }
                        set(u'_');
                        break;
                }
            };
            if (e.op != GrammarOp::Choice) {
                mark(e, 0);
            } else if (e.count >= kUnknownWay) {
                std::fill_n(charClassMatches_.begin() + static_cast<std::ptrdiff_t>(row), 128, kUnknownWay);
            } else {
                const int32_t* alternative = program.alternatives.data() + e.arg;
                for (int32_t k = 0; k < e.count; ++k) {
                    const GrammarSequence& alt = program.sequences[static_cast<size_t>(alternative[k])];
                    mark(program.elements[static_cast<size_t>(alt.first)], static_cast<uint8_t>(k));
                }
            }
        }
    }
}

void TdiSyntaxParser::PrepareRemarkFilter() {
    remarkFirstChars_ = {};
    remarkNonAscii_ = false;
    for (int k = 0; k < comments_.Count(); ++k) {
        const std::u16string& open = comments_.GetItem(k).OpenString;
        if (open.empty()) continue;
        char16_t c = open[0];
        if (c >= 128) {
            remarkNonAscii_ = true;
            continue;
        }
        for (char16_t v : {c, AsciiUpper(c), AsciiLower(c)})
            remarkFirstChars_[v >> 6] |= uint64_t(1) << (v & 63);
    }
}

[[noreturn]] void TdiSyntaxParser::RaiseGrammarFault(GrammarFault fault, int32_t ruleIndex) const {
    const char* format = fault == GrammarFault::LiteralNotTerminated ? error_text::GrammarLiteralNotTerminated
                         : fault == GrammarFault::SubexpressionEmpty ? error_text::GrammarSubexpressionEmpty
                                                                      : error_text::GrammarSubexpressionNotTerminated;
    TNoTerminal* rule = RuleAt(ruleIndex);
    throw EParserError(FillPlaceholders(format, {rule ? Utf16ToUtf8(rule->IdS()) : std::string()}));
}

// --- remarks ---

bool TdiSyntaxParser::MatchesAt(int32_t pos, std::u16string_view s) const {
    if (pos < 1 || static_cast<int64_t>(pos) - 1 + static_cast<int64_t>(s.size()) > inLen_) return false;
    const char16_t* p = in_ + (pos - 1);
    for (size_t i = 0; i < s.size(); ++i)
        if (AsciiUpper(p[i]) != AsciiUpper(s[i])) return false;
    return true;
}

// Whether the comment pair opens a remark at `pos` (a position inside the input).
[[gnu::always_inline]] inline bool TdiSyntaxParser::OpensAt(const TSyntaxComment& pair, int32_t pos) const {
    const std::u16string& open = pair.OpenString;
    if (open.empty() || AsciiUpper(in_[pos - 1]) != AsciiUpper(open[0]) || !MatchesAt(pos, open)) return false;
    return pair.PriorDelims.empty() || pos == 1 || pair.PriorDelims.find(in_[pos - 2]) != std::u16string::npos;
}

bool TdiSyntaxParser::RemarkOpensAt(int32_t pos) const {
    if (pos < 1 || pos > inLen_ || !MayStartRemark(in_[pos - 1])) return false;
    for (const TSyntaxComment& pair : comments_.Items())
        if (OpensAt(pair, pos)) return true;
    return false;
}

// Skips one remark starting at `pos`, if any; `next` receives the position after it.
bool TdiSyntaxParser::RemarkAt(int32_t pos, TParsingResults& r, int32_t& next) {
    if (pos < 1 || pos > inLen_ || !MayStartRemark(in_[pos - 1])) return false;
    // The remark handler may change the pairs; nothing here reads them after it.
    for (const TSyntaxComment& pair : comments_.Items()) {
        if (!OpensAt(pair, pos)) continue;
        int32_t p = pos + static_cast<int32_t>(pair.OpenString.size());
        while (p <= endPos_ && !MatchesAt(p, pair.CloseString)) ++p;
        if (p <= endPos_) p += static_cast<int32_t>(pair.CloseString.size());
        if (OnExtractRemark) {
            Restore<bool> restore(processingRemarks_);
            processingRemarks_ = true;
            currentInputPos_ = p;
            currentMaxInputPos_ = r.MaxInputPos;
            lastRemarkFound_ = p - 1;
            OnExtractRemark(*this, pos, p - 1);
            p = std::max(currentInputPos_, 1);
            r.MaxInputPos = currentMaxInputPos_;
        }
        next = p;
        return true;
    }
    return false;
}

int32_t TdiSyntaxParser::SkipRemarksSlow(int32_t pos, TParsingResults& r) {
    do {
        int32_t next;
        while (RemarkAt(pos, r, next)) pos = next;
        if (continueOnRemarks_ && pos <= endPos_) ++pos;
    } while (continueOnRemarks_ && pos <= endPos_);
    return pos;
}

// The input is at its end once the position has passed the end position; at the end of an
// included text the text it was included from is read on.
bool TdiSyntaxParser::PastEnd(int32_t& pos, TParsingResults& r) {
    while (pos > endPos_) {
        if (!currentInclude_ || savedInputs_.empty()) return true;
        TSavedInput saved = std::move(savedInputs_.back());
        savedInputs_.pop_back();
        currentInclude_ = saved.SavedInclude;
        pos = saved.SavedInputPosition;
        r.MaxInputPos = saved.SavedMaxInputPosition;
        input_ = std::move(saved.SavedInputBuffer);
        endPos_ = saved.SavedEndPosition;
        InputChanged();
        pos = SkipRemarks(pos, r);
    }
    return false;
}

// --- the interpreter ---

void TdiSyntaxParser::TruncateNodes(TNoTerminalNodes* nodes, int count) {
    if (!nodes) return;
    while (nodes->count_ > count) {
        if (OnRefuseNode) {
            OnRefuseNode(*nodes->last_);
            // The handler may have changed the list; take out whatever is last now.
            if (nodes->count_ <= count) break;
        }
        TNoTerminalNode* node = nodes->last_;
        nodes->Unlink(node);
        FreeNode(node);
    }
}

inline void TdiSyntaxParser::AfterAttempt(bool succeeded, int32_t pos) {
    if (!succeeded && pos < lastRemarkFound_ && OnRefuseRemarks) OnRefuseRemarks(currentInclude_, pos);
    lastRemarkFound_ = 0;
}

// The early failure of a sequence on an ASCII character (after the white space a leading blank
// reads), when the table already holds it: 1 when settled as a failure (as QuickFailure settles
// it), 0 when the sequence has to run, -1 when QuickFailure has to decide.
[[gnu::always_inline]] inline int TdiSyntaxParser::KnownFirstFailure(const RuleContext& rule, int32_t sequence,
                                                                     int32_t pos, TParsingResults& r) {
    if (pos < 1 || pos > endPos_) return -1;
    const size_t index = static_cast<size_t>(rule.firstSequence + sequence);
    int32_t at = pos;
    char16_t c = in_[pos - 1];
    if (c < 33 && (sequenceShapes_[index] & kLeadingBlank)) {
        // White space read by a leading blank, as QuickFailure reads it. Without one the white
        // space is the first character, looked up as any other.
        do {
            if (++at > endPos_) return -1;
            c = in_[at - 1];
        } while (c < 33);
    }
    if (c >= 128) return -1;
    const FirstFailureEntry& entry = firstFailures_[index];
    const uint64_t bit = uint64_t(1) << (c & 63);
    const size_t word = c >> 6;
    if (!(entry.known[word] & bit)) return -1;
    if (!(entry.fails[word] & bit)) return 0;
    if (OnNewNode || OnRefuseNode || continueOnRemarks_ || depth_ + entry.path.depth >= kMaxParseDepth) return 0;
    if (MayStartRemark(c) && RemarkOpensAt(at)) return 0;
    if (at != pos) {
        if (lastRemarkFound_ > pos && OnRefuseRemarks) return -1;
        for (int32_t p = pos; p < at; ++p)
            if (MayStartRemark(in_[p - 1]) && RemarkOpensAt(p)) return -1;
    }
    effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + static_cast<uint32_t>(entry.path.efforts));
    ReportOutcome(r, srIncorrect, at, entry.path.syntaxPos, entry.path.recordRule);
    return 1;
}

// The common case of AttemptCharClass in line: an ASCII character no way takes, or one a way
// takes where the text goes on with no remark after it. -1 leaves the rest to AttemptCharClass.
[[gnu::always_inline]] inline int TdiSyntaxParser::SettleCharClass(const RuleContext& rule, size_t index, int32_t pos,
                                                                   TParsingResults& r) {
    if (OnNewNode || continueOnRemarks_ || pos < 1 || pos > endPos_ || depth_ + 2 >= kMaxParseDepth) return -1;
    const char16_t c = in_[pos - 1];
    if (c >= 128 || (MayStartRemark(c) && RemarkOpensAt(pos))) return -1;
    const CharClassShape& shape = charClasses_[index];
    const uint8_t way = charClassMatches_[static_cast<size_t>(shape.row + c)];
    if (way == kNoWay) {
        effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + static_cast<uint32_t>(shape.failEfforts));
        ReportOutcome(r, srIncorrect, pos, shape.failSyntaxPos, rule.ruleIndex);
        AfterAttempt(false, pos);
        return 0;
    }
    const int32_t next = pos + 1;
    if (way == kUnknownWay || next > endPos_ || MayStartRemark(in_[next - 1])) return -1;
    // The way that takes it, after the ways before it failed.
    effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + (shape.choice ? 2u + way : 1u));
    if (shape.choice && way > 0) AfterAttempt(false, pos);
    ReportOutcome(r, srOverFlow, next, shape.endSyntaxPos, rule.ruleIndex);
    AfterAttempt(true, pos);
    return 1;
}

// One attempt of a group at `pos`: on failure the nodes it added are refused and removed.
[[gnu::always_inline]] inline bool TdiSyntaxParser::Attempt(TNoTerminalNodes* nodes, const RuleContext& rule,
                                                            int32_t sequence, int32_t pos, TParsingResults& r) {
    const size_t index = static_cast<size_t>(rule.firstSequence + sequence);
    if (sequenceShapes_[index] & (kOneCharClass | kChoiceOfCharClasses)) {
        int settled = SettleCharClass(rule, index, pos, r);
        if (settled < 0) settled = AttemptCharClass(rule, sequence, pos, r);
        if (settled >= 0) return settled != 0;
    }
    const int known = KnownFirstFailure(rule, sequence, pos, r);
    if (known > 0 || (known < 0 && QuickFailure(rule, sequence, pos, r))) {
        AfterAttempt(false, pos);
        return false;
    }
    return RunAttempt(nodes, rule, sequence, pos, r);
}

bool TdiSyntaxParser::RunAttempt(TNoTerminalNodes* nodes, const RuleContext& rule, int32_t sequence, int32_t pos,
                                 TParsingResults& r) {
    int count = nodes ? nodes->count_ : 0;
    ParseSequence(nodes, rule, sequence, pos, r);
    bool ok = Succeeded(r.Result) || (r.Result == srIncomplete && TargetPos >= 1);
    if (!ok) TruncateNodes(nodes, count);
    AfterAttempt(ok, pos);
    return ok;
}

[[gnu::always_inline]] inline bool TdiSyntaxParser::AcceptsChar(const GrammarElement& e, char16_t c) const {
    switch (e.op) {
        case GrammarOp::Char: return AsciiUpper(c) == AsciiUpper(e.ch);
        case GrammarOp::Digit: return c >= u'0' && c <= u'9';
        default: {
            char16_t u = AsciiUpper(c);
            return u == u'_' || (u >= u'A' && u <= u'Z') || (AllowUnicodeIds && c >= 128 && IsUnicodeLetter(c));
        }
    }
}

// A sequence of one character class, or of one choice between character classes, settled in
// place: the same outcome, effort, recorded failures and remark reading as running its
// sequences. -1 leaves it to the interpreter (at the end of the text, on a remark, near the
// nesting bound or while remarks are read on).
int TdiSyntaxParser::AttemptCharClass(const RuleContext& rule, int32_t sequence, int32_t pos, TParsingResults& r) {
    if (OnNewNode || continueOnRemarks_ || pos < 1 || pos > endPos_ || depth_ + 2 >= kMaxParseDepth) return -1;
    const char16_t c = in_[pos - 1];
    if (MayStartRemark(c) && RemarkOpensAt(pos)) return -1;
    const RuleProgram& program = *rule.program;
    const GrammarSequence& seq = program.sequences[static_cast<size_t>(sequence)];
    const GrammarElement& e = program.elements[static_cast<size_t>(seq.first)];
    auto report = [&](TSyntaxResult result, int32_t at, int32_t sp) {
        ReportOutcome(r, result, at, sp, rule.ruleIndex);
    };
    // An ASCII character, taken where the text goes on with no remark after it (or not taken),
    // settled from the table: the steps below in one.
    const int32_t next = pos + 1;
    if (c < 128) {
        const uint8_t way = charClassMatches_[static_cast<size_t>(
            charClasses_[static_cast<size_t>(rule.firstSequence + sequence)].row + c)];
        const bool plainNext = next <= endPos_ && !MayStartRemark(in_[next - 1]);
        if (way != kUnknownWay && (way == kNoWay || plainNext)) {
            if (e.op != GrammarOp::Choice) {
                effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + 1);
                if (way == kNoWay) {
                    report(srIncorrect, pos, e.syntaxPos);
                    AfterAttempt(false, pos);
                    return 0;
                }
                report(srOverFlow, next, seq.length + 1);
                AfterAttempt(true, pos);
                return 1;
            }
            const int32_t* alternative = program.alternatives.data() + e.arg;
            const int32_t failed = way == kNoWay ? e.count : way;
            effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + 1 + static_cast<uint32_t>(failed) +
                                           (way == kNoWay ? 0u : 1u));
            if (failed > 0) {
                const GrammarSequence& first = program.sequences[static_cast<size_t>(alternative[0])];
                report(srIncorrect, pos, program.elements[static_cast<size_t>(first.first)].syntaxPos);
                AfterAttempt(false, pos);
                if (way == kNoWay) {
                    report(srIncorrect, pos, e.syntaxPos + (e.count == 1 ? r.SyntaxPos : 0));
                    return 0;
                }
            }
            const GrammarSequence& alt = program.sequences[static_cast<size_t>(alternative[way])];
            report(srOverFlow, next, alt.length + 1);
            report(srOverFlow, next, seq.length + 1);
            AfterAttempt(true, pos);
            return 1;
        }
    }
    // The character taken, remarks after it read, and the sequence of `length` ended there.
    auto take = [&](int32_t length) {
        const DepthGuard guard(depth_);
        int32_t next = SkipRemarks(pos + 1, r);
        const TSyntaxResult result = AtEnd(next, r) ? srCorrect : srOverFlow;
        report(result, next, length + 1);
        return next;
    };
    effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + 1);
    if (e.op != GrammarOp::Choice) {
        if (!AcceptsChar(e, c)) {
            report(srIncorrect, pos, e.syntaxPos);
            AfterAttempt(false, pos);
            return 0;
        }
        take(seq.length);
        AfterAttempt(true, pos);
        return 1;
    }
    const DepthGuard guard(depth_);
    const int32_t* alternative = program.alternatives.data() + e.arg;
    int32_t mergedSp = 0;
    for (int32_t i = 0; i < e.count; ++i) {
        const GrammarSequence& alt = program.sequences[static_cast<size_t>(alternative[i])];
        const GrammarElement& a = program.elements[static_cast<size_t>(alt.first)];
        effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + 1);
        if (!AcceptsChar(a, c)) {
            report(srIncorrect, pos, a.syntaxPos);
            AfterAttempt(false, pos);
            mergedSp = i == 0 ? a.syntaxPos : 0;
            continue;
        }
        int32_t next = take(alt.length);
        AfterAttempt(true, pos);
        const TSyntaxResult result = AtEnd(next, r) ? srCorrect : srOverFlow;
        report(result, next, seq.length + 1);
        AfterAttempt(true, pos);
        return 1;
    }
    report(srIncorrect, pos, e.syntaxPos + mergedSp);
    AfterAttempt(false, pos);
    return 0;
}

// Where one sequence stands while it runs: the input and grammar positions, its outcome so far
// (srNotDefined while it goes on), the suggestion it offers and the rule its failure records.
struct TdiSyntaxParser::SequenceState {
    int32_t pos;
    int32_t failRule;
    int32_t sp = 1;
    TSyntaxResult result = srNotDefined;
    char16_t suggestion = 0;
    bool suggestionAllowed = true;

    // A failing group makes the whole sequence fail with the group's outcome.
    void FailWith(int32_t stepSp, const TParsingResults& r) {
        result = r.Result;
        sp = stepSp + r.SyntaxPos;
        pos = r.InputPos;
        suggestion = r.Suggestion;
    }

    // Hands the outcome to `r`; a failure further on than any before is recorded as the furthest.
    bool Report(TParsingResults& r) const {
        ReportOutcome(r, result, pos, sp, failRule, suggestion);
        return result == srCorrect;
    }
};

bool TdiSyntaxParser::ParseLiteral(std::u16string_view text, int32_t pos, int32_t ruleIndex,
                                   TParsingResults& r) {
    effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + 1);
    SequenceState s{SkipRemarks(pos, r), ruleIndex};
    for (size_t i = 0; i < text.size(); ++i) {
        s.sp = static_cast<int32_t>(i) + 1;
        if (AtEnd(s.pos, r)) {
            s.result = srIncomplete;
            s.suggestion = text[i];
            break;
        }
        if (AsciiUpper(in_[s.pos - 1]) != AsciiUpper(text[i])) {
            s.result = srIncorrect;
            break;
        }
        s.pos = SkipRemarks(s.pos + 1, r);
    }
    if (s.result == srNotDefined) {
        s.sp = static_cast<int32_t>(text.size()) + 1;
        s.result = AtEnd(s.pos, r) ? srCorrect : srOverFlow;
    }
    return s.Report(r);
}

// One character of the input against a character element: a fixed character, a digit, a
// letter, any character, one of a custom lexeme's characters, one the rule accepts, a word end.
// One step per kind (`op`), so the sequence's loop dispatches on the element only once.
template <GrammarOp op>
[[gnu::always_inline]] inline void TdiSyntaxParser::MatchCharacter(TNoTerminalNodes* nodes, int32_t ruleIndex,
                                                                   const GrammarElement& e, SequenceState& s,
                                                                   TParsingResults& r) {
    if (AtEnd(s.pos, r)) {
        s.result = srIncomplete;
        if (op == GrammarOp::Char && s.suggestionAllowed) s.suggestion = e.ch;
        return;
    }
    const char16_t c = in_[s.pos - 1];
    bool ok;
    if constexpr (op == GrammarOp::Char) {
        ok = AsciiUpper(c) == AsciiUpper(e.ch);
    } else if constexpr (op == GrammarOp::Digit) {
        ok = c >= u'0' && c <= u'9';
    } else if constexpr (op == GrammarOp::Letter) {
        char16_t u = AsciiUpper(c);
        ok = u == u'_' || (u >= u'A' && u <= u'Z') || (AllowUnicodeIds && c >= 128 && IsUnicodeLetter(c));
    } else if constexpr (op == GrammarOp::AnyChar) {
        ok = true;
    } else if constexpr (op == GrammarOp::CustomChar) {
        ok = customLexemes_[e.ch].find(c) != std::u16string::npos;
    } else if constexpr (op == GrammarOp::FreeChar) {
        TNoTerminal* item = RuleAt(ruleIndex);
        TNoTerminalNode* owner = nodes ? nodes->owner_ : nullptr;
        ok = item && item->OnAcceptCharacter && item->OnAcceptCharacter(owner, s.pos);
    } else {  // GrammarOp::WordEnd: white space is passed over, an opening parenthesis or semicolon stays
        if (c >= 33 && c != u'(' && c != u';') s.result = srIncorrect;
        else if (c < 33) s.pos = SkipRemarks(s.pos + 1, r);
        return;
    }
    if (!ok) s.result = srIncorrect;
    // Custom and accepted characters are taken as they stand: no remark may follow inside them.
    else if constexpr (op == GrammarOp::CustomChar || op == GrammarOp::FreeChar) ++s.pos;
    else s.pos = SkipRemarks(s.pos + 1, r);
}

// A string literal between delimiters, where a doubled delimiter stands for itself.
[[gnu::always_inline]] inline void TdiSyntaxParser::MatchString(SequenceState& s, TParsingResults& r) {
    if (AtEnd(s.pos, r)) {
        s.result = srIncomplete;
        s.suggestion = 0;
        return;
    }
    if (in_[s.pos - 1] != StringDelimitter) {
        s.result = srIncorrect;
        return;
    }
    ++s.pos;
    for (;;) {
        if (AtEnd(s.pos, r)) {
            s.result = srIncomplete;
            s.suggestion = 0;
            return;
        }
        char16_t c = in_[s.pos - 1];
        ++s.pos;
        if (c != StringDelimitter) continue;
        // A doubled delimiter stands for itself and does not end the string.
        if (s.pos <= endPos_ && in_[s.pos - 1] == StringDelimitter) {
            ++s.pos;
            continue;
        }
        return;
    }
}

// White space: any (Blank), some with a line break in it, or some without one.
[[gnu::always_inline]] inline void TdiSyntaxParser::MatchBlanks(GrammarOp op, SequenceState& s, TParsingResults& r) {
    s.suggestionAllowed = false;
    if (op == GrammarOp::Blank) {
        while (!AtEnd(s.pos, r) && in_[s.pos - 1] < 33) s.pos = SkipRemarks(s.pos + 1, r);
        return;
    }
    if (AtEnd(s.pos, r)) {
        s.result = srIncomplete;
        return;
    }
    char16_t c = in_[s.pos - 1];
    const bool isBreak = c == u'\r' || c == u'\n';
    if (c >= 33 || (op == GrammarOp::BlankSameLine && isBreak)) {
        s.result = srIncorrect;
        return;
    }
    if (op == GrammarOp::BlankSameLine) {
        while (!AtEnd(s.pos, r) && in_[s.pos - 1] < 33) {
            c = in_[s.pos - 1];
            if (c == u'\r' || c == u'\n') {
                s.result = srIncorrect;
                return;
            }
            s.pos = SkipRemarks(s.pos + 1, r);
        }
        return;
    }
    bool lineBreak = isBreak;
    ++s.pos;
    while (!AtEnd(s.pos, r) && in_[s.pos - 1] < 33) {
        c = in_[s.pos - 1];
        lineBreak = lineBreak || c == u'\r' || c == u'\n';
        s.pos = SkipRemarks(s.pos + 1, r);
    }
    if (!lineBreak) s.result = AtEnd(s.pos, r) ? srIncomplete : srIncorrect;
}

// A group repeated one or more times; it stops at the first iteration that fails or consumes
// nothing.
[[gnu::always_inline]] inline void TdiSyntaxParser::ParseRepeat(TNoTerminalNodes* nodes, const RuleContext& rule,
                                                                const GrammarElement& e, SequenceState& s,
                                                                TParsingResults& r) {
    if (!Attempt(nodes, rule, e.arg, s.pos, r)) {
        s.FailWith(e.syntaxPos, r);
        return;
    }
    s.suggestionAllowed = false;
    int32_t before = s.pos;
    s.pos = r.InputPos;
    // An iteration that consumed nothing would repeat forever: stop there.
    while (s.pos != before) {
        if (TargetPos >= 1 && s.pos > endPos_) break;
        if (!Attempt(nodes, rule, e.arg, s.pos, r)) break;
        before = s.pos;
        s.pos = r.InputPos;
    }
}

// Whether a sequence known to fail on the character at `pos` fails there as the tables tell: no
// node watcher, no remarks read on, none opening at `pos` and no refused remark to report there,
// and an ASCII character other than white space (so that no leading blank moves on).
[[gnu::always_inline]] inline bool TdiSyntaxParser::SettlesInPlace(int32_t pos) const {
    if (OnNewNode || OnRefuseNode || continueOnRemarks_ || pos < 1 || pos > endPos_ ||
        (lastRemarkFound_ > pos && OnRefuseRemarks))
        return false;
    const char16_t c = in_[pos - 1];
    return c >= 33 && c < 128 && !(MayStartRemark(c) && RemarkOpensAt(pos));
}

// What the tables know of the sequence at `index` (of `rule`) on `c`, a character SettlesInPlace
// allows, `depth` levels deeper than the parse now is: 1 when it fails as `f` tells (as
// SettleCharClass or KnownFirstFailure settle it), 0 when it reads on, -1 when the attempt has
// to find out.
[[gnu::always_inline]] inline int TdiSyntaxParser::FailureOnChar(const RuleContext& rule, size_t index, char16_t c,
                                                                 int depth, KnownFailure& f) const {
    if (sequenceShapes_[index] & (kOneCharClass | kChoiceOfCharClasses)) {
        const CharClassShape& shape = charClasses_[index];
        if (depth_ + depth + 2 >= kMaxParseDepth || charClassMatches_[static_cast<size_t>(shape.row + c)] != kNoWay)
            return -1;
        f = {shape.failEfforts, shape.failSyntaxPos, rule.ruleIndex};
        return 1;
    }
    const FirstFailureEntry& entry = firstFailures_[index];
    const uint64_t bit = uint64_t(1) << (c & 63);
    const size_t word = c >> 6;
    if (!(entry.known[word] & bit)) return -1;
    if (!(entry.fails[word] & bit)) return 0;
    if (depth_ + depth + entry.path.depth >= kMaxParseDepth) return -1;
    f = {entry.path.efforts, entry.path.syntaxPos, entry.path.recordRule};
    return 1;
}

// A failure FailureOnChar told, at `pos`: the effort, results and recorded failure of the attempt.
[[gnu::always_inline]] inline void TdiSyntaxParser::FailInPlace(const KnownFailure& f, int32_t pos, TParsingResults& r) {
    effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + static_cast<uint32_t>(f.efforts));
    ReportOutcome(r, srIncorrect, pos, f.syntaxPos, f.recordRule);
    lastRemarkFound_ = 0;  // as AfterAttempt, which SettlesInPlace leaves nothing to report
}

// The first alternative that matches; when none does, the outcome the failures share (an
// incorrect input where they differ).
[[gnu::always_inline]] inline void TdiSyntaxParser::ParseChoice(TNoTerminalNodes* nodes, const RuleContext& rule,
                                                                const GrammarElement& e, SequenceState& s,
                                                                TParsingResults& r) {
    const int32_t* alternative = rule.program->alternatives.data() + e.arg;
    MergedFailure merged;
    int32_t i = 0;
    const int32_t pos = s.pos;
    // The leading alternatives the tables know to fail on the character at `pos` (one that is not
    // white space and opens no remark) fail in place, each as its attempt would fail; no handler
    // runs meanwhile. An alternative known to read on runs without asking the tables again.
    if (SettlesInPlace(pos)) {
        const char16_t c = in_[pos - 1];
        for (; i < e.count; ++i) {
            KnownFailure f;
            const int known = FailureOnChar(rule, static_cast<size_t>(rule.firstSequence + alternative[i]), c, 0, f);
            if (known < 0) break;
            if (known == 0) {
                // Known to read on: the attempt runs the sequence.
                if (RunAttempt(nodes, rule, alternative[i], pos, r)) {
                    s.pos = r.InputPos;
                    return;
                }
                merged.Add(i, r, pos);
                ++i;
                break;
            }
            FailInPlace(f, pos, r);
            merged.Add(i, r, pos);
        }
    }
    for (; i < e.count; ++i) {
        if (Attempt(nodes, rule, alternative[i], s.pos, r)) {
            s.pos = r.InputPos;
            return;
        }
        merged.Add(i, r, pos);
    }
    r.Result = merged.result;
    r.SyntaxPos = merged.syntaxPos;
    r.InputPos = merged.inputPos;
    r.Suggestion = merged.suggestion;
    s.FailWith(e.syntaxPos, r);
}

// A rule whose syntax is one option, run where the tables know the option to fail (after the
// white space a leading blank of the option reads): the rule matches nothing, as its sequence
// would report it.
[[gnu::always_inline]] inline bool TdiSyntaxParser::SettleLoneOption(const RuleContext& sub, int32_t pos,
                                                                     TParsingResults& r) {
    if (!(sequenceShapes_[static_cast<size_t>(sub.firstSequence)] & kLoneOption) || OnNewNode || OnRefuseNode ||
        continueOnRemarks_ || pos < 1 || pos > endPos_ || (lastRemarkFound_ > pos && OnRefuseRemarks))
        return false;
    const GrammarSequence& seq = sub.program->sequences[0];
    const GrammarElement& option = sub.program->elements[static_cast<size_t>(seq.first)];
    const size_t index = static_cast<size_t>(sub.firstSequence + option.arg);
    int32_t at = pos;
    char16_t c = in_[pos - 1];
    if (c < 33) {
        if (!(sequenceShapes_[index] & kLeadingBlank)) return false;
        do {
            if (++at > endPos_) return false;
            c = in_[at - 1];
        } while (c < 33);
        for (int32_t p = pos; p < at; ++p)
            if (MayStartRemark(in_[p - 1]) && RemarkOpensAt(p)) return false;
    }
    if (c >= 128 || (MayStartRemark(c) && RemarkOpensAt(at))) return false;
    KnownFailure f;
    // The option is tried one level down, inside the rule's sequence.
    if (FailureOnChar(sub, index, c, 1, f) <= 0) return false;
    effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + 1);
    FailInPlace(f, at, r);
    // The sequence ends where it began, before the rest of the text; the option's failure was
    // recorded at `at` already.
    r.Result = srOverFlow;
    r.InputPos = pos;
    r.SyntaxPos = seq.length + 1;
    r.Suggestion = 0;
    return true;
}

// A sub-rule: its node is appended (when nodes are built), parsed, offered to the rule's
// handler and dropped again when it fails.
[[gnu::always_inline]] inline void TdiSyntaxParser::ParseSubRule(TNoTerminalNodes* nodes, int32_t n, SequenceState& s,
                                                                 TParsingResults& r) {
    if (n < 0 || static_cast<size_t>(n) >= parseRules_.size()) RaiseListIndexError(n);
    const RuleContext& sub = ruleContexts_[static_cast<size_t>(n)];
    // A rule that is one option never fails on its first character: it runs.
    const int known = sequenceShapes_[static_cast<size_t>(sub.firstSequence)] & kLoneOption
                          ? 0
                          : KnownFirstFailure(sub, 0, s.pos, r);
    if (known > 0 || (known < 0 && QuickFailure(sub, 0, s.pos, r))) {
        AfterAttempt(false, s.pos);
        s.pos = r.InputPos;
        s.failRule = n;
        s.result = r.Result;
        s.suggestion = 0;
        return;
    }
    int count = nodes ? nodes->count_ : 0;
    TNoTerminalNode* node = nullptr;
    if (nodes) {
        node = NewNode(n);
        nodes->Append(node);
        // The node is this parser's: outside an include its start is the position alone.
        if (currentInclude_) [[unlikely]] node->SetInputInitialPos(s.pos);
        else node->initialPos_ = s.pos;
        if (OnNewNode) OnNewNode(*node);
    }
    if (!SettleLoneOption(sub, s.pos, r)) ParseSequence(node ? &node->Nodes : nullptr, sub, 0, s.pos, r);
    bool ok = Succeeded(r.Result) || (r.Result == srIncomplete && TargetPos >= 1);
    if (node) {
        if (node->include_ || currentInclude_) [[unlikely]] node->SetInputFinalPos(r.InputPos - 1);
        else node->finalPos_ = r.InputPos - 1;
    }
    if (ok && node) {
        TNoTerminal* item = RuleAt(n);
        if (item && item->OnAcceptNode && !item->OnAcceptNode(*node)) {
            ok = false;
            r.Result = srIncorrect;
        }
    }
    if (!ok) TruncateNodes(nodes, count);
    AfterAttempt(ok, s.pos);
    s.pos = r.InputPos;
    if (ok) return;
    s.failRule = n;
    s.result = r.Result;
    s.suggestion = r.Suggestion;
}

// Runs one sequence of a rule program over the input from `pos`, element by element, until an
// element fails or the sequence ends; the outcome goes to `r`.
bool TdiSyntaxParser::ParseSequence(TNoTerminalNodes* nodes, const RuleContext& rule, int32_t sequence,
                                    int32_t pos, TParsingResults& r) {
    const RuleProgram& program = *rule.program;
    if (depth_ >= kMaxParseDepth) throw NestingTooDeep{pos, rule.ruleIndex};
    const DepthGuard guard(depth_);

    effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + 1);
    const GrammarSequence& seq = program.sequences[static_cast<size_t>(sequence)];
    const GrammarElement* element = program.elements.data() + seq.first;
    const GrammarElement* const last = element + seq.count;
    SequenceState s{.pos = SkipRemarks(pos, r), .failRule = rule.ruleIndex};

    while (s.result == srNotDefined) {
        if (element == last) {
            s.sp = seq.length + 1;
            s.result = AtEnd(s.pos, r) ? srCorrect : srOverFlow;
            break;
        }
        const GrammarElement& e = *element++;
        s.sp = e.syntaxPos;
        switch (e.op) {
            case GrammarOp::Char: MatchCharacter<GrammarOp::Char>(nodes, rule.ruleIndex, e, s, r); break;
            case GrammarOp::Digit: MatchCharacter<GrammarOp::Digit>(nodes, rule.ruleIndex, e, s, r); break;
            case GrammarOp::Letter: MatchCharacter<GrammarOp::Letter>(nodes, rule.ruleIndex, e, s, r); break;
            case GrammarOp::AnyChar: MatchCharacter<GrammarOp::AnyChar>(nodes, rule.ruleIndex, e, s, r); break;
            case GrammarOp::CustomChar: MatchCharacter<GrammarOp::CustomChar>(nodes, rule.ruleIndex, e, s, r); break;
            case GrammarOp::FreeChar: MatchCharacter<GrammarOp::FreeChar>(nodes, rule.ruleIndex, e, s, r); break;
            case GrammarOp::WordEnd: MatchCharacter<GrammarOp::WordEnd>(nodes, rule.ruleIndex, e, s, r); break;
            case GrammarOp::String: MatchString(s, r); break;
            case GrammarOp::Blank:
            case GrammarOp::BlankLineBreak:
            case GrammarOp::BlankSameLine: MatchBlanks(e.op, s, r); break;
            case GrammarOp::Optional:
                s.suggestionAllowed = Attempt(nodes, rule, e.arg, s.pos, r);
                if (s.suggestionAllowed) s.pos = r.InputPos;
                break;
            case GrammarOp::Repeat: ParseRepeat(nodes, rule, e, s, r); break;
            case GrammarOp::Choice: ParseChoice(nodes, rule, e, s, r); break;
            case GrammarOp::Literal: {
                ParseLiteral(program.literals[static_cast<size_t>(e.arg)], s.pos, rule.ruleIndex, r);
                bool ok = Succeeded(r.Result);
                AfterAttempt(ok, s.pos);
                if (ok) s.pos = r.InputPos;
                else s.FailWith(e.syntaxPos, r);
                break;
            }
            case GrammarOp::Rule:
                ParseSubRule(nodes, e.arg, s, r);
                if (nodes == topNodes_ && nodes && s.result == srNotDefined) [[unlikely]] TopNodeCompleted(e);
                break;
            case GrammarOp::Fault: RaiseGrammarFault(e.fault, rule.ruleIndex);
        }
    }

    return s.Report(r);
}

// --- early failures ---

bool TdiSyntaxParser::QuickFailure(const RuleContext& rule, int32_t sequence, int32_t pos, TParsingResults& r) {
    // Nodes made and dropped and remarks read again are visible to handlers: run those parses.
    if (OnNewNode || OnRefuseNode || continueOnRemarks_ || pos < 1 || pos > endPos_) return false;
    char16_t c = in_[pos - 1];
    if (MayStartRemark(c) && RemarkOpensAt(pos)) return false;
    int32_t at = pos;
    if (c < 33 && (sequenceShapes_[static_cast<size_t>(rule.firstSequence + sequence)] & kLeadingBlank)) {
        // The leading blank reads white space up to the first other character; the sequence then
        // goes on from there exactly as from a start on that character. Remarks in the white
        // space, the end of the text, and a refused remark the attempt would report at another
        // position are left to the parse itself.
        if (lastRemarkFound_ > pos && OnRefuseRemarks) return false;
        do {
            if (++at > endPos_) return false;
            c = in_[at - 1];
            if (MayStartRemark(c) && RemarkOpensAt(at)) return false;
        } while (c < 33);
    }
    FirstFailure f;
    if (!FailsAtFirst(rule, sequence, c, f, 0) || depth_ + f.depth >= kMaxParseDepth) return false;
    effort_ = static_cast<int32_t>(static_cast<uint32_t>(effort_) + static_cast<uint32_t>(f.efforts));
    ReportOutcome(r, srIncorrect, at, f.syntaxPos, f.recordRule);
    return true;
}

bool TdiSyntaxParser::FailsAtFirst(const RuleContext& rule, int32_t sequence, char16_t c, FirstFailure& f,
                                   int depth) {
    if (c >= 128) return FailsAtFirstUncached(rule, sequence, c, f, depth);
    FirstFailureEntry& entry = firstFailures_[static_cast<size_t>(rule.firstSequence + sequence)];
    uint64_t bit = uint64_t(1) << (c & 63);
    size_t word = c >> 6;
    if (!(entry.known[word] & bit)) {
        FirstFailure computed;
        if (depth == 0) firstFailureCut_ = false;
        bool fails = FailsAtFirstUncached(rule, sequence, c, computed, depth);
        // A search cut short by the nesting bound says nothing for other depths: do not keep it.
        if (fails || (depth == 0 && !firstFailureCut_)) {
            entry.known[word] |= bit;
            if (fails) {
                entry.fails[word] |= bit;
                if (!entry.hasPath) {
                    entry.path = computed;
                    entry.hasPath = true;
                }
            }
        } else {
            return false;
        }
    }
    if (!(entry.fails[word] & bit)) return false;
    f = entry.path;
    return true;
}

// True when the sequence fails on `c` before consuming anything; `f` then holds the syntax
// position it reports, the sub-parses it starts, the rule of the first failure it records and
// the nesting it reaches.
bool TdiSyntaxParser::FailsAtFirstUncached(const RuleContext& rule, int32_t sequence, char16_t c,
                                           FirstFailure& f, int depth) {
    if (depth_ + depth >= kMaxParseDepth) {
        firstFailureCut_ = true;  // left recursion or deep nesting: let the parse itself decide
        return false;
    }
    const RuleProgram& program = *rule.program;
    f.efforts = 1;
    f.depth = 1;
    auto record = [&](int32_t ruleIndex) {
        if (!f.recorded) {
            f.recorded = true;
            f.recordRule = ruleIndex;
        }
    };
    auto take = [&](const FirstFailure& sub) {
        f.efforts += sub.efforts;
        f.depth = std::max(f.depth, sub.depth + 1);
        if (sub.recorded) record(sub.recordRule);
    };
    const GrammarSequence& seq = program.sequences[static_cast<size_t>(sequence)];
    const GrammarElement* element = program.elements.data() + seq.first;
    for (const GrammarElement* last = element + seq.count; element != last; ++element) {
        const GrammarElement& e = *element;
        bool accepted;
        switch (e.op) {
            case GrammarOp::Blank:
                if (c < 33) return false;
                continue;  // no white space here: the blank reads nothing
            case GrammarOp::Optional: {
                FirstFailure sub;
                if (!FailsAtFirst(rule, e.arg, c, sub, depth + 1)) return false;
                take(sub);
                continue;
            }
            case GrammarOp::Char: accepted = AsciiUpper(c) == AsciiUpper(e.ch); break;
            case GrammarOp::Digit: accepted = c >= u'0' && c <= u'9'; break;
            case GrammarOp::Letter: {
                char16_t u = AsciiUpper(c);
                accepted = u == u'_' || (u >= u'A' && u <= u'Z') || (AllowUnicodeIds && c >= 128 && IsUnicodeLetter(c));
                break;
            }
            case GrammarOp::String: accepted = c == StringDelimitter; break;
            case GrammarOp::WordEnd: accepted = c < 33 || c == u'(' || c == u';'; break;
            case GrammarOp::CustomChar:
                accepted = customLexemes_[e.ch].find(c) != std::u16string::npos;
                break;
            case GrammarOp::Literal: {
                const std::u16string_view text = program.literals[static_cast<size_t>(e.arg)];
                if (text.empty() || AsciiUpper(c) == AsciiUpper(text[0])) return false;
                ++f.efforts;
                f.syntaxPos = e.syntaxPos + 1;
                record(rule.ruleIndex);
                return true;
            }
            case GrammarOp::Rule: {
                int32_t n = e.arg;
                if (n < 0 || static_cast<size_t>(n) >= parseRules_.size()) return false;
                FirstFailure sub;
                if (!FailsAtFirst(ruleContexts_[static_cast<size_t>(n)], 0, c, sub, depth + 1)) return false;
                take(sub);
                f.syntaxPos = e.syntaxPos;
                return true;
            }
            case GrammarOp::Repeat: {
                FirstFailure sub;
                if (!FailsAtFirst(rule, e.arg, c, sub, depth + 1)) return false;
                take(sub);
                f.syntaxPos = e.syntaxPos + sub.syntaxPos;
                return true;
            }
            case GrammarOp::Choice: {
                const int32_t* alternative = program.alternatives.data() + e.arg;
                int32_t mergedSyntaxPos = 0;
                for (int32_t i = 0; i < e.count; ++i) {
                    FirstFailure sub;
                    if (!FailsAtFirst(rule, alternative[i], c, sub, depth + 1)) return false;
                    take(sub);
                    // A second failure, always srIncorrect here, clears the merged syntax position.
                    mergedSyntaxPos = i == 0 ? sub.syntaxPos : 0;
                }
                f.syntaxPos = e.syntaxPos + mergedSyntaxPos;
                return true;
            }
            default: return false;  // reads without failing, asks a handler, or raises
        }
        if (accepted) return false;
        f.syntaxPos = e.syntaxPos;
        record(rule.ruleIndex);
        return true;
    }
    return false;  // the sequence ends: it would succeed
}

// --- walk, search and rewrite ---

bool TdiSyntaxParser::ScanSyntaxTree() {
    ScanNode(root_);
    return true;
}

void TdiSyntaxParser::ScanNode(TNoTerminalNode* node) {
    DisableBranching = false;
    TNoTerminal* rule = RuleAt(node->noTerminalIndex_);
    if (rule && rule->OnBeforeNodeScan) {
        ScanningInputPos = node->initialPos_;
        rule->OnBeforeNodeScan(*node);
    }
    if (!DisableBranching) {
        rule = RuleAt(node->noTerminalIndex_);
        if (rule && rule->ReverseScanning) {
            for (TNoTerminalNode* child = node->Nodes.last_; child;) {
                TNoTerminalNode* before = child->prev_;
                ScanNode(child);
                child = before;
            }
        } else {
            for (TNoTerminalNode* child = node->Nodes.first_; child;) {
                TNoTerminalNode* after = child->next_;
                ScanNode(child);
                if (TNoTerminal* walked = RuleAt(child->noTerminalIndex_); walked && walked->DropAfterScan)
                    pool_.Drop(child);
                child = after;
            }
        }
    }
    rule = RuleAt(node->noTerminalIndex_);
    if (rule && rule->OnAfterNodeScan) {
        ScanningInputPos = node->finalPos_;
        rule->OnAfterNodeScan(*node);
    }
}

TNoTerminalNode* TdiSyntaxParser::FindNodeByPosition(int32_t position) const {
    if (position < root_->initialPos_ || position > root_->finalPos_)
        throw Exception(error_text::NonexistentSourcePosition);
    TNoTerminalNode* node = root_;
    for (;;) {
        TNoTerminalNode* next = nullptr;
        for (TNoTerminalNode* child = node->Nodes.first_; child; child = child->next_) {
            if (child->initialPos_ <= position && position <= child->finalPos_) {
                next = child;
                break;
            }
        }
        if (!next) return node;
        node = next;
    }
}

void TdiSyntaxParser::ChangePositions(TNoTerminalNode* node, int32_t delta) {
    int32_t oldEnd = node->finalPos_;
    auto move = [&](TNoTerminalNode* other) {
        if (other == node) return;
        if (other->initialPos_ > oldEnd) {
            other->initialPos_ += delta;
            other->finalPos_ += delta;
        } else if (other->finalPos_ >= oldEnd) {
            // Nodes enclosing the changed text (they start at or before its end) only stretch.
            other->finalPos_ += delta;
        }
    };
    if (tempNodes_) {
        for (TNoTerminalNode* other : *tempNodes_) move(other);
        return;
    }
    std::vector<TNoTerminalNode*> stack{root_};
    while (!stack.empty()) {
        TNoTerminalNode* other = stack.back();
        stack.pop_back();
        move(other);
        for (TNoTerminalNode* child = other->Nodes.first_; child; child = child->next_) stack.push_back(child);
    }
}

std::u16string TdiSyntaxParser::RebuildFromNodes() {
    tempNodes_ = std::make_unique<std::vector<TNoTerminalNode*>>();
    struct TempReset {
        std::unique_ptr<std::vector<TNoTerminalNode*>>& list;
        ~TempReset() { list.reset(); }
    } reset{tempNodes_};
    // Parents before their children, children in order.
    std::vector<TNoTerminalNode*> stack{root_};
    while (!stack.empty()) {
        TNoTerminalNode* node = stack.back();
        stack.pop_back();
        tempNodes_->push_back(node);
        for (TNoTerminalNode* child = node->Nodes.last_; child; child = child->prev_) stack.push_back(child);
    }
    std::stable_sort(tempNodes_->begin(), tempNodes_->end(),
                     [](const TNoTerminalNode* a, const TNoTerminalNode* b) { return a->finalPos_ > b->finalPos_; });
    // Children first, so a node's handler sees its children's rewritten text.
    struct Visitor {
        TdiSyntaxParser& parser;
        void Visit(TNoTerminalNode* node) {
            for (TNoTerminalNode* child = node->Nodes.first_; child; child = child->next_) Visit(child);
            TNoTerminal* rule = parser.RuleAt(node->noTerminalIndex_);
            if (rule && rule->OnNodeStringChange) {
                std::u16string text = rule->OnNodeStringChange(*node);
                node->ChangeNodeString(text);
            }
        }
    } visitor{*this};
    visitor.Visit(root_);
    return input_;
}

}  // namespace dral
