// The GetProperty log line and the grid text of each value type, under pinned regional settings.
#include "project/result_text.h"

#include <gtest/gtest.h>

#include "platform/format_settings.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// Every field is filled, with the error text built from the string ("x" gives "err x"). Each row
// therefore shows which field the formatter read; a boolean row holding 7 must not print 7.
TResult Value(TResultDatatype type, double d, bool b, const char* s) {
    TResult r;
    r.dataType = type;
    r.valueDouble = d;
    r.valueBoolean = b;
    r.valueString = s;
    r.valueError = std::string("err ") + s;
    return r;
}

struct LogRow {
    const char* name;
    char16_t decimalSeparator;
    TResult value;
    const char* expected;
};
// Used by gtest to print a failing row.
void PrintTo(const LogRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.decimalSeparator, row.value.dataType, row.value.valueDouble,
             row.value.valueBoolean, row.value.valueString, row.expected);
}

class GetPropertyLogLineTest : public testing::TestWithParam<LogRow> {};

// ScopedFormatSettings pins the decimal separator around the call, so the expected text does not
// depend on the machine's regional settings.
TEST_P(GetPropertyLogLineTest, WritesTheTypedValue) {
    FormatSettings settings;
    settings.DecimalSeparator = GetParam().decimalSeparator;
    ScopedFormatSettings pinned(settings);
    EXPECT_EQ(GetPropertyLogLine("A", GetParam().value), GetParam().expected);
}

// In the log line, doubles use the pinned separator and at most 15 significant digits: 0.1 + 0.2,
// which is 0.30000000000000004, prints as 0.3, and 1e20 prints as 1E20. Booleans print as -1 or 0,
// strings as stored and errors as their error text.
INSTANTIATE_TEST_SUITE_P(
    Rows, GetPropertyLogLineTest,
    testing::Values(
        LogRow{"DoublePoint", u'.', Value(TResultDatatype::rdtDouble, 1.5, true, "x"), "DRAL.GetProperty('A') => double: 1.5"},
        LogRow{"DoubleRegionalComma", u',', Value(TResultDatatype::rdtDouble, 1.5, true, "x"),
               "DRAL.GetProperty('A') => double: 1,5"},
        LogRow{"DoubleFifteenDigits", u'.', Value(TResultDatatype::rdtDouble, 0.1 + 0.2, false, ""),
               "DRAL.GetProperty('A') => double: 0.3"},
        LogRow{"DoubleExponent", u'.', Value(TResultDatatype::rdtDouble, 1e20, false, ""),
               "DRAL.GetProperty('A') => double: 1E20"},
        LogRow{"BooleanTrue", u'.', Value(TResultDatatype::rdtBoolean, 7, true, "x"), "DRAL.GetProperty('A') => boolean: -1"},
        LogRow{"BooleanFalse", u'.', Value(TResultDatatype::rdtBoolean, 7, false, "x"), "DRAL.GetProperty('A') => boolean: 0"},
        LogRow{"String", u'.', Value(TResultDatatype::rdtString, 7, true, "caf\xC3\xA9"),
               "DRAL.GetProperty('A') => string: caf\xC3\xA9"},
        LogRow{"Error", u'.', Value(TResultDatatype::rdtError, 7, true, "x"), "DRAL.GetProperty('A') => error: err x"}),
    RowName());

struct GridRow {
    const char* name;
    char16_t decimalSeparator;
    TResult value;
    const char* expected;
};
void PrintTo(const GridRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.decimalSeparator, row.value.dataType, row.value.valueDouble, row.expected);
}

class ResultTextTest : public testing::TestWithParam<GridRow> {};

// ResultText is checked under the same pinned separator, but it writes booleans as True or False,
// unlike the -1 or 0 of the log line.
TEST_P(ResultTextTest, WritesTheValueAsGridsShowIt) {
    FormatSettings settings;
    settings.DecimalSeparator = GetParam().decimalSeparator;
    ScopedFormatSettings pinned(settings);
    EXPECT_EQ(ResultText(GetParam().value), GetParam().expected);
}

// 2/3 is 0.6666666666666666 as a double; rounded to 15 significant digits it becomes
// 0.666666666666667. The string row under a comma separator shows that stored text is not
// reformatted.
INSTANTIATE_TEST_SUITE_P(
    Rows, ResultTextTest,
    testing::Values(GridRow{"DoubleRegionalComma", u',', Value(TResultDatatype::rdtDouble, 1.5, true, "x"), "1,5"},
                    GridRow{"DoubleFifteenDigits", u'.', Value(TResultDatatype::rdtDouble, 2.0 / 3, true, "x"),
                            "0.666666666666667"},
                    GridRow{"BooleanTrue", u'.', Value(TResultDatatype::rdtBoolean, 1, true, "x"), "True"},
                    GridRow{"BooleanFalse", u'.', Value(TResultDatatype::rdtBoolean, 1, false, "x"), "False"},
                    GridRow{"StringAsStored", u',', Value(TResultDatatype::rdtString, 1.5, true, " 1.5 "), " 1.5 "},
                    GridRow{"Error", u'.', Value(TResultDatatype::rdtError, 1, true, "x"), "err x"}),
    RowName());

}  // namespace
}  // namespace dral
