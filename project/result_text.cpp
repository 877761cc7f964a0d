// Log text of stored property values.
#include "project/result_text.h"

#include "platform/number_text.h"
#include "platform/utf.h"

namespace dral {

namespace {

// FloatToStr answers UTF-16 text, so the result is converted here to the UTF-8 that both functions
// append.
std::string NumberText(double value) { return Utf16ToUtf8(FloatToStr(value).View()); }

}  // namespace

std::string GetPropertyLogLine(std::string_view name, const TResult& value) {
    std::string line = "DRAL.GetProperty('";
    line += name;
    line += "') => ";
    // Only the field named by dataType is read; an rdtString value whose valueDouble is 3 logs
    // just its text.
    switch (value.dataType) {
        case TResultDatatype::rdtDouble:
            line += "double: ";
            line += NumberText(value.valueDouble);
            break;
        case TResultDatatype::rdtBoolean:
            line += "boolean: ";
            // The log line writes a Boolean as -1 or 0, while ResultText writes the same value as
            // True or False.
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

std::string ResultText(const TResult& value) {
    switch (value.dataType) {
        case TResultDatatype::rdtDouble: return NumberText(value.valueDouble);
        case TResultDatatype::rdtBoolean: return value.valueBoolean ? "True" : "False";
        case TResultDatatype::rdtString: return value.valueString;
        case TResultDatatype::rdtError: return value.valueError;
    }
    // Reached only when dataType holds a value outside the four enumerators; the cell text is then
    // empty.
    return {};
}

}  // namespace dral
