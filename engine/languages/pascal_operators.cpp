// The operator tables; see pascal_operators.h.
#include "engine/languages/pascal_operators.h"

#include <algorithm>
#include <array>

#include "platform/ascii_case.h"

namespace dral {

namespace {

// Level 1 binds tightest and 0 belongs to the unary operators. inOperNeg's empty symbol is never
// found by FindOperator, which refuses empty text; its level is reached only by code through
// OperatorLevel.
constexpr std::array<PascalOperator, 22> kOperators = {{
    {inOperNE, u"<>", 4},    {inOperGE, u">=", 4},     {inOperLE, u"<=", 4},
    {inOperEqual, u"=", 4},  {inOperGreater, u">", 4}, {inOperLess, u"<", 4},
    {inOperAdd, u"+", 3},    {inOperConcat, u"XXXX", 3}, {inOperSub, u"-", 3},
    {inOperOr, u"OR", 3},    {inOperXor, u"XOR", 3},   {inOperMul, u"*", 2},
    {inOperSlash, u"/", 2},  {inOperDiv, u"DIV", 2},   {inOperMod, u"MOD", 2},
    {inOperAnd, u"AND", 2},  {inOperShl, u"SHL", 2},   {inOperShr, u"SHR", 2},
    {inOperExp, u"^", 1},    {inOperIs, u"IS", 1},     {inOperNeg, u"", 0},
    {inOperNot, u"NOT", 0},
}};

// Pascal's table with the concatenation named.
constexpr std::array<PascalOperator, 22> MakeBasicOperators() {
    // Evaluated at compile time: the Pascal table is copied and only the concatenation's symbol
    // changes.
    std::array<PascalOperator, 22> table = kOperators;
    for (PascalOperator& op : table)
        if (op.Code == inOperConcat) op.Symbol = u"&";
    return table;
}
constexpr std::array<PascalOperator, 22> kBasicOperators = MakeBasicOperators();

}  // namespace

std::span<const PascalOperator> PascalOperators() { return kOperators; }
std::span<const PascalOperator> BasicOperators() { return kBasicOperators; }

const PascalOperator* FindOperator(std::span<const PascalOperator> table, std::u16string_view text) {
    while (!text.empty() && text.back() < 33) text.remove_suffix(1);
    constexpr size_t kLongest = 4;
    if (text.empty() || text.size() > kLongest) return nullptr;
    char16_t upper[kLongest];
    for (size_t i = 0; i < text.size(); ++i) upper[i] = AsciiUpper(text[i]);
    // Compared unit by unit in place: most symbols differ in length or first unit.
    for (const PascalOperator& op : table) {
        // Symbol[0] is read only after the lengths match, and the text is never empty here.
        // Example: "div " trims to "DIV" and finds inOperDiv, level 2.
        if (op.Symbol.size() != text.size() || op.Symbol[0] != upper[0]) continue;
        if (std::equal(op.Symbol.begin(), op.Symbol.end(), upper)) return &op;
    }
    return nullptr;
}

std::int32_t OperatorLevel(std::span<const PascalOperator> table, TInstruction code) {
    for (const PascalOperator& op : table)
        if (op.Code == code) return op.Level;
    // A code not in the table gets 0, the same level as the unary entries.
    return 0;
}

}  // namespace dral
