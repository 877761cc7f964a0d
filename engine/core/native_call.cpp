// The native-call pointer and the display names of the type codes.
#include "engine/core/native_call.h"

#include <array>
#include <string>

namespace dral {

TCallDllFunction CallDllFunction = nullptr;

UString TypeConst(std::int32_t code) {
    // The names stand in tag order, so a code's position is its tag; codes outside 0..17 fall back
    // to decimal text, so a native type code such as 100 gives "100" and -1 gives "-1".
    static constexpr std::array<const char16_t*, 18> kNames{
        u"vtInteger",  u"vtBoolean",  u"vtChar",     u"vtExtended",    u"vtString", u"vtPointer",
        u"vtPChar",    u"vtObject",   u"vtClass",    u"vtWideChar",    u"vtPWideChar", u"vtAnsiString",
        u"vtCurrency", u"vtVariant",  u"vtInterface", u"vtWideString", u"vtInt64",  u"vtUnicodeString"};
    if (code >= 0 && code < static_cast<std::int32_t>(kNames.size())) return UString(kNames[static_cast<std::size_t>(code)]);
    return UString::FromUtf8(std::to_string(code));
}

}  // namespace dral
