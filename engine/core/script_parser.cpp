// The plain parser of a unit without a dialect.
#include "engine/core/script_parser.h"

namespace dral {

bool TdiPlainScriptParser::CheckLanguage(std::int32_t& maxInputPos) {
    maxInputPos = FStrings.TextLength() + 1;
    return true;
}

}  // namespace dral
