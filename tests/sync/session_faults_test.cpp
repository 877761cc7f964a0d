// The four session calls against every fault the service or the connection can show: each gives
// its documented result and error text, raises nothing and never waits past its time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "tests/fixtures/table_rows.h"
#include "tests/sync/service_fixture.h"

namespace dral::testing {
namespace {

using namespace std::chrono_literals;
using Kind = FakeFault::Kind;

enum class Call { GetToken, DeleteToken, GetUser, UpdateUser };
enum class Match { Exact, TransportError };

// "Refused" is no reply fault: the fake is stopped before the call.
constexpr Kind kRefused = static_cast<Kind>(100);

struct FaultRow {
    const char* name;
    Call call;
    Kind kind;
    int status;  // for Kind::Status
    bool result;
    Match match;
    const char* text;
    // The response code the call leaves: the reply's status, or the caller's value (-1) when no
    // reply counted.
    int code;

    friend void PrintTo(const FaultRow& row, std::ostream* os) {
        PrintRow(os, row.name, static_cast<int>(row.call), static_cast<int>(row.kind), row.status, row.result,
                 row.text, row.code);
    }
};

constexpr char kInvalid[] = "Username or Password is invalid!";
constexpr char kNotFound[] = "Username data not found!";
constexpr char k500[] = "Exception: HTTP/1.1 500 Internal Server Error";

// Sign-out has no error text; its rows expect an empty one.
const FaultRow kFaultRows[] = {
    // A 200 reply of the wrong JSON kind, or no JSON at all.
    {"GetTokenWrongKind", Call::GetToken, Kind::WrongJsonKind, 0, false, Match::Exact, "", 200},
    {"DeleteTokenWrongKind", Call::DeleteToken, Kind::WrongJsonKind, 0, true, Match::Exact, "", -1},
    {"GetUserWrongKind", Call::GetUser, Kind::WrongJsonKind, 0, false, Match::Exact, "", 200},
    {"UpdateUserWrongKind", Call::UpdateUser, Kind::WrongJsonKind, 0, true, Match::Exact, "", 200},
    {"GetTokenMalformed", Call::GetToken, Kind::MalformedJson, 0, false, Match::Exact, "", 200},
    {"DeleteTokenMalformed", Call::DeleteToken, Kind::MalformedJson, 0, true, Match::Exact, "", -1},
    {"GetUserMalformed", Call::GetUser, Kind::MalformedJson, 0, false, Match::Exact, "", 200},
    {"UpdateUserMalformed", Call::UpdateUser, Kind::MalformedJson, 0, true, Match::Exact, "", 200},
    // Statuses below 500.
    {"GetToken401", Call::GetToken, Kind::Status, 401, false, Match::Exact, kInvalid, 401},
    {"DeleteToken401", Call::DeleteToken, Kind::Status, 401, false, Match::Exact, "", -1},
    {"GetUser401", Call::GetUser, Kind::Status, 401, false, Match::Exact, kInvalid, 401},
    {"UpdateUser401", Call::UpdateUser, Kind::Status, 401, false, Match::Exact, kInvalid, 401},
    {"GetToken404", Call::GetToken, Kind::Status, 404, false, Match::Exact, "", 404},
    {"DeleteToken404", Call::DeleteToken, Kind::Status, 404, false, Match::Exact, "", -1},
    {"GetUser404", Call::GetUser, Kind::Status, 404, false, Match::Exact, kNotFound, 404},
    {"UpdateUser404", Call::UpdateUser, Kind::Status, 404, false, Match::Exact, "", 404},
    {"GetToken409", Call::GetToken, Kind::Status, 409, false, Match::Exact, "", 409},
    {"DeleteToken409", Call::DeleteToken, Kind::Status, 409, false, Match::Exact, "", -1},
    {"GetUser409", Call::GetUser, Kind::Status, 409, false, Match::Exact, "", 409},
    {"UpdateUser409", Call::UpdateUser, Kind::Status, 409, false, Match::Exact, "", 409},
    // Status 500: a transport error carrying the status line.
    {"GetToken500", Call::GetToken, Kind::Status, 500, false, Match::Exact, k500, -1},
    {"DeleteToken500", Call::DeleteToken, Kind::Status, 500, false, Match::Exact, "", -1},
    {"GetUser500", Call::GetUser, Kind::Status, 500, false, Match::Exact, k500, -1},
    // The user record came (200) before the update's own request failed.
    {"UpdateUser500", Call::UpdateUser, Kind::Status, 500, false, Match::Exact, k500, 200},
    // Transfer failures: "Exception: " and the transfer's message, nothing else.
    {"GetTokenIdle", Call::GetToken, Kind::Delay, 0, false, Match::TransportError, "", -1},
    {"DeleteTokenIdle", Call::DeleteToken, Kind::Delay, 0, false, Match::Exact, "", -1},
    {"GetUserIdle", Call::GetUser, Kind::Delay, 0, false, Match::TransportError, "", -1},
    {"UpdateUserIdle", Call::UpdateUser, Kind::Delay, 0, false, Match::TransportError, "", 200},
    {"GetTokenClosedBeforeStatus", Call::GetToken, Kind::CloseBeforeStatusLine, 0, false, Match::TransportError, "", -1},
    {"DeleteTokenClosedBeforeStatus", Call::DeleteToken, Kind::CloseBeforeStatusLine, 0, false, Match::Exact, "", -1},
    {"GetUserClosedBeforeStatus", Call::GetUser, Kind::CloseBeforeStatusLine, 0, false, Match::TransportError, "", -1},
    {"UpdateUserClosedBeforeStatus", Call::UpdateUser, Kind::CloseBeforeStatusLine, 0, false, Match::TransportError, "", 200},
    {"GetTokenClosedMidBody", Call::GetToken, Kind::CloseMidBody, 0, false, Match::TransportError, "", -1},
    {"DeleteTokenClosedMidBody", Call::DeleteToken, Kind::CloseMidBody, 0, false, Match::Exact, "", -1},
    {"GetUserClosedMidBody", Call::GetUser, Kind::CloseMidBody, 0, false, Match::TransportError, "", -1},
    {"UpdateUserClosedMidBody", Call::UpdateUser, Kind::CloseMidBody, 0, false, Match::TransportError, "", 200},
    {"GetTokenTruncated", Call::GetToken, Kind::TruncatedBody, 0, false, Match::TransportError, "", -1},
    {"DeleteTokenTruncated", Call::DeleteToken, Kind::TruncatedBody, 0, false, Match::Exact, "", -1},
    {"GetUserTruncated", Call::GetUser, Kind::TruncatedBody, 0, false, Match::TransportError, "", -1},
    {"UpdateUserTruncated", Call::UpdateUser, Kind::TruncatedBody, 0, false, Match::TransportError, "", 200},
    {"GetTokenRefused", Call::GetToken, kRefused, 0, false, Match::TransportError, "", -1},
    {"DeleteTokenRefused", Call::DeleteToken, kRefused, 0, false, Match::Exact, "", -1},
    {"GetUserRefused", Call::GetUser, kRefused, 0, false, Match::TransportError, "", -1},
    {"UpdateUserRefused", Call::UpdateUser, kRefused, 0, false, Match::TransportError, "", -1},
};

class SessionFaultTest : public ServiceTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(SessionFaultTest, GivesTheDocumentedResultAndText) {
    const FaultRow& row = GetParam();
    if (row.call != Call::GetToken) SignIn();
    // Generous for a loopback reply, short enough that a stall ends the row quickly.
    session->restRequest->ReadTimeout = row.kind == Kind::Delay ? 1000 : 10000;

