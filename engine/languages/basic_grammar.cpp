// The Basic grammar lines and the reserved words; see basic_grammar.h.
//
// `forward` and the `try` after a try statement's `end` end with the word boundary "~": without
// it "forwardX = 1" as a routine's first statement is read as the keyword `forward`, and a line
// "tryCount = 3" after a try statement's `end` loses its "try".
#include "engine/languages/basic_grammar.h"

#include <array>
#include <memory>

#include "engine/languages/pascal_grammar.h"
#include "engine/languages/syntax_parser.h"

namespace dral {

namespace {

// The grammar, declared once: compiled with the program (StaticGrammar) and read as text.
constexpr auto kLines = std::to_array<std::u16string_view>({
        uR"g(<program>: [({<uses>|<imports>} )] [( {<globaldecl>|<constdecl>})] [( {<subroutine>|<function>})] <main> )g",
        uR"g(<main>:[( <statement>[ :])])g",
        uR"g(<uses>R:uses <id>[( , <id>)][ ;])g",
        uR"g(<imports>R:imports <id>[( , <id>)][ ;])g",
        uR"g(<subroutine>:[<subvisibility>~ ]sub <label> {<external>|<inputargs>{ <forward>|[( <statement>[ :])] end sub}})g",
        uR"g(<function>:[<subvisibility>~ ]function <label> {<external>[ as <argtype>]|<inputargs>[ as <argtype>]{ <forward>|[( <statement>[ :])] end function}})g",
        uR"g(<subvisibility>:{public|private})g",
        uR"g(<external>:lib <filename>[ alias <externalName>] [<callingConvention>] <inputargs>)g",
        uR"g(<filename>:$)g",
        uR"g(<externalName>:$)g",
        uR"g(<callingConvention>:{stdcall|safecall|cdecl|pascal|register})g",
        uR"g(<inputargs>:["(" {<byref>|<byval>}[( , {<byref>|<byval>})] ")"])g",
        uR"g(<forward>:forward~)g",
        uR"g(<byref>:byref~ <id>[ as <argtype>])g",
        uR"g(<byval>:[byval~] <id>[ as <argtype>])g",
        uR"g(<argtype>:{@|_}[({@|#|_})])g",
        uR"g(<vardecl>:dim~ <varlist>[( , <varlist>)])g",
        uR"g(<constdecl>:const~ <id> "=" <expression>)g",
        uR"g(<varlist>:<id>[( , <id>)][ "as" <argtype>][ "=" <expression>])g",
        uR"g(<globaldecl>:<globalvisibility>~ <varlist>[( , <varlist>)])g",
        uR"g(<globalvisibility>:{public|private|dim})g",
        uR"g(<statement>:{<constdecl>|<vardecl>|<if>|<for>|<do_loop>|<whileend>|<assign>|<try>|<call>|<case>|<exit>|<return>|<with>})g",
        uR"g(<call>:<id><arg_list><indexing><call_code>[.<call>])g",
        uR"g(<call_code>:)g",
        uR"g(<data_val>:<id><arg_list><indexing><data_val_code>[.<data_val>])g",
        uR"g(<data_val_code>:)g",
        uR"g(<data_ref>:<id><arg_list><indexing><data_ref_code>[.<data_ref>])g",
        uR"g(<data_ref_code>:)g",
        uR"g(<new_call>:"new"~ <id><arg_list><new_call_code>)g",
        uR"g(<new_call_code>:)g",
        uR"g(<arg_list>:[ "(" [<expression> [(, <expression> )]]")"])g",
        uR"g(<indexing>:[( "[" <expression> [(, <expression> )]"]")])g",
        uR"g(<assign>R:["set "] <data_ref> = <expression>)g",
        uR"g(<push_output>:)g",
        uR"g(<for>:<for_control>[ step <step>][( <statement>[ :])] next)g",
        uR"g(<for_control>:for <id> = <expression> to <expression>)g",
        uR"g(<step>:[{-|+}](#)[.(#)][e[{-|+}](#)])g",
        uR"g(<do_loop>:do~ {<test_loop>|<loop_test>})g",
        uR"g(<test_loop>:<test_loop_expr>[( <statement>[ :])] loop)g",
        uR"g(<test_loop_expr>:{<while>|<until>} <expression>)g",
        uR"g(<loop_test>:[( <statement>[ :])] loop <loop_test_expr>)g",
        uR"g(<loop_test_expr>:{<while>|<until>} <expression>)g",
        uR"g(<while>:while)g",
        uR"g(<until>:until)g",
        uR"g(<whileend>:while <whileend_expr>[( <statement>[ :])] end while)g",
        uR"g(<whileend_expr>:<expression>)g",
        uR"g(<if>:{if <expression> <then> [{<elseif>|<else>}] end if|if ^<expression> ^<then_single>[ ^<else_single>][ ^"end if"]})g",
        uR"g(<then>:then \( <statement>[ :]))g",
        uR"g(<then_single>:then( ^<statement>[ ^":"]))g",
        uR"g(<elseif>:elseif <expression> <then> [{<elseif>|<else>}])g",
        uR"g(<else>:else( <statement>[ :]))g",
        uR"g(<else_single>:else( ^<statement>[ ^":"]))g",
        uR"g(<expression>:{[<unary>]{<new_call>|<data_val>|"(" <expression> ")"}|<hex>|<real>|<string>|<vector>}[( <operator> {[<Unary>]{<new_call>|<data_val>|"(" <expression> ")"}|<hex>|<real>|<string>|<vector>})])g",
        uR"g(<operator>:{"^"|*|/|and~|+|-|or~|"<>"|">="|"<="|"="|">"|"<"|"&"|div~|mod~|xor~|shl~|shr~|is~})g",
        uR"g(<unary>:{not~ |-|+})g",
        uR"g(<label>:<id>)g",
        uR"g(<id>:{@|_}[({@|#|_})])g",
        uR"g(<real>:[{-|+}](#)[<frac>][<exp>])g",
        uR"g(<hex>:"0x"({#|a|b|c|d|e|f}))g",
        uR"g(<frac>:.(#))g",
        uR"g(<exp>:e[{-|+}](#))g",
        uR"g(<string>:$)g",
        uR"g(<vector>:"[" [<expression> [(, <expression> )]]"]")g",
        uR"g(<try>:try <try_statements> {<finally>|<except>} <try_upshot> end[ try~][ :])g",
        uR"g(<finally>:finally)g",
        uR"g(<except>:{catch|except})g",
        uR"g(<try_statements>:[( <statement>[ :])])g",
        uR"g(<try_upshot>:[( <statement>[ :])])g",
        uR"g(<case>:select case <case_expr> <case_branch> end select)g",
        uR"g(<case_expr>:<expression>)g",
        uR"g(<case_branch>:[{case else( <statement>[ :])|case <case_test>[( , <case_test>)] <case_match>[ <case_branch>]}])g",
        uR"g(<case_test>:<expression>)g",
        uR"g(<case_match>:[( <statement>[ :])])g",
        uR"g(<exit>:exit {<exit_sub>|<exit_function>|<exit_do>|<exit_for>})g",
        uR"g(<exit_sub>:sub)g",
        uR"g(<exit_function>:function)g",
        uR"g(<exit_do>:do)g",
        uR"g(<exit_for>:for)g",
        uR"g(<return>:return[ ^<expression>])g",
        uR"g(<with>:with <with_obj>[( <statement>[ :])] end with)g",
        uR"g(<with_obj>:{<new_call>|<data_val>})g",
});
// Every grammar line needs a BasicRule index. Adding or removing a line without changing
// kBasicRuleCount stops compilation.
static_assert(kLines.size() == kBasicRuleCount);

using BasicTables = StaticGrammar<kLines>;

}  // namespace

const std::vector<std::u16string>& BasicGrammarLines() {
    // The copy is built on the first call only and then shared, with the lines converted to owning
    // strings.
    static const std::vector<std::u16string> lines(kLines.begin(), kLines.end());
    return lines;
}

// Unlike BasicGrammarLines, this builds a new list on each call.
TStringList BasicGrammar() { return GrammarList(kLines); }

bool IsBasicReservedWord(std::u16string_view text) {
    // Words such as byref, byval, lib, alias, new, set and is are not in the list, so the
    // identifier veto lets them through as names.
    static constexpr std::array<std::u16string_view, 40> kWords = {
        u"sub",    u"uses",  u"imports", u"function", u"end",    u"if",      u"then",   u"else",
        u"elseif", u"do",    u"loop",    u"until",    u"for",    u"to",      u"while",  u"step",
        u"next",   u"select", u"case",   u"with",     u"dim",    u"const",   u"public", u"private",
        u"not",    u"and",   u"or",      u"xor",      u"div",    u"mod",     u"shl",    u"shr",
        u"exit",   u"try",   u"except",  u"catch",    u"finally", u"return", u"as",     u"forward",
    };
    // The set is built once from the 40 words on the first call.
    static const ReservedWordSet set(kWords);
    return set.Contains(text);
}

namespace {
// Adapts the parser's accept-node callback signature to AcceptIdentifier; the context pointer is
// unused. The reserved-word predicate lets the veto reject keywords where an id is expected.
bool AcceptIdentifierCallback(void*, TNoTerminalNode& node) { return AcceptIdentifier(node, &IsBasicReservedWord); }
}  // namespace

void LoadBasicGrammar(TdiSyntaxParser& parser) {
    // Compiled once and held for the process, as the Pascal grammar.
    static const TStringList lines = BasicGrammar();
    // Both statics are built on the first call and then shared by every parser that loads the
    // Basic grammar.
    static const CompiledGrammar compiled = BasicTables::Rules();
    parser.SetCompiledGrammar(lines, compiled);
    // The hook sits on the id rule, so every identifier in every rule that uses <id> goes through
    // the reserved-word check.
    parser.NoTerminals()[brId]->OnAcceptNode = TAcceptNodeProc{&AcceptIdentifierCallback, nullptr};
    parser.StringDelimitter = u'"';
    // Comment pairs left from earlier settings are removed first, so the parser has only the three
    // Basic pairs.
    parser.Comments().Clear();
    parser.Comments().Add(u"'", u"\r");
    // The trailing blank in "REM " means "REMARK" does not open a comment. PriorDelims limits the
    // pair to after a blank, colon, CR or LF, so "a = 1 : REM note" starts a comment after the
    // colon.
    parser.Comments().Add(u"REM ", u"\r").PriorDelims = u" :\r\n";
    // Lines starting with "#" are also where the #FORM and #CLASS directives are written; the
    // script's remark callback reads them.
    parser.Comments().Add(u"#", u"\r").PriorDelims = u" :\r\n";
}

}  // namespace dral
