// Logo images through Qt's image reader.
#include "ui/logo_bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "sync/logo_helper.h"

namespace dral {

std::optional<QImage> GetLogoBitmap(const TLogoHelper& helper, std::string_view utilityName) {
    const std::optional<std::string> bytes = helper.GetLogoData(utilityName);
    if (!bytes) return std::nullopt;
    // fromRawData does not copy: data, buffer and reader all borrow the bytes held by `bytes`,
    // which lives until the function returns.
    QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    // A null image means the reader found no decoder or the decode failed.
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace dral
