// Conversion of script values to tagged Format arguments.
#include "engine/libraries/format_arguments.h"

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"

namespace dral {

namespace {

// Integer kinds up to 32 bits all widen through ScriptValueAsInteger to one Integer argument,
// Single, Double and Date all become Extended doubles, and Currency passes its raw scaled 64-bit
// payload rather than a converted number; the three text kinds share one payload and differ only
// in the string tag.
FormatArg ArgOf(const ScriptValue& element) {
    switch (element.Kind()) {
        case varSmallint:
        case varInteger:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord: return FormatArg::Integer(ScriptValueAsInteger(element));
        case varSingle:
        case varDouble:
        case varDate: return FormatArg::Extended(ScriptValueAsDouble(element));
        case varCurrency: return FormatArg::CurrencyScaled(element.Int64Payload());
        case varInt64: return FormatArg::Int64(element.Int64Payload());
        case varBoolean: return FormatArg::Boolean(element.BooleanPayload());
        case varOleStr: return FormatArg::Text(element.TextPayload(), vtWideString);
        case varString: return FormatArg::Text(element.TextPayload(), vtAnsiString);
        case varUString: return FormatArg::Text(element.TextPayload(), vtUnicodeString);
        default: RaiseRuntimeError(std::string_view(error_text::IllegalFormatArgument));
    }
}

}  // namespace

std::vector<FormatArg> FormatArgsFromArray(const ScriptValue& array) {
    // Deref is applied first, so an array passed as a reference to a variable is accepted like the
    // array itself.
    const ScriptValue& value = Deref(array);
    if (!value.IsArray() || value.ArrayPayload()->DimensionCount() != 1)
        RaiseRuntimeError(std::string_view(error_text::FormatExpectsVector));
    // Elements are converted in order, so the first unsuitable element raises and no later one is
    // looked at.
    std::vector<FormatArg> args;
    // One dimension: storage order is index order.
    for (const ScriptValue& element : std::as_const(*value.ArrayPayload()).Elements()) args.push_back(ArgOf(element));
    return args;
}

UString FormatScriptArgs(const UString& format, const ScriptValue& array) {
    // An empty one-dimensional array passes the check and yields an empty argument list.
    std::vector<FormatArg> args = FormatArgsFromArray(array);
    return Format(format.View(), args);
}

}  // namespace dral