    static const std::pair<const char*, const char*> kRequests[] = {
        {"POST", "Tokens/Token"}, {"DELETE", "Tokens/Token"}, {"GET", "Users/User"}, {"POST", "Users/User"}};
    const auto [method, resource] = kRequests[static_cast<int>(row.call)];
    if (row.kind == kRefused) {
        service.Stop();
    } else if (row.kind == Kind::Status) {
        service.AddFault(method, resource, FakeFault::WithStatus(row.status, "{\"reply\":\"body of the status\"}"));
    } else if (row.kind == Kind::Delay) {
        service.AddFault(method, resource, FakeFault::Delayed(60s));
    } else {
        service.AddFault(method, resource, FakeFault::Of(row.kind));
    }

    int code = -1;
    std::string error = "stale text";
    bool result = !row.result;
    const auto start = std::chrono::steady_clock::now();
    switch (row.call) {
        case Call::GetToken: result = session->GetToken("anna", "s3cret pass&word", code, error); break;
        case Call::DeleteToken: result = session->DeleteToken(); error.clear(); break;
        case Call::GetUser: result = session->GetUser(code, error); break;
        case Call::UpdateUser: result = session->UpdateUser(code, error); break;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result, row.result);
    EXPECT_EQ(code, row.code);
    if (row.match == Match::Exact) {
        EXPECT_EQ(error, row.text);
    } else {
        // The transfer's own message, and no reply content after it.
        EXPECT_EQ(error.rfind("Exception: ", 0), 0u) << error;
        EXPECT_GT(error.size(), std::string("Exception: ").size()) << error;
        EXPECT_EQ(error.find('{'), std::string::npos) << error;
    }
    if (row.call == Call::GetToken && !row.result) {
        EXPECT_EQ(session->Token(), "");
    }
    // A stalled reply ends with the one-second idle limit, not with the fake's minute.
    EXPECT_LT(elapsed, 20s);
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionFaultTest, ::testing::ValuesIn(kFaultRows), RowName());

}  // namespace
}  // namespace dral::testing
