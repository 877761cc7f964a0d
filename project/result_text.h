// The log line that reports a stored property value handed to a script, in the user's regional
// number format.
#pragma once

#include <string>
#include <string_view>

#include "project/result.h"

namespace dral {

// "DRAL.GetProperty('<name>') => double: 1,5" (general format, 15 significant digits, the
// current regional decimal separator), "... => boolean: -1" (0 for False),
// "... => string: <text>", "... => error: <error text>".
std::string GetPropertyLogLine(std::string_view name, const TResult& value);

}  // namespace dral
