// The expression view without its window: a stored expression tree (`Expressions`) turned into
// Dral script text that does the same work through the host object, the parse tree as plain data,
// and the texts the view shows. The window (`TFormViewExpressions`, in ui/) fills its controls
// from these functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/expression_documents.h"
#include "project/project.h"

namespace dral {

// Script text of expression `i` of `item`: "// parse tree is empty" for an index out of range;
// with the item's `isStoreResultInItem` set, the text wrapped as "dral.SetProperty('name', text);"
// with the expression's `resultStoragePropertyName`, else the bare text without a semicolon.
// Names and quoted literals are written as string literals that compile (quotes doubled, control
// characters as "#nn" codes); bare literals are inserted as stored.
std::string ConvertExpression(const Expressions& item, int32_t i);

// One node of the parse tree the view shows: its caption and its children in order.
struct ParseTreeNode {
    std::string caption;
    std::vector<ParseTreeNode> children;

    bool operator==(const ParseTreeNode&) const = default;
};

// The parse tree of expression `i`: nothing for an index out of range or an operator the view
// does not know. With `isStoreResultInItem` set the root gets a last child "Result Storage
// Property: " followed by the result property.
std::optional<ParseTreeNode> ExpressionParseTree(const Expressions& item, int32_t i);

// The editor lines the view shows for expression `i`: "function Calculate;", "begin", two spaces
// and ConvertExpression(item, i), "end;".
std::vector<std::string> ExpressionScriptLines(const Expressions& item, int32_t i);

// All expressions as one script: the Calculate routine with one line per expression (none when
// the item has no expressions), then the lines of the first script expression's script.
std::vector<std::string> AllExpressionsScriptLines(const Expressions& item);

// The eight flags the view lists, in its order, each captioned with the member's name; the
// project's debug options of the same names receive the view's check marks.
struct ExpressionFlag {
    std::string_view name;
    bool Expressions::*member;
    bool TProject::*projectMember;
};
extern const std::array<ExpressionFlag, 8> kExpressionViewFlags;

// Copies the view's check marks, in the order of kExpressionViewFlags, into the project's options
// of the same names (the marks on screen, which the author may have changed).
void CopyExpressionFlagsToProject(const std::array<bool, 8>& checked, TProject& project);

// What the view shows for a set: caption, ticked flags, one JSON line per expression, the
// parse tree and the editor lines.
struct ExpressionViewContent {
    struct Flag {
        std::string_view name;
        bool checked = false;
    };

    std::string caption;
    // False when there is no item: the window then changes only its caption.
    bool filled = false;
    std::vector<Flag> flags;
    std::vector<std::string> expressionLines;
    int32_t selectedLine = -1;  // 0 when there is a line, else none
    std::optional<ParseTreeNode> parseTree;
    std::vector<std::string> editorLines;
};

// The content of the view for set `id`: caption "Content of <id>"; with an item, its flags, the
// JSON text of each expression, the parse tree and editor lines of expression 0, replaced in
// the editor by the first script expression's script when the item has one.
ExpressionViewContent PresentExpressions(std::string_view id, const Expressions* item);

}  // namespace dral
