// Date and time text back to date-time values, in the order and with the separators of the
// settings' short date format: "12/31/2024", "31.12.24", "2024-12-31", "13:45", "1:45:30 PM",
// and a date followed by a time.
#pragma once

#include <string_view>

#include "platform/date_time.h"
#include "platform/format_settings.h"

namespace dral {

// Dates: two or three numbers joined by the date separator, in the day/month/year order of the
// short date format; two numbers take the current year; a year of one or two digits falls in
// the fifty years either side of the current one. Times: hours and minutes, optional seconds
// and milliseconds (after "."), optional AM/PM marker.
bool TryStrToDate(std::u16string_view text, TDateTime& value,
                  const FormatSettings& settings = CurrentFormatSettings());
bool TryStrToTime(std::u16string_view text, TDateTime& value,
                  const FormatSettings& settings = CurrentFormatSettings());
bool TryStrToDateTime(std::u16string_view text, TDateTime& value,
                      const FormatSettings& settings = CurrentFormatSettings());

// As above; raise EConvertError "'<text>' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(std::u16string_view text, const FormatSettings& settings = CurrentFormatSettings());
TDateTime StrToTime(std::u16string_view text, const FormatSettings& settings = CurrentFormatSettings());
TDateTime StrToDateTime(std::u16string_view text, const FormatSettings& settings = CurrentFormatSettings());

}  // namespace dral
