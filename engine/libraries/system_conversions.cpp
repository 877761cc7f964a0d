// The system library's number conversions and Format.
#include <algorithm>
#include <cstdint>

#include "engine/core/machine_call.h"
#include "engine/core/value_conversions.h"
#include "engine/libraries/format_arguments.h"
#include "engine/libraries/system_procs.h"
#include "platform/format_text.h"
#include "platform/number_text.h"

namespace dral::system_library {

namespace {

// More digits than a 32-bit value has only add leading zeros; the count is capped so that a
// huge count cannot ask for a huge string.
constexpr std::int32_t kMaxHexDigits = 32;

}  // namespace

void IntToStrProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Text(IntToStr(m.GetInputArgAsInt64(0)))); }

void IntToHexProc(TdiMachineCall& m) {
    std::uint32_t value = static_cast<std::uint32_t>(m.GetInputArgAsInteger(0));
    const std::int32_t digits = std::clamp(m.GetInputArgAsInteger(1), 0, kMaxHexDigits);
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    char16_t buffer[kMaxHexDigits];
    std::int32_t n = 0;
    do {
        buffer[kMaxHexDigits - 1 - n++] = kHex[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n < digits) buffer[kMaxHexDigits - 1 - n++] = u'0';
    m.ReturnOutputArg(ScriptValue::Text(UString(buffer + (kMaxHexDigits - n), n)));
}

void StrToIntProc(TdiMachineCall& m) {
    m.ReturnOutputArg(ScriptValue::Integer(StrToInt(m.GetInputArgAsString(0).View())));
}

void StrToIntDefProc(TdiMachineCall& m) {
    std::int32_t value = 0;
    if (!TryStrToInt(m.GetInputArgAsString(0).View(), value)) value = m.GetInputArgAsInteger(1);
    m.ReturnOutputArg(ScriptValue::Integer(value));
}

void FloatToStrProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Text(FloatToStr(m.GetInputArgAsFloat(0)))); }

void FormatProc(TdiMachineCall& m) {
    // The argument list is checked before the format text is read.
    const std::vector<FormatArg> args = FormatArgsFromArray(m.GetInputArg(1));
    const UString format = m.GetInputArgAsString(0);
    m.ReturnOutputArg(ScriptValue::Text(Format(format.View(), args)));
}

void FormatFloatProc(TdiMachineCall& m) {
    const UString format = m.GetInputArgAsString(0);
    m.ReturnOutputArg(ScriptValue::Text(FormatFloat(format.View(), m.GetInputArgAsFloat(1))));
}

void StrToFloatProc(TdiMachineCall& m) {
    m.ReturnOutputArg(ScriptValue::Double(StrToFloat(m.GetInputArgAsString(0).View())));
}

}  // namespace dral::system_library
