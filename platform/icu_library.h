// The ICU entry points the platform uses, bound on first use. ICU's three shared libraries are
// large to load and relocate, and most script runs never map the case of a non-ASCII text,
// collate or classify a non-ASCII character; opening them when first needed keeps that cost out
// of every process start. Only the platform's Unicode functions include this header.
#pragma once

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace dral {

// Character properties, case mapping and text conversion (the common library).
struct IcuCommonFunctions {
    decltype(&u_isalpha) isAlpha;
    decltype(&u_isdigit) isDigit;
    decltype(&u_toupper) toUpper;
    decltype(&u_foldCase) foldCase;
    decltype(&u_strToLower) strToLower;
    decltype(&u_strToUpper) strToUpper;
    decltype(&u_strFromUTF8WithSub) strFromUtf8;
    decltype(&u_strToUTF8WithSub) strToUtf8;
    decltype(&uloc_getDefault) defaultLocale;
};

// Collation (the internationalisation library).
struct IcuCollationFunctions {
    decltype(&ucol_open) open;
    decltype(&ucol_setStrength) setStrength;
    decltype(&ucol_strcoll) compare;
    decltype(&ucol_close) close;
};

// The bound functions; the library is opened by the first call (thread-safe). Raises Exception
// when the library or one of its functions cannot be found.
const IcuCommonFunctions& IcuCommon();
const IcuCollationFunctions& IcuCollation();

}  // namespace dral
