// The process-wide regional settings.
#include "platform/format_settings.h"

#include <utility>

namespace dral {

// Function-local static, built with the defaults on first call and shared by every caller for the
// rest of the process.
FormatSettings& CurrentFormatSettings() {
    static FormatSettings settings;
    return settings;
}

// Copies the current settings into saved_ before moving the new ones in; the destructor moves them
// back, so nested scopes unwind in reverse order.
ScopedFormatSettings::ScopedFormatSettings(FormatSettings settings) : saved_(CurrentFormatSettings()) {
    CurrentFormatSettings() = std::move(settings);
}

ScopedFormatSettings::~ScopedFormatSettings() { CurrentFormatSettings() = std::move(saved_); }

}  // namespace dral
