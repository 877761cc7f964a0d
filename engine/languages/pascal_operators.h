// The dialects' operator tables: each operation code with the symbol that names it and its
// precedence level (lower binds tighter), and the lookup of an operator's source text. The two
// tables differ only in the concatenation's symbol.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/instruction.h"

namespace dral {

struct PascalOperator {
    TInstruction Code;
    std::u16string_view Symbol;  // upper case; empty for the unary minus
    std::int32_t Level;
};

// In lookup order: the first entry with an equal symbol wins. "XXXX" stands for the concatenation,
// which the grammar never produces ("+" is addition, also of strings).
std::span<const PascalOperator> PascalOperators();

// The Basic table: "&" is the concatenation.
std::span<const PascalOperator> BasicOperators();

// The entry of an operator's text (cut at comments by the caller): trailing blanks are dropped and
// ASCII letters upper-cased before the comparison. Null when the text names no operator.
const PascalOperator* FindOperator(std::span<const PascalOperator> table, std::u16string_view text);
inline const PascalOperator* FindPascalOperator(std::u16string_view text) {
    return FindOperator(PascalOperators(), text);
}

// The level of an operation code in the table (0 for codes that are not operators).
std::int32_t OperatorLevel(std::span<const PascalOperator> table, TInstruction code);
inline std::int32_t PascalOperatorLevel(TInstruction code) { return OperatorLevel(PascalOperators(), code); }

}  // namespace dral
