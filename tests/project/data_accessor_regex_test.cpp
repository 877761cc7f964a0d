// The host object's regular expressions from Pascal scripts through the test host: matching,
// replacing with group references, splitting with and without groups, and the runtime errors of
// a pattern that does not compile, of a pathological pattern and of text that is not UTF-16.
#include <gtest/gtest.h>

#include <string>

#include "dral_test_host.h"
#include "engine/libraries/system_library.h"
#include "platform/format_settings.h"

namespace dral {
namespace {

// Fixture that joins gtest with the test host; every test in this file starts from a new fixture
// with the system library added to its scripter.
class DralRegexTest : public ::testing::Test, public testing::DralTestHost {
protected:
    // Holds the default format settings for the whole test, so texts such as "True" and numbers in
    // results are compared against one fixed format.
    ScopedFormatSettings pinned{FormatSettings{}};

    // The system library supplies IntToStr, VarArrayHighBound and Chr, which the Split rows and
    // the failure rows call.
    DralRegexTest() { scripter->AddLibrary(LibraryClassOf<TdiSystemLibrary>(), true); }

    // Wraps `body` as the statements of Main and declares the variants a, i and s that Split and
    // kPathological use, so rows must not declare them again.
    std::string Run(const std::string& body) {
        return RunScript("function Main: Variant;\nvar a, i, s;\nbegin\n" + body + "\nend;\n");
    }
};

// One table row: the label names the generated test, body is the statements of Main, and result is
// the exact text Run must answer.
struct RegexRow {
    const char* label;
    std::string body;
    std::string result;
};

// Prints only the label, so a failing row is named by it.
void PrintTo(const RegexRow& row, std::ostream* os) { *os << row.label; }

class DralRegexTable : public DralRegexTest, public ::testing::WithParamInterface<RegexRow> {};

// A row passes only if it answers its text and writes nothing to the log, which shows the regex
// call succeeded without any logged error.
TEST_P(DralRegexTable, RunsWithoutLogging) {
    const RegexRow& row = GetParam();
    EXPECT_EQ(Run(row.body), row.result);
    EXPECT_TRUE(TakeLog().empty());
}

// The pieces of RegExSplit(input, pattern), counted and joined with "|".
std::string Split(const std::string& input, const std::string& pattern) {
    // Answers the piece count, then each piece after a "|". For example, "a,b;c" split by "[,;]"
    // has high bound 2, so the count is 3 and the text is "3|a|b|c". Input and pattern go between
    // single quotes unescaped, so neither may hold a quote.
    return "a := DRAL.RegExSplit('" + input + "', '" + pattern +
           "');\nResult := IntToStr(VarArrayHighBound(a, 1) + 1);\n"
           "for i := 0 to VarArrayHighBound(a, 1) do Result := Result + '|' + a[i];";
}

std::string Replace(const std::string& input, const std::string& pattern, const std::string& replacement) {
    // Pastes all three arguments between single quotes unescaped, so none of them may hold a
    // quote.
    return "Result := DRAL.RegExReplace('" + input + "', '" + pattern + "', '" + replacement + "');";
}

// The smiley is four UTF-8 bytes, yet "." matches it once, so ^x.y$ holds. $0 is the whole match,
// and an absent group such as $7 adds nothing, so "ab" gives "a[b]". In
// "SplitAfterAnUnsetLastGroup", "1" matches while (x)? stays unset, so an empty piece stands for
// the last group: "3|a||b".
INSTANTIATE_TEST_SUITE_P(
    Rows, DralRegexTable,
    ::testing::Values(
        RegexRow{"MatchesSomewhere", "Result := DRAL.RegExIsMatch('abc', 'b');", "True"},
        RegexRow{"NoMatch", "Result := DRAL.RegExIsMatch('abc', '^b');", "False"},
        RegexRow{"DefaultOptionsKeepCase", "Result := DRAL.RegExIsMatch('ABC', 'b');", "False"},
        RegexRow{"ACharacterBeyondTheBasicPlaneIsOneCharacter", "Result := DRAL.RegExIsMatch('x\xF0\x9F\x98\x80y', '^x.y$');",
                 "True"},
        RegexRow{"DollarGroup", Replace("a1b2", "(\\d)", "<$1>"), "a<1>b<2>"},
        RegexRow{"BracedGroupBeforeADigit", Replace("a1b2", "(\\d)", "${1}0"), "a10b20"},
        RegexRow{"BackslashGroup", Replace("a1b2", "([a-z])(\\d)", "\\2\\1"), "1a2b"},
        RegexRow{"WholeMatchAndMissingGroup", Replace("ab", "b", "[$0$7]"), "a[b]"},
        RegexRow{"DollarWithoutGroupStaysText", Replace("ab", "b", "$x${y}\\"), "a$x${y}\\"},
        RegexRow{"EmptyMatchesBetweenCharacters", Replace("abc", "x*", "-"), "-a-b-c-"},
        RegexRow{"NoMatchKeepsTheInput", Replace("abc", "z", "-"), "abc"},
        RegexRow{"SplitByAClass", Split("a,b;c", "[,;]"), "3|a|b|c"},
        RegexRow{"SplitKeepsTheLastGroup", Split("a1b2c", "(\\d)"), "5|a|1|b|2|c"},
        RegexRow{"SplitKeepsEmptyPieces", Split("a,,b", ","), "3|a||b"},
        RegexRow{"SplitAtTheEdges", Split(",a,", ","), "3||a|"},
        RegexRow{"SplitNeverMatchesEmpty", Split("abc", "x*"), "1|abc"},
        RegexRow{"SplitWithoutMatchGivesTheInput", Split("abc", ";"), "1|abc"},
        RegexRow{"SplitAfterAnUnsetLastGroup", Split("a1b", "(\\d)(x)?"), "3|a||b"}),
    [](const auto& info) { return std::string(info.param.label); });

// A failure row: the statements of Main and a part of the runtime error's message.
struct FailureRow {
    const char* label;
    std::string body;
    std::string cause;  // part of the runtime error's message
};

void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.label; }

class DralRegexFailures : public DralRegexTest, public ::testing::WithParamInterface<FailureRow> {};

// The appended assignment shows whether the script went on after the error. The test only requires
// that the answer contains "RUNTIME ERROR" and the row's cause.
TEST_P(DralRegexFailures, EndTheScriptWithARuntimeErrorNamingTheCause) {
    const FailureRow& row = GetParam();
    const std::string result = Run(row.body + "\nResult := 'after';");
    EXPECT_NE(result.find("RUNTIME ERROR"), std::string::npos) << result;
    EXPECT_NE(result.find(row.cause), std::string::npos) << result;
}

// Ten thousand "a"s and a "b": the nested repetition backtracks until the matcher's limit.
const std::string kPathological =
    "s := '';\nfor i := 1 to 10000 do s := s + 'a';\ns := s + 'b';\n";

// The first row checks the full message, including offset 2, the end of the two-character pattern
// "(a". The other compile rows check only a part of it. Chr(55296) is a high surrogate with
// nothing after it, so the text is not valid UTF-16.
INSTANTIATE_TEST_SUITE_P(
    Rows, DralRegexFailures,
    ::testing::Values(
        FailureRow{"PatternDoesNotCompileInIsMatch", "DRAL.RegExIsMatch('abc', '(a');",
                   "Error in regular expression at offset 2: missing closing parenthesis"},
        FailureRow{"PatternDoesNotCompileInReplace", "DRAL.RegExReplace('abc', 'a{2,1}', 'x');",
                   "Error in regular expression at offset"},
        FailureRow{"PatternDoesNotCompileInSplit", "DRAL.RegExSplit('abc', '[a');", "missing terminating ]"},
        FailureRow{"PathologicalPatternInIsMatch", kPathological + "DRAL.RegExIsMatch(s, '(a+)+$');",
                   "Regular expression match failed: match limit exceeded"},
        FailureRow{"PathologicalPatternInSplit", kPathological + "DRAL.RegExSplit(s, '(a+)+$');",
                   "Regular expression match failed"},
        FailureRow{"LoneSurrogateInTheText", "DRAL.RegExIsMatch('a' + Chr(55296), 'a');",
                   "Regular expression match failed: UTF-16 error"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace dral
