// A utility's logo as an image, decoded from the bytes the logo helper reads.
#pragma once

#include <optional>
#include <string_view>

#include <QImage>

namespace dral {

class TLogoHelper;

// The decoded logo of `utilityName`; nothing when the utility has no association, its file does
// not exist or its bytes are no image Qt's readers know.
std::optional<QImage> GetLogoBitmap(const TLogoHelper& helper, std::string_view utilityName);

}  // namespace dral
