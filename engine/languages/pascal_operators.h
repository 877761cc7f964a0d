// The Pascal dialect's operator table: each operation code with the symbol that names it and its
// precedence level (lower binds tighter), and the lookup of an operator's source text.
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

// The entry of an operator's text (cut at comments by the caller): trailing blanks are dropped and
// ASCII letters upper-cased before the comparison. Null when the text names no operator.
const PascalOperator* FindPascalOperator(std::u16string_view text);

// The level of an operation code in the table (0 for codes that are not operators).
std::int32_t PascalOperatorLevel(TInstruction code);

}  // namespace dral
