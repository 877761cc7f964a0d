// The shared rules of the object-graph format: date texts both ways and type names back to
// classes.
#include "serialization/object_graph_format.h"

#include <gtest/gtest.h>

#include "model/audit_file.h"
#include "platform/exception.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

struct DateRow {
    const char* name;
    TDateTime value;
    std::string text;
};

// gtest prints rows through this, so a failure names the row and shows both its value and its
// text.
void PrintTo(const DateRow& row, std::ostream* os) { PrintRow(os, row.name, row.value, row.text); }

class DateTextTest : public ::testing::TestWithParam<DateRow> {};

// The regional settings differ from the format in every separator and in date order, so equal
// texts show that writing and reading both ignore them. Each row must read back to its value,
// compared with a few ULPs of tolerance.
TEST_P(DateTextTest, WritesAndReadsTheFourForms) {
    const DateRow& row = GetParam();
    ScopedFormatSettings regional([] {
        FormatSettings settings;
        settings.DateSeparator = u'.';
        settings.TimeSeparator = u'.';
        settings.DecimalSeparator = u',';
        settings.ShortDateFormat = u"dd/mm/yyyy";
        return settings;
    }());
    EXPECT_EQ(DateToJson(row.value), row.text);
    EXPECT_DOUBLE_EQ(JsonToDate(row.text), row.value);
}

// Zero writes as an empty text. A value with no time part writes as the date alone, one with no
// date part as the time alone, and any other as date, space, then time with milliseconds.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateTextTest,
    ::testing::Values(DateRow{"Zero", 0, ""}, DateRow{"WholeDay", EncodeDate(2023, 3, 20), "2023-03-20"},
                      DateRow{"TimeOnly", EncodeTime(8, 30, 0, 0), "08:30:00.000"},
                      DateRow{"Full", EncodeDate(2023, 3, 20) + EncodeTime(14, 5, 9, 123), "2023-03-20 14:05:09.123"}),
    RowName());

// A date in regional order, or words, cannot be read; this runs without pinned settings.
TEST(DateTextTest, UnreadableTextIsAConversionError) {
    EXPECT_THROW(JsonToDate("20.03.2023"), EConvertError);
    EXPECT_THROW(JsonToDate("tomorrow"), EConvertError);
}

struct TypeNameRow {
    const char* name;
    std::string typeName;
    std::string className;  // empty: no class
};

void PrintTo(const TypeNameRow& row, std::ostream* os) { PrintRow(os, row.name, row.typeName, row.className); }

class TypeNameTest : public ::testing::TestWithParam<TypeNameRow> {};

// A type name finds a class by its wire name or by the class name without its leading T, either
// bare or after the expected unit prefix. Another prefix, other letter case and the remaining
// names find nothing.
TEST_P(TypeNameTest, FindsTheClassCaseSensitively) {
    const TypeNameRow& row = GetParam();
    const rt::ClassType* found = FindObjectClass(row.typeName);
    EXPECT_EQ(found ? found->name() : std::string(), row.className);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypeNameTest,
    ::testing::Values(TypeNameRow{"WireName", "ZAV_File", "TIBF_File"},
                      TypeNameRow{"QualifiedWireName", "ZerezaZO.BuildingFoundation.ZAV_File", "TIBF_File"},
                      TypeNameRow{"ClassNameWithoutT", "IBF_Area", "TIBF_Area"},
                      TypeNameRow{"QualifiedClassName", "ZerezaZO.BuildingFoundation.TIBF_AreaItem", "TIBF_AreaItem"},
                      TypeNameRow{"OtherUnit", "Elsewhere.ZAV_File", ""},
                      TypeNameRow{"LowerCase", "zav_file", ""}, TypeNameRow{"NoLeadingI", "QOSettings", ""},
                      TypeNameRow{"HashTable", "BOTableHash", ""}, TypeNameRow{"SyncState", "QOSyncState", ""},
                      TypeNameRow{"Organization", "IQF_Organization", "TIQF_Organization"},
                      TypeNameRow{"QualifiedOrganization", "ZerezaZO.StrelbyFramework.IQF_Organization", "TIQF_Organization"},
                      TypeNameRow{"Empty", "", ""}),
    RowName());

TEST(TypeNameTest, NamesAndKeysFollowTheirRules) {
    EXPECT_EQ(XAFTypeNameToLocalTypeName("IQF_Organization"), "TIQF_Organization");
    EXPECT_EQ(XAFTypeNameToLocalTypeName("A.B.iThing"), "A.B.TiThing");
    EXPECT_EQ(XAFTypeNameToLocalTypeName("QOSettings"), "QOSettings");
    EXPECT_EQ(ServerTypeName(rt::classOf<TIBF_File>()), "ZAV_File");
    EXPECT_EQ(ServerTypeName(rt::classOf<TBOBaseObject>()), "BOBaseObject");
    EXPECT_EQ(MemberKey("FOperating_Schedules"), "Operating_Schedules");
    EXPECT_EQ(MemberKey("ID"), "ID");
}

}  // namespace
}  // namespace dral
