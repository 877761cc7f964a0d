// The Pascal grammar lines and the reserved words; see pascal_grammar.h.
//
// `repeat`, `else` (of if and of case), `uses`, `imports`, `program` and `forward` end with the
// word boundary "~" like the other keywords. Without it a statement such as `RepeatCount := 1;`
// is first tried as a repeat loop whose body re-reads the whole rest of the text, which makes
// the parse time exponential in the number of such statements, and `elseCount := 3;` after an
// if, or `UsesCount := 1;` at the start, would be read as the keyword followed by a name.
#include "engine/languages/pascal_grammar.h"

#include <array>
#include <memory>

#include "engine/languages/syntax_parser.h"
#include "platform/ascii_case.h"

namespace dral {

namespace {

// The grammar, declared once: compiled with the program (StaticGrammar) and read as text.
constexpr auto kLines = std::to_array<std::u16string_view>({
        uR"g(<program>: [program~ {@|_}[({@|#|_})][ ;]] [<libraries>] [<globaldecl>] [( <subroutine>)] <main>)g",
        uR"g(<globaldecl>:({<constdecl>|<vardecl>}))g",
        uR"g(<main>:[[({<constdecl>|<vardecl>})]{<block>[ .] |(<statement> )}])g",
        uR"g(<libraries>:[({<uses>|<imports>} )])g",
        uR"g(<uses>R:uses~ <id>[( , <id>)][ ;])g",
        uR"g(<imports>R:imports~ <id>[( , <id>)][ ;])g",
        uR"g(<subroutine>:{<procedure> <inputargs>|<function> <inputargs> [":" <id>]} [; ]{<external>|<forward>|[({<constdecl>|<vardecl>})] {<block>|<statement>}})g",
        uR"g(<callingConvention>:{stdcall|safecall|cdecl|pascal|register})g",
        uR"g(<external>:[<callingConvention> [; ]]external <filename> [name '<constname>'] [; ])g",
        uR"g(<filename>:$)g",
        uR"g(<forward>:forward~[ ;])g",
        uR"g(<procedure>:procedure <label>)g",
        uR"g(<function>:function <label>)g",
        uR"g(<inputargs>:["(" {<byref>|<byval>}[( ; {<byref>|<byval>})] ")"])g",
        uR"g(<byref>:var~ <varname>[( , <varname>)][ ":" <vartype>])g",
        uR"g(<byval>:<varname>[( , <varname>)][ ":" <vartype>])g",
        uR"g(<constdecl>:(const (<constexpr>[ ;] )))g",
        uR"g(<constexpr>:<constname> "=" <expression>)g",
        uR"g(<constname>:{@|_}[({@|#|_})])g",
        uR"g(<vardecl>:(var~ (<varlist>[ ;] )))g",
        uR"g(<varlist>:<id>[( , <id>)][ ":" <vartype>])g",
        uR"g(<varname>:<id>)g",
        uR"g(<vartype>:{<arraydecl>|{@|_}[({@|#|_})]})g",
        uR"g(<statement>:{<if>|<for>|<while>|<repeat>|<assign>|<try>|<call>|<case>|<with>}[( ; )])g",
        uR"g(<block>:begin~ [({<block>|<statement>} )]end[ ;])g",
        uR"g(<call>:<id><arg_list><indexing><call_code>[.<call>])g",
        uR"g(<call_code>:[ as <as_class>])g",
        uR"g(<call_ptr>:<id><arg_list><indexing><call_ptr_code>[ . <call_ptr>])g",
        uR"g(<call_ptr_code>:[ as <as_class>])g",
        uR"g(<data_val>:<id><arg_list><indexing><data_val_code>[ . <data_val>])g",
        uR"g(<data_val_code>:[ as <as_class>])g",
        uR"g(<data_ref>:<id><arg_list><indexing><data_ref_code>[ . <data_ref>])g",
        uR"g(<data_ref_code>:[ as <as_class>])g",
        uR"g(<arg_list>:[ "(" [<expression> [(, <expression> )]]")"])g",
        uR"g(<indexing>:[( "[" <expression> [(, <expression> )]"]")])g",
        uR"g(<assign>R:<data_ref> := <expression>)g",
        uR"g(<push_output>:)g",
        uR"g(<for>:{<for_control> [step <step>]|<for_downto_control>} do {<block>|<statement>})g",
        uR"g(<for_control>:for <id> := <expression> to <expression>)g",
        uR"g(<for_downto_control>:for <id> := <expression> downto <expression>)g",
        uR"g(<step>:[{-|+}](#)[.(#)][e[{-|+}](#)])g",
        uR"g(<while>:while <while_control> do {<block>|<statement>})g",
        uR"g(<while_control>:<expression>)g",
        uR"g(<repeat>:repeat~ [({<block>|<statement>} )] <until>)g",
        uR"g(<until>:until <expression>)g",
        uR"g(<if>:if~ <expression> <then> [<else>])g",
        uR"g(<then>:then {<block>|<statement>})g",
        uR"g(<else>:else~ {<block>|<statement>})g",
        uR"g(<expression>:{[<unary>]{<data_val>|"(" <expression> ")"}|<hex>|<real>|<string>|<vector>}[( <operator> {[<unary>]{<data_val>|"(" <expression> ")"}|<hex>|<real>|<string>|<vector>})])g",
        uR"g(<operator>:{"^"|*|/|and~|+|-|or~|"<>"|">="|"<="|"="|">"|"<"|div~|mod~|xor~|shl~|shr~|is~})g",
        uR"g(<unary>:{not~ |-|+})g",
        uR"g(<label>:<id>)g",
        uR"g(<id>:{@|_}[({@|#|_})])g",
        uR"g(<real>:[{-|+}](#)[<frac>][<exp>])g",
        uR"g(<hex>:"$"({#|a|b|c|d|e|f}))g",
        uR"g(<frac>:.(#))g",
        uR"g(<exp>:e[{-|+}](#))g",
        uR"g(<string>:({$|"#"(#)|"#$"({#|a|b|c|d|e|f})}))g",
        uR"g(<vector>:"[" [<expression> [(, <expression> )]]"]")g",
        uR"g(<try>:try~ <try_statements>{<finally>|<except>} <try_upshot>end)g",
        uR"g(<finally>:finally)g",
        uR"g(<except>:except)g",
        uR"g(<try_statements>:[({<block>|<statement>} )])g",
        uR"g(<try_upshot>:[({<block>|<statement>} )])g",
        uR"g(<case>:case <case_expr> of <case_branch> end)g",
        uR"g(<case_expr>:<expression>)g",
        uR"g(<case_branch>:{<case_test> [(, <case_test> )]: <case_match>[ <case_branch>]|[else~ {<block>|<statement>}]})g",
        uR"g(<case_test>:<expression>)g",
        uR"g(<case_match>:{<block>|<statement>})g",
        uR"g(<with>:with <with_obj> [(, <with_obj> )]do {<block>|<statement>})g",
        uR"g(<with_obj>:<data_val>)g",
        uR"g(<as_class>:{@|_}[({@|#|_})])g",
        uR"g(<arraydecl>:array "[" [ "0" ".." ] <real> "]"[ of <id>])g",
});
// The rule indexes in pascal_grammar.h are positions in this array, so this ties the line count to
// kPascalRuleCount and a line added or removed without updating the enum stops the build. It does
// not check order: a line moved within the array shifts the index of every rule after it.
static_assert(kLines.size() == kPascalRuleCount);

using PascalTables = StaticGrammar<kLines>;

}  // namespace

// Built from kLines on the first call as owning strings and kept for the program's lifetime; every
// call returns the same vector, and the language runs that first initialisation once even with
// concurrent callers.
const std::vector<std::u16string>& PascalGrammarLines() {
    static const std::vector<std::u16string> lines(kLines.begin(), kLines.end());
    return lines;
}

// Lines are added in the given order, so a line's position in the list equals the rule index that
// handlers are bound by.
TStringList GrammarList(const std::vector<std::u16string>& lines) {
    TStringList list;
    list.BeginUpdate();
    for (const std::u16string& line : lines) list.Add(line);
    list.EndUpdate();
    return list;
}

TStringList GrammarList(std::span<const std::u16string_view> lines) {
    TStringList list;
    list.BeginUpdate();
    for (std::u16string_view line : lines) list.Add(std::u16string(line));
    list.EndUpdate();
    return list;
}

// kLines converts to a span of views, so this picks the span overload; a new list is built on
// every call, which LoadPascalGrammar avoids by keeping its own static copy.
TStringList PascalGrammar() { return GrammarList(kLines); }

bool IsOneOfWords(std::u16string_view text, std::span<const std::u16string_view> words) {
    // Both the length limit and the stack buffer rest on this bound: a text longer than 16 units
    // is refused before lowering, so a word longer than 16 in `words` can never match.
    constexpr size_t kLongest = 16;
    if (text.empty() || text.size() > kLongest) return false;
    char16_t lower[kLongest];
    // Only the text is lowered and each word is compared as given, so a word holding an upper-case
    // ASCII letter never matches. Example: "BeGin" becomes "begin" and matches the entry "begin".
    for (size_t i = 0; i < text.size(); ++i) lower[i] = AsciiLower(text[i]);
    std::u16string_view word(lower, text.size());
    for (std::u16string_view reserved : words)
        if (reserved == word) return true;
    return false;
}

// For each word of 1 to 16 units starting with a lower-case ASCII letter, sets that letter's bit
// in the slot of its length; e.g. "begin" sets bit 1 of firstLetters_[5], and slot 0 stays unused.
// Only the span is kept, so the words' storage must outlive the set.
ReservedWordSet::ReservedWordSet(std::span<const std::u16string_view> words) : words_(words) {
    for (std::u16string_view word : words)
        if (!word.empty() && word.size() <= 16 && word[0] >= u'a' && word[0] <= u'z')
            firstLetters_[word.size()] |= uint32_t(1) << (word[0] - u'a');
}

bool ReservedWordSet::Contains(std::u16string_view text) const {
    if (text.empty() || text.size() > 16) return false;
    const char16_t first = AsciiLower(text[0]);
    // The bit for this length and lowered first letter is tested before any string comparison.
    // Example: the 5-letter words are begin, while, until and const, so "Thing" is refused here,
    // while "Then" finds the bit set by "then" in slot 4 and goes on to IsOneOfWords.
    if (first < u'a' || first > u'z' || !(firstLetters_[text.size()] & (uint32_t(1) << (first - u'a')))) return false;
    return IsOneOfWords(text, words_);
}

bool IsPascalReservedWord(std::u16string_view text) {
    static constexpr std::array<std::u16string_view, 32> kWords = {
        u"begin", u"end",  u"var",   u"try",       u"except",   u"finally", u"do",    u"if",
        u"then",  u"while", u"for",  u"repeat",    u"until",    u"case",    u"with",  u"not",
        u"and",   u"or",   u"xor",   u"div",       u"mod",      u"shl",     u"shr",   u"is",
        u"as",    u"procedure", u"function", u"program", u"to", u"step",    u"const", u"forward",
    };
    // Built once on the first call; it refers to kWords, which is static, so its span stays valid
    // for the program's lifetime.
    static const ReservedWordSet set(kWords);
    return set.Contains(text);
}

bool AcceptIdentifier(TNoTerminalNode& node, bool (*isReserved)(std::u16string_view)) {
    // An identifier's text up to a glued comment is its leading run of identifier characters
    // (no comment opener is one), read in place since every identifier of a parse passes here.
    std::u16string_view text = node.InputTokenView();
    // Units above 127 count as identifier characters, so a non-ASCII letter does not cut the run
    // short; the view "end// done" stops at n = 3 and "end" is tested.
    size_t n = 0;
    while (n < text.size()) {
        char16_t c = text[n];
        bool idChar = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                      c == u'_' || c > 127;
        if (!idChar) break;
        ++n;
    }
    // A text that starts with a non-identifier unit gives an empty run, which the reserved test
    // refuses, so such a node is accepted here.
    if (!isReserved(text.substr(0, n))) return true;
    // A reserved word is accepted only when parent and grandparent carry the same rule index, as
    // where <call>, <call_ptr>, <data_val> and <data_ref> recurse after a full stop: in `obj.end`
    // the second <id> sits in a nested <data_val> inside the outer one. A node with no parent or
    // grandparent refuses the word.
    TNoTerminalNode* parent = node.ParentNode();
    TNoTerminalNode* grandParent = parent ? parent->ParentNode() : nullptr;
    return grandParent && parent->NoTerminalIndex() == grandParent->NoTerminalIndex();
}

bool AcceptPascalIdentifier(TNoTerminalNode& node) { return AcceptIdentifier(node, &IsPascalReservedWord); }

namespace {
// Adapts the veto to the callback form; the context pointer is unused, and nullptr is passed for
// it when the veto is bound.
bool AcceptIdentifierCallback(void*, TNoTerminalNode& node) { return AcceptPascalIdentifier(node); }
}  // namespace

void LoadPascalGrammar(TdiSyntaxParser& parser) {
    // Compiled once and held for the process: every unit (a run unit per script object or
    // form too) takes its rules from here.
    static const TStringList lines = PascalGrammar();
    // Both statics come from kLines, so the compiled rules and the text lines handed to the parser
    // describe the same grammar in the same order.
    static const CompiledGrammar compiled = PascalTables::Rules();
    parser.SetCompiledGrammar(lines, compiled);
    // prId is 52, the position of the <id> line, so only that rule gets the veto; <constname> and
    // <as_class> share its pattern but accept reserved words.
    parser.NoTerminals()[prId]->OnAcceptNode = TAcceptNodeProc{&AcceptIdentifierCallback, nullptr};
    // A quote inside a string is written doubled; ExtractQuotedString reads the same delimiter
    // when turning the literal into a value.
    parser.StringDelimitter = u'\'';
    // Cleared first so that comment pairs set earlier on this parser do not stay alongside the
    // Pascal ones.
    parser.Comments().Clear();
    parser.Comments().Add(u"{", u"}");
    parser.Comments().Add(u"(*", u"*)");
    parser.Comments().Add(u"//", u"\r");
}

}  // namespace dral
