// Text form of TGUID.
#include "platform/guid.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace dral {
namespace {

TEST(TGUID, WritesAndReadsTheBraceForm) {
    // Each field's hex digits appear in field order in the text, with D4 split as two bytes and
    // then six.
    TGUID g{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(GUIDToString(g), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // Reading accepts lower-case digits and text without braces, while writing always gives upper
    // case inside braces.
    EXPECT_EQ(StringToGUID("{01234567-89ab-cdef-0123-456789abcdef}"), g);
    EXPECT_EQ(StringToGUID("01234567-89AB-CDEF-0123-456789ABCDEF"), g);
    EXPECT_TRUE(TGUID{}.IsEmpty());
    EXPECT_FALSE(g.IsEmpty());
}

TEST(TGUID, RejectsMalformedText) {
    // Each text breaks one rule: it is empty, has no digits, is one digit short, holds a non-hex
    // letter, uses a wrong separator, leaves its brace unclosed, or splits a group in the wrong
    // place.
    for (const char* text : {"", "{}", "{01234567-89AB-CDEF-0123-456789ABCDE}",
                             "{01234567-89AB-CDEF-0123-456789ABCDEG}", "{01234567+89AB-CDEF-0123-456789ABCDEF}",
                             "{01234567-89AB-CDEF-0123-456789ABCDEF", "01234567-89AB-CDEF-01234-56789ABCDEF"}) {
        EXPECT_FALSE(StringToGUID(text).has_value()) << text;
    }
}

TEST(TGUID, HashesEqualIdentifiersAlike) {
    std::unordered_set<TGUID, TGUIDHash> set;
    set.insert(*StringToGUID("{00000000-0000-0000-0000-000000000001}"));
    set.insert(*StringToGUID("{00000000-0000-0000-0000-000000000001}"));
    set.insert(*StringToGUID("{00000000-0000-0000-0000-000000000002}"));
    // Equal identifiers must hash and compare alike, so the duplicate insertion leaves two
    // elements.
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace dral
