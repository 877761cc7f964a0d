// The operator table of stored expression trees and the texts and tree built from it.
//
// Recursion follows the nesting of the tree; a tree read from JSON is at most kMaxExpressionDepth
// expressions deep (the reader refuses deeper ones), and copying or freeing a tree recurses as
// deep, so the view needs no limit of its own.
#include "project/expression_view.h"

#include "model/json_document.h"
#include "platform/string_list.h"
#include "platform/utf.h"
#include "project/script_literal.h"

namespace dral {

namespace {

// How an operator writes its literal operands.
enum class LiteralForm : uint8_t {
    Bare,
    Quoted,
    ConditionBare,  // operand 1 bare, the others quoted
};

// How an operator writes an operand that is a nested expression.
enum class NestedForm : uint8_t {
    Bracketed,  // "(text)"
    Spaced,     // " text "
};

struct OperatorForm {
    std::string_view name;
    // The text with "%1", "%2", "%3" standing for the operands' texts.
    std::string_view pattern;
    int operandCount;  // operands shown as children in the parse tree
    LiteralForm literals;
    NestedForm nested;
};

// Compared exactly, with regard to case.
constexpr OperatorForm kOperators[] = {
    {"and", "%1 and %2", 2, LiteralForm::Bare, NestedForm::Bracketed},
    {"or", "%1 or %2", 2, LiteralForm::Bare, NestedForm::Bracketed},
    {"not", " not (%1)", 1, LiteralForm::Bare, NestedForm::Spaced},
    {"==", "%1 = %2", 2, LiteralForm::Quoted, NestedForm::Bracketed},
    {"<", "%1 < %2", 2, LiteralForm::Quoted, NestedForm::Bracketed},
    {">", "%1 > %2", 2, LiteralForm::Quoted, NestedForm::Bracketed},
    {"<=", "%1 <= %2", 2, LiteralForm::Quoted, NestedForm::Bracketed},
    {">=", "%1 >= %2", 2, LiteralForm::Quoted, NestedForm::Bracketed},
    {"<>", "%1 <> %2", 2, LiteralForm::Quoted, NestedForm::Bracketed},
    {"+", "%1 + %2", 2, LiteralForm::Bare, NestedForm::Bracketed},
    {"-", "%1 - %2", 2, LiteralForm::Bare, NestedForm::Bracketed},
    {"*", "%1 * %2", 2, LiteralForm::Bare, NestedForm::Bracketed},
    {"/", "%1 / %2", 2, LiteralForm::Bare, NestedForm::Bracketed},
    {"^", "%1 ^ %2", 2, LiteralForm::Bare, NestedForm::Bracketed},
    {"=", "%1", 1, LiteralForm::Bare, NestedForm::Spaced},
    {"sqrt", "sqrt(%1)", 1, LiteralForm::Bare, NestedForm::Spaced},
    {"?", "IfThen2(%1, %2, %3)", 3, LiteralForm::ConditionBare, NestedForm::Bracketed},
    {"tl1", "dral.TableLookup(%1, %2)", 2, LiteralForm::Quoted, NestedForm::Bracketed},
    {"tl2", "dral.TableLookupDual(%1, %2, %3)", 3, LiteralForm::Quoted, NestedForm::Bracketed},
};

const OperatorForm* FindOperator(std::string_view name) {
    for (const OperatorForm& form : kOperators) {
        if (form.name == name) return &form;
    }
    return nullptr;
}

const Operand* OperandAt(const Expression& expression, int index) {
    switch (index) {
        case 0: return expression._operand1.get();
        case 1: return expression._operand2.get();
        default: return expression._operand3.get();
    }
}

std::string ExpressionText(const Expression* expression);

// The text of operand `index` (0-based) of an expression written with `form`.
std::string OperandText(const Operand* operand, const OperatorForm& form, int index) {
    if (operand == nullptr) return {};
    if (operand->_type == "variable") return "dral.GetProperty(" + ScriptStringLiteral(operand->_variable) + ")";
    if (operand->_type == "literal") {
        const bool quoted =
            form.literals == LiteralForm::Quoted || (form.literals == LiteralForm::ConditionBare && index > 0);
        return quoted ? ScriptStringLiteral(operand->_literal) : operand->_literal;
    }
    if (operand->_type == "expression") {
        const std::string nested = ExpressionText(operand->_expression.get());
        return form.nested == NestedForm::Bracketed ? "(" + nested + ")" : " " + nested + " ";
    }
    return {};
}

std::string ExpressionText(const Expression* expression) {
    if (expression == nullptr) return "// expression not assigned";
    const OperatorForm* form = FindOperator(expression->_operator);
    if (form == nullptr) return {};
    // One pass over the pattern, so a "%" inside an operand's text is never read as a marker.
    std::string text;
    const std::string_view pattern = form->pattern;
    for (size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] == '%' && at + 1 < pattern.size()) {
            const int index = pattern[++at] - '1';
            text += OperandText(OperandAt(*expression, index), *form, index);
        } else {
            text += pattern[at];
        }
    }
    return text;
}

std::optional<ParseTreeNode> ExpressionNode(const Expression* expression);

