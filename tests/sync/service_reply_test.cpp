// The classification of replies and the element-wise reading of array replies.
#include "sync/service_reply.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

using Outcome = ServiceReply::Outcome;

// One table row: a reply's status and body, the JSON kind the caller expects, and the outcome
// ClassifyReply should give.
struct ClassifyRow {
    const char* name;
    int status;
    const char* body;
    JsonKind kind;
    Outcome outcome;

    // Lets gtest print a failing row with its enums shown as integers.
    friend void PrintTo(const ClassifyRow& row, std::ostream* os) {
        PrintRow(os, row.name, row.status, row.body, static_cast<int>(row.kind), static_cast<int>(row.outcome));
    }
};

// Only status 200 with a body of the expected kind gives Json. With 200, any other body gives
// WrongKind, including empty, null, malformed text and text trailing after the value. 401 gives
// Unauthorized, and any other status gives OtherStatus, 201 included.
const ClassifyRow kClassifyRows[] = {
    {"ObjectExpected", 200, R"({"a":1})", JsonKind::Object, Outcome::Json},
    {"ArrayExpected", 200, " [1,2] ", JsonKind::Array, Outcome::Json},
    {"ArrayForObject", 200, "[]", JsonKind::Object, Outcome::WrongKind},
    {"ObjectForArray", 200, "{}", JsonKind::Array, Outcome::WrongKind},
    {"NotJson", 200, "<html>busy</html>", JsonKind::Object, Outcome::WrongKind},
    {"Malformed", 200, R"({"a":)", JsonKind::Object, Outcome::WrongKind},
    {"TrailingText", 200, "{} {}", JsonKind::Object, Outcome::WrongKind},
    {"Empty", 200, "", JsonKind::Object, Outcome::WrongKind},
    {"Null", 200, "null", JsonKind::Object, Outcome::WrongKind},
    {"Text", 200, R"("x")", JsonKind::Array, Outcome::WrongKind},
    {"Unauthorized", 401, R"({"a":1})", JsonKind::Object, Outcome::Unauthorized},
    {"NotFound", 404, R"({"a":1})", JsonKind::Object, Outcome::OtherStatus},
    {"Created", 201, R"({"a":1})", JsonKind::Object, Outcome::OtherStatus},
};

class ClassifyTest : public ::testing::TestWithParam<ClassifyRow> {};

TEST_P(ClassifyTest, GivesTheOutcome) {
    const ClassifyRow& row = GetParam();
    const ServiceReply reply = ClassifyReply(row.status, row.body, row.kind);
    EXPECT_EQ(reply.outcome, row.outcome);
    EXPECT_EQ(reply.status, row.status);
    // Every outcome other than Json must leave value null, so callers never read a half-parsed
    // reply.
    if (row.outcome != Outcome::Json) {
        EXPECT_TRUE(reply.value.is_null());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ClassifyTest, ::testing::ValuesIn(kClassifyRows), RowName());

TEST(ServiceReplyTest, CommonTexts) {
    // Only 401 has a common text; 404 and 409 give an empty string.
    EXPECT_EQ(CommonStatusText(401), "Username or Password is invalid!");
    EXPECT_EQ(CommonStatusText(404), "");
    EXPECT_EQ(CommonStatusText(409), "");
}

// One table row for ReadReplyArray: whole is its expected return value, and elements are what the
// callback should see.
struct ArrayRow {
    const char* name;
    const char* body;
    bool whole;
    std::vector<const char*> elements;  // each as dumped

    friend void PrintTo(const ArrayRow& row, std::ostream* os) { PrintRow(os, row.name, row.body, row.whole); }
};

// ReadReplyArray accepts elements of any kind; refusing non-objects is left to each client. A body
// that is not an array hands out nothing.
const ArrayRow kArrayRows[] = {
    {"Empty", "[]", true, {}},
    {"ObjectsInOrder", R"( [{"id":"1"},{"id":"2","n":{"x":[1]}}] )", true, {R"({"id":"1"})", R"({"id":"2","n":{"x":[1]}})"}},
    {"EveryKind", R"([1,"t",null,[2,[3]],{}])", true, {"1", R"("t")", "null", "[2,[3]]", "{}"}},
    {"ObjectIsNoArray", R"({"items":[{"id":"1"}]})", false, {}},
    {"NotJson", "<html/>", false, {}},
    {"Blank", "  ", false, {}},
    // Elements before the fault have been handed out; the caller drops them.
    {"CutShort", R"([{"id":"1"},{"id")", false, {R"({"id":"1"})"}},
    {"TrailingText", R"([{"id":"1"}] x)", false, {R"({"id":"1"})"}},
};

class ReadArrayTest : public ::testing::TestWithParam<ArrayRow> {};

TEST_P(ReadArrayTest, HandsOutEachElement) {
    const ArrayRow& row = GetParam();
    std::vector<std::string> seen;
    // Each element is recorded as its dump() text, so the comparison covers its content and order.
    EXPECT_EQ(ReadReplyArray(row.body, [&](const nlohmann::json& element) { seen.push_back(element.dump()); }),
              row.whole);
    EXPECT_EQ(seen, std::vector<std::string>(row.elements.begin(), row.elements.end()));
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadArrayTest, ::testing::ValuesIn(kArrayRows), RowName());

// ReadReplyArray does not catch what the callback throws, so the exception reaches the caller.
TEST(ServiceReplyTest, ReadingErrorsOfAnElementReachTheCaller) {
    EXPECT_THROW(ReadReplyArray("[1,2]", [](const nlohmann::json&) { throw std::runtime_error("bad element"); }),
                 std::runtime_error);
}

}  // namespace
}  // namespace dral
