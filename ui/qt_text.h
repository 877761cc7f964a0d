// Conversions between the engine's UTF-16 text and Qt's, both UTF-16, so nothing is re-encoded.
#pragma once

#include <QString>

#include "platform/ustring.h"

namespace dral {

inline QString ToQString(const UString& text) {
    const std::u16string_view units = text.View();
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

inline UString FromQString(const QString& text) {
    return UString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<UString::size_type>(text.size()));
}

}  // namespace dral
