// MD5 digests as upper-case text: the RFC 1321 test suite and bytes above 127.
#include "platform/md5.h"

#include <gtest/gtest.h>

namespace dral {
namespace {

TEST(Md5HexUpper, GivesTheReferenceDigests) {
    EXPECT_EQ(Md5HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5HexUpper("a"), "0CC175B9C0F1B6A831C399E269772661");
    EXPECT_EQ(Md5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Md5HexUpper("message digest"), "F96B697D7CB7938D525A2F31AAF161D0");
    EXPECT_EQ(Md5HexUpper("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57EDF4A22BE3C955AC49DA2E2107B67A");
    // Every byte counts, NUL and bytes above 127 included.
    EXPECT_NE(Md5HexUpper(std::string_view("a\0b", 3)), Md5HexUpper("ab"));
    EXPECT_EQ(Md5HexUpper("\xff").size(), 32u);
}

}  // namespace
}  // namespace dral