// The child of one operand; nothing for an operand of an unknown type or a nested expression
// with an unknown operator.
std::optional<ParseTreeNode> OperandNode(const Operand* operand) {
    if (operand == nullptr) return ParseTreeNode{"Error: operand not assigned", {}};
    if (operand->_type == "variable") return ParseTreeNode{"Variable: " + operand->_variable, {}};
    if (operand->_type == "literal") return ParseTreeNode{"Value: " + operand->_literal, {}};
    if (operand->_type == "expression") return ExpressionNode(operand->_expression.get());
    return std::nullopt;
}

std::optional<ParseTreeNode> ExpressionNode(const Expression* expression) {
    // The tree keeps the view's own spelling; the script text says "not assigned".
    if (expression == nullptr) return ParseTreeNode{"Error: expression not asigned", {}};
    const OperatorForm* form = FindOperator(expression->_operator);
    if (form == nullptr) return std::nullopt;
    ParseTreeNode node{expression->_operator, {}};
    for (int index = 0; index < form->operandCount; ++index) {
        if (std::optional<ParseTreeNode> child = OperandNode(OperandAt(*expression, index))) {
            node.children.push_back(std::move(*child));
        }
    }
    return node;
}

bool ValidIndex(const Expressions& item, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < item._expressions.size();
}

// The lines of the first script expression's script, split as the editor splits text.
std::vector<std::string> FirstScriptLines(const Expressions& item) {
    std::vector<std::string> lines;
    if (item._scriptExpressions.empty()) return lines;
    TStringList list;
    list.SetText(Utf8ToUtf16(item._scriptExpressions.front().script));
    lines.reserve(static_cast<size_t>(list.Count()));
    for (int at = 0; at < list.Count(); ++at) lines.push_back(Utf16ToUtf8(list[at]));
    return lines;
}

}  // namespace

// The view, the document and the project name each flag alike.
#define EXPRESSION_FLAG(name) ExpressionFlag{#name, &Expressions::name, &TProject::name}
const std::array<ExpressionFlag, 8> kExpressionViewFlags = {
    EXPRESSION_FLAG(importBasicFileData),
    EXPRESSION_FLAG(importCompleteFileData),
    EXPRESSION_FLAG(isJSONResult),
    EXPRESSION_FLAG(evaluateOnAddToArea),
    EXPRESSION_FLAG(evaluateOnItemInfoButton),
    EXPRESSION_FLAG(evaluateOnItemInfoClose),
    EXPRESSION_FLAG(evaluateOnProposalCalculation),
    EXPRESSION_FLAG(evaluateOnItemInfoPropertyChange),
};
#undef EXPRESSION_FLAG

void CopyExpressionFlagsToProject(const std::array<bool, 8>& checked, TProject& project) {
    for (size_t at = 0; at < kExpressionViewFlags.size(); ++at) {
        project.*kExpressionViewFlags[at].projectMember = checked[at];
    }
}

// An entry of `_expressions` is never missing: the document reader drops null array entries, so
// the result property of a missing entry with `isStoreResultInItem` set cannot be asked for.
std::string ConvertExpression(const Expressions& item, int32_t i) {
    if (!ValidIndex(item, i)) return "// parse tree is empty";
    const Expression& expression = item._expressions[static_cast<size_t>(i)];
    std::string text = ExpressionText(&expression);
    if (!item.isStoreResultInItem) return text;
    return "dral.SetProperty(" + ScriptStringLiteral(expression.resultStoragePropertyName) + ", " + text + ");";
}

std::optional<ParseTreeNode> ExpressionParseTree(const Expressions& item, int32_t i) {
    if (!ValidIndex(item, i)) return std::nullopt;
    const Expression& expression = item._expressions[static_cast<size_t>(i)];
    std::optional<ParseTreeNode> root = ExpressionNode(&expression);
    if (root && item.isStoreResultInItem) {
        root->children.push_back({"Result Storage Property: " + expression.resultStoragePropertyName, {}});
    }
    return root;
}

std::vector<std::string> ExpressionScriptLines(const Expressions& item, int32_t i) {
    return {"function Calculate;", "begin", "  " + ConvertExpression(item, i), "end;"};
}

std::vector<std::string> AllExpressionsScriptLines(const Expressions& item) {
    std::vector<std::string> lines;
    if (!item._expressions.empty()) {
        lines = {"function Calculate;", "begin"};
        for (size_t i = 0; i < item._expressions.size(); ++i) {
            lines.push_back("  " + ConvertExpression(item, static_cast<int32_t>(i)));
        }
        lines.push_back("end;");
    }
    for (std::string& line : FirstScriptLines(item)) lines.push_back(std::move(line));
    return lines;
}

ExpressionViewContent PresentExpressions(std::string_view id, const Expressions* item) {
    ExpressionViewContent content;
    content.caption = "Content of " + std::string(id);
    if (item == nullptr) return content;
    content.filled = true;
    for (const ExpressionFlag& flag : kExpressionViewFlags) content.flags.push_back({flag.name, item->*flag.member});
    for (const Expression& expression : item->_expressions) {
        content.expressionLines.push_back(WriteJsonDocument(expression));
    }
    if (!content.expressionLines.empty()) content.selectedLine = 0;
    content.parseTree = ExpressionParseTree(*item, 0);
    content.editorLines = item->_scriptExpressions.empty() ? ExpressionScriptLines(*item, 0) : FirstScriptLines(*item);
    return content;
}

}  // namespace dral
