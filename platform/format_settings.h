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
