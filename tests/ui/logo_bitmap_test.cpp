// A utility's logo decoded by Qt's image reader: a real PNG file in the logos folder, a file that
// is no image, and a utility without a logo.
#include "ui/logo_bitmap.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>

#include "serialization/data_paths.h"
#include "sync/logo_helper.h"
#include "tests/fixtures/scratch_dir.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

// Points the data root at a fresh scratch folder for each test; the constructor sets it before any
// path is read, and the destructor resets it to empty so later tests do not read logos from this
// test's folder.
class LogoBitmapTest : public ::testing::Test {
protected:
    LogoBitmapTest() { SetDataRootForTesting(scratch_.path()); }
    ~LogoBitmapTest() override { SetDataRootForTesting({}); }

    // Writes `bytes` as one file in the logos folder under the data root; the stream is a
    // temporary, so it is flushed and closed before the next statement runs.
    void Put(const std::string& name, const QByteArray& bytes) {
        std::ofstream(fs::path(CaseHelpers::GetLogoPath()) / name, std::ios::binary)
            .write(bytes.constData(), bytes.size());
    }
    ScratchDir scratch_{"dral_logo"};
};

TEST_F(LogoBitmapTest, DecodesTheAssociatedFile) {
    // A 3 by 2 image in one colour, encoded to PNG in memory, so the decoded size and any pixel
    // can be checked exactly.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    Put("gas.png", png);
    Put("broken.png", "not an image");
    // Three associations: "Gas" names a real PNG, "Broken" a file that is not an image, and "Gone"
    // a file never written.
    std::ofstream(fs::path(CaseHelpers::GetLogoPath()) / "associations.json")
        << R"({"items":[{"utilityName":"Gas","logoFilename":"gas.png"},)"
           R"({"utilityName":"Broken","logoFilename":"broken.png"},)"
           R"({"utilityName":"Gone","logoFilename":"gone.png"}]})";
    TLogoHelper helper;
    helper.Initialize();

    const std::optional<QImage> logo = GetLogoBitmap(helper, "Gas");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size(), QSize(3, 2));
    EXPECT_EQ(logo->pixelColor(2, 1), QColor(10, 200, 30));
    // Each case gives no image: undecodable bytes, a missing file, and a utility with no
    // association.
    EXPECT_FALSE(GetLogoBitmap(helper, "Broken"));
    EXPECT_FALSE(GetLogoBitmap(helper, "Gone"));
    EXPECT_FALSE(GetLogoBitmap(helper, "Nobody"));
}

}  // namespace
}  // namespace dral
