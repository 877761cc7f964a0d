/*
 * Classifies single UTF-16 units as letters or digits through ICU.
 */
#include "platform/unicode_class.h"

#include "platform/icu_library.h"

namespace dral {

bool IsUnicodeLetter(char16_t c) { return IcuCommon().isAlpha(c) != 0; }

bool IsUnicodeDigit(char16_t c) { return IcuCommon().isDigit(c) != 0; }

}  // namespace dral
