// The regional settings that number and date text read: separators, date and time formats and
// the names of months and days. One process-wide current instance; tests pin it with
// ScopedFormatSettings.
#pragma once

#include <array>

#include "platform/ustring.h"

namespace dral {

struct FormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    // Money: CurrencyFormat places the symbol for positive amounts (0 "$1", 1 "1$", 2 "$ 1",
    // 3 "1 $"), NegCurrFormat for negative ones (0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)",
    // 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $",
    // 14 "($ 1)", 15 "(1 $)").
    UString CurrencyString = u"$";
    int CurrencyFormat = 0;
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;
    // Date and time patterns: d dd m mm yy yyyy, h hh n nn s ss, am/pm and ampm; "/" and ":"
    // stand for the separators above.
    UString ShortDateFormat = u"M/d/yyyy";
    UString LongDateFormat = u"dddd, MMMM d, yyyy";
    UString ShortTimeFormat = u"h:nn AMPM";
    UString LongTimeFormat = u"h:nn:ss AMPM";
    UString TimeAMString = u"AM";
    UString TimePMString = u"PM";
    std::array<UString, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                            u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    std::array<UString, 12> LongMonthNames{u"January", u"February", u"March",     u"April",
                                           u"May",     u"June",     u"July",      u"August",
                                           u"September", u"October", u"November", u"December"};
    std::array<UString, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    std::array<UString, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                        u"Thursday", u"Friday", u"Saturday"};
};

// The settings every conversion without an explicit settings argument reads.
FormatSettings& CurrentFormatSettings();

// Replaces the current settings for its lifetime (tests pin the settings with it).
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(FormatSettings settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    FormatSettings saved_;
};

}  // namespace dral
