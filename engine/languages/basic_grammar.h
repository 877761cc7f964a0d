// The Basic dialect's grammar in the syntax parser's notation (one rule per line, rule 0 the
// start rule), the rule indexes the compiler binds its handlers to, and the reserved words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/string_list.h"

namespace dral {

class TdiSyntaxParser;
class TNoTerminalNode;

// Rule indexes: the position of each line in the grammar. Handlers are bound by these, so the
// order of the lines is fixed.
enum BasicRule : int32_t {
    brProgram = 0,
    brMain = 1,
    brUses = 2,
    brImports = 3,
    brSubRoutine = 4,
    brFunction = 5,
    brSubVisibility = 6,
    brExternal = 7,
    brFilename = 8,
    brExternalName = 9,
    brCallingConvention = 10,
    brInputArgs = 11,
    brForward = 12,
    brByRef = 13,
    brByVal = 14,
    brArgType = 15,
    brVarDecl = 16,
    brConstDecl = 17,
    brVarList = 18,
    brGlobalDecl = 19,
    brGlobalVisibility = 20,
    brStatement = 21,
    brCall = 22,
    brCallCode = 23,
    brDataVal = 24,
    brDataValCode = 25,
    brDataRef = 26,
    brDataRefCode = 27,
    brNewCall = 28,
    brNewCallCode = 29,
    brArgList = 30,
    brIndexing = 31,
    brAssign = 32,
    brPushOutput = 33,
    brFor = 34,
    brForControl = 35,
    brStep = 36,
    brDoLoop = 37,
    brTestLoop = 38,
    brTestLoopExpr = 39,
    brLoopTest = 40,
    brLoopTestExpr = 41,
    brWhile = 42,
    brUntil = 43,
    brWhileend = 44,
    brWhileendExpr = 45,
    brIf = 46,
    brThen = 47,
    brThenSingle = 48,
    brElseif = 49,
    brElse = 50,
    brElseSingle = 51,
    brExpression = 52,
    brOperator = 53,
    brUnary = 54,
    brLabel = 55,
    brId = 56,
    brReal = 57,
    brHex = 58,
    brFrac = 59,
    brExp = 60,
    brString = 61,
    brVector = 62,
    brTry = 63,
    brFinally = 64,
    brExcept = 65,
    brTryStatements = 66,
    brTryUpshot = 67,
    brCase = 68,
    brCaseExpr = 69,
    brCaseBranch = 70,
    brCaseTest = 71,
    brCaseMatch = 72,
    brExit = 73,
    brExitSub = 74,
    brExitFunction = 75,
    brExitDo = 76,
    brExitFor = 77,
    brReturn = 78,
    brWith = 79,
    brWithObj = 80,
};
inline constexpr int32_t kBasicRuleCount = 81;

// The grammar lines, "<name>FLAGS:syntax" each, in rule order.
const std::vector<std::u16string>& BasicGrammarLines();
// The same lines as the list the parser's Grammar takes.
TStringList BasicGrammar();

// Whether an identifier's text is one of the 40 reserved words (ASCII letters in any case).
bool IsBasicReservedWord(std::u16string_view text);

// Loads the grammar into the parser with the identifier veto (a reserved word is an identifier
// only as a member name after a full stop), the string delimiter '"' and the comment pairs "'",
// "REM " and "#", each up to a carriage return; the last two open a comment only at the start
// of the text or after a blank, ":", CR or LF. Handlers are the compiler's to bind.
void LoadBasicGrammar(TdiSyntaxParser& parser);

}  // namespace dral
