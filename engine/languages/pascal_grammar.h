// The Pascal dialect's grammar in the syntax parser's notation (one rule per line, rule 0 the
// start rule), the rule indexes the compiler binds its handlers to, and the reserved words.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/string_list.h"

namespace dral {

class TdiSyntaxParser;
class TNoTerminalNode;

// Rule indexes: the position of each line in the grammar. Handlers are bound by these, so the
// order of the lines is fixed.
enum PascalRule : int32_t {
    prProgram = 0,
    prGlobalDecl = 1,
    prMain = 2,
    prLibraries = 3,
    prUses = 4,
    prImports = 5,
    prSubroutine = 6,
    prCallingConvention = 7,
    prExternal = 8,
    prFilename = 9,
    prForward = 10,
    prProcedure = 11,
    prFunction = 12,
    prInputArgs = 13,
    prByRef = 14,
    prByVal = 15,
    prConstDecl = 16,
    prConstExpr = 17,
    prConstName = 18,
    prVarDecl = 19,
    prVarList = 20,
    prVarName = 21,
    prVarType = 22,
    prStatement = 23,
    prBlock = 24,
    prCall = 25,
    prCallCode = 26,
    prCallPtr = 27,
    prCallPtrCode = 28,
    prDataVal = 29,
    prDataValCode = 30,
    prDataRef = 31,
    prDataRefCode = 32,
    prArgList = 33,
    prIndexing = 34,
    prAssign = 35,
    prPushOutput = 36,
    prFor = 37,
    prForControl = 38,
    prForDowntoControl = 39,
    prStep = 40,
    prWhile = 41,
    prWhileControl = 42,
    prRepeat = 43,
    prUntil = 44,
    prIf = 45,
    prThen = 46,
    prElse = 47,
    prExpression = 48,
    prOperator = 49,
    prUnary = 50,
    prLabel = 51,
    prId = 52,
    prReal = 53,
    prHex = 54,
    prFrac = 55,
    prExp = 56,
    prString = 57,
    prVector = 58,
    prTry = 59,
    prFinally = 60,
    prExcept = 61,
    prTryStatements = 62,
    prTryUpshot = 63,
    prCase = 64,
    prCaseExpr = 65,
    prCaseBranch = 66,
    prCaseTest = 67,
    prCaseMatch = 68,
    prWith = 69,
    prWithObj = 70,
    prAsClass = 71,
    prArrayDecl = 72,
};
inline constexpr int32_t kPascalRuleCount = 73;

// The grammar lines, "<name>FLAGS:syntax" each, in rule order.
const std::vector<std::u16string>& PascalGrammarLines();
// Grammar lines as the list the parser's Grammar takes.
TStringList GrammarList(const std::vector<std::u16string>& lines);
TStringList GrammarList(std::span<const std::u16string_view> lines);
// The Pascal lines as that list.
TStringList PascalGrammar();

// Whether `text` is one of `words` (lower case), its ASCII letters compared in any case.
bool IsOneOfWords(std::u16string_view text, std::span<const std::u16string_view> words);

// The same test for a fixed set of words (lower case, at most 16 characters), which every
// identifier of a parse passes: a text whose length and first letter begin no word is refused
// without comparing.
class ReservedWordSet {
public:
    explicit ReservedWordSet(std::span<const std::u16string_view> words);
    bool Contains(std::u16string_view text) const;

private:
    std::span<const std::u16string_view> words_;
    uint32_t firstLetters_[17] = {};  // per length, a bit per first letter a-z
};
// Whether an identifier's text is one of the reserved words (ASCII letters in any case).
bool IsPascalReservedWord(std::u16string_view text);
// The identifier veto of either dialect: a reserved word (`isReserved`) is an identifier only as
// a member name after a full stop (the parent's rule equals the grandparent's). The text is read
// without a comment glued to it.
bool AcceptIdentifier(TNoTerminalNode& node, bool (*isReserved)(std::u16string_view));

// The veto of rule `id`: a reserved word is an identifier only as a member name after a full
// stop (the parent's rule equals the grandparent's). The text is read without a comment glued to
// it, so `end// done` still closes a block.
bool AcceptPascalIdentifier(TNoTerminalNode& node);

// Loads the grammar into the parser with the identifier veto, the string delimiter "'" and the
// comment pairs "{" "}", "(*" "*)" and "//" up to a carriage return (the line feed after it is
// left to the following white space). Handlers are the compiler's to bind.
void LoadPascalGrammar(TdiSyntaxParser& parser);

}  // namespace dral
