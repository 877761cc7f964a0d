// The local time zone's offset from UTC under pinned zones: standard and daylight time, the
// repeated hour at the end of daylight time and the hour skipped at its start.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "tests/fixtures/scoped_time_zone.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

struct OffsetRow {
    const char* name;
    const char* zone;
    int year, month, day, hour, minute;
    long offset;
};
void PrintTo(const OffsetRow& row, std::ostream* os) { PrintRow(os, row.name, row.zone, row.offset); }

class LocalUtcOffsetTest : public ::testing::TestWithParam<OffsetRow> {};

TEST_P(LocalUtcOffsetTest, FollowsTheZoneRules) {
    const OffsetRow& row = GetParam();
    testing::ScopedTimeZone zone(row.zone);
    const TDateTime local = EncodeDate(row.year, row.month, row.day) + EncodeTime(row.hour, row.minute, 0, 0);
    EXPECT_EQ(LocalUtcOffsetSeconds(local), row.offset);
}

constexpr long kHour = 3600;

INSTANTIATE_TEST_SUITE_P(
    Rows, LocalUtcOffsetTest,
    ::testing::Values(OffsetRow{"Winter", "EST5EDT", 2023, 1, 15, 10, 0, -5 * kHour},
                      OffsetRow{"Summer", "EST5EDT", 2023, 7, 15, 10, 0, -4 * kHour},
                      // 01:30 happens twice on 5 November 2023; it counts as standard time.
                      OffsetRow{"RepeatedHour", "EST5EDT", 2023, 11, 5, 1, 30, -5 * kHour},
                      OffsetRow{"AfterRepeatedHour", "EST5EDT", 2023, 11, 5, 2, 30, -5 * kHour},
                      OffsetRow{"BeforeRepeatedHour", "EST5EDT", 2023, 11, 5, 0, 30, -4 * kHour},
                      // 02:30 never happens on 12 March 2023: the offset before the change.
                      OffsetRow{"SkippedHour", "EST5EDT", 2023, 3, 12, 2, 30, -5 * kHour},
                      OffsetRow{"AfterSkippedHour", "EST5EDT", 2023, 3, 12, 3, 30, -4 * kHour},
                      OffsetRow{"EastOfGreenwich", "CET-1CEST,M3.5.0,M10.5.0/3", 2023, 7, 1, 12, 0, 2 * kHour},
                      OffsetRow{"Utc", "UTC0", 2023, 7, 1, 12, 0, 0}),
    RowName());

}  // namespace
}  // namespace dral
