// Log text of stored property values.
#include "project/result_text.h"

#include "platform/number_text.h"
#include "platform/utf.h"

namespace dral {

std::string GetPropertyLogLine(std::string_view name, const TResult& value) {
    std::string line = "DRAL.GetProperty('";
    line += name;
    line += "') => ";
    switch (value.dataType) {
        case TResultDatatype::rdtDouble:
            line += "double: ";
            line += Utf16ToUtf8(FloatToStr(value.valueDouble).View());
            break;
        case TResultDatatype::rdtBoolean:
            line += "boolean: ";
            line += value.valueBoolean ? "-1" : "0";
            break;
        case TResultDatatype::rdtString:
            line += "string: ";
            line += value.valueString;
            break;
        case TResultDatatype::rdtError:
            line += "error: ";
            line += value.valueError;
            break;
    }
    return line;
}

}  // namespace dral
