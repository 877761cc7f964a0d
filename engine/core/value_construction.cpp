// Out-of-line constructors and tests of script values.
#include "engine/core/value_construction.h"

#include <string>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"

namespace dral {

// Raised by CreateReferenceValue when following a chain takes more than kMaxReferenceChain hops.
void CircularReference() { RaiseRuntimeError(std::string_view(error_text::CircularReference)); }

// vtChar and vtAnsiString become text of kind varString, while vtWideChar and vtUnicodeString take
// the default text kind; a character tag becomes one-character text. vtCurrency's VInteger is
// already scaled by 10,000, and a vtVariant with no pointer gives Empty. Any other tag is a fatal
// error that names the tag number.
ScriptValue VariantFromVarRec(const TVarRec& r) {
    switch (r.VType) {
        case vtInteger: return ScriptValue::Integer(static_cast<std::int32_t>(r.VInteger));
        case vtBoolean: return ScriptValue::Boolean(r.VBoolean);
        case vtChar: return ScriptValue::Text(UString(1, r.VChar), varString);
        case vtExtended: return ScriptValue::Double(r.VExtended);
        case vtString:
        case vtAnsiString: return ScriptValue::Text(r.VText, varString);
        case vtObject: return ObjectToVar(r.VObject);
        case vtWideChar: return ScriptValue::Text(UString(1, r.VChar));
        case vtCurrency: return ScriptValue::CurrencyScaled(r.VInteger);
        case vtVariant: return r.VVariant ? *r.VVariant : ScriptValue();
        case vtInt64: return ScriptValue::Int64(r.VInteger);
        case vtUnicodeString: return ScriptValue::Text(r.VText);
        default:
            FatalError(FillPlaceholders(error_text::UnsupportedVarRecType, {std::to_string(r.VType)}));
    }
}

}  // namespace dral
