// The printf-like Format of the run-time library: "%" [index ":"] ["-"] [width] ["." precision]
// type, with d u e f g n m p s x, "*" taking width, precision or index from the argument list,
// and the separators and currency settings of a FormatSettings. Arguments are tagged elements;
// each specifier checks its argument's tag itself, so a mismatch is an error, never a misread.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "platform/format_settings.h"
#include "platform/ustring.h"

namespace dral {

// Tags of the elements of a host argument list ("array of const"); the numbers are fixed.
enum : std::int32_t {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtPChar = 6,
    vtObject = 7,
    vtClass = 8,
    vtWideChar = 9,
    vtPWideChar = 10,
    vtAnsiString = 11,
    vtCurrency = 12,
    vtVariant = 13,
    vtInterface = 14,
    vtWideString = 15,
    vtInt64 = 16,
    vtUnicodeString = 17,
};

// One argument of Format: the tag and the one field it uses.
struct FormatArg {
    std::int32_t VType = vtInteger;
    std::int64_t VInteger = 0;  // vtInteger (32-bit value), vtInt64, vtCurrency (scaled by 10,000), vtPointer
    bool VBoolean = false;      // vtBoolean
    char16_t VChar = 0;         // vtChar, vtWideChar
    double VExtended = 0;       // vtExtended
    UString VText;              // vtString, vtAnsiString, vtWideString, vtUnicodeString

    static FormatArg Integer(std::int32_t v) { return Tagged(vtInteger, v); }
    static FormatArg Int64(std::int64_t v) { return Tagged(vtInt64, v); }
    static FormatArg CurrencyScaled(std::int64_t scaled) { return Tagged(vtCurrency, scaled); }
    static FormatArg Extended(double v) {
        FormatArg a = Tagged(vtExtended, 0);
        a.VExtended = v;
        return a;
    }
    static FormatArg Boolean(bool v) {
        FormatArg a = Tagged(vtBoolean, 0);
        a.VBoolean = v;
        return a;
    }
    static FormatArg Char(char16_t c, std::int32_t tag = vtWideChar) {
        FormatArg a = Tagged(tag, 0);
        a.VChar = c;
        return a;
    }
    static FormatArg Text(UString text, std::int32_t tag = vtUnicodeString) {
        FormatArg a = Tagged(tag, 0);
        a.VText = std::move(text);
        return a;
    }
    static FormatArg Pointer(const void* p) {
        return Tagged(vtPointer, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p)));
    }

private:
    static FormatArg Tagged(std::int32_t tag, std::int64_t integer) {
        FormatArg a;
        a.VType = tag;
        a.VInteger = integer;
        return a;
    }
};

// Raises EConvertError "Format '<format>' invalid or incompatible with argument" for an unknown
// type letter or an argument of the wrong tag, and "No argument for format '<format>'" when the
// list runs out.
UString Format(std::u16string_view format, std::span<const FormatArg> args,
               const FormatSettings& settings = CurrentFormatSettings());

}  // namespace dral
