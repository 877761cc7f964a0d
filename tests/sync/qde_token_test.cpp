// The service session against the loopback fake: signing in and out, the user record, and the
// request conventions as they arrive at the service.
#include <gtest/gtest.h>

#include "model/json_document.h"
#include "tests/sync/service_fixture.h"

namespace dral::testing {
namespace {

using SessionTest = ServiceTest;

// A successful sign-in overwrites the caller's error with an empty string, which is why it starts
// as "stale", and keeps the token, user OID and full name on the session.
TEST_F(SessionTest, SignInKeepsTokenUserAndNameAndSendsTheCredentials) {
    int code = 0;
    std::string error = "stale";
    ASSERT_TRUE(session->GetToken("anna", "s3cret pass&word", code, error));
    EXPECT_EQ(code, 200);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(session->Token().empty());
    EXPECT_EQ(session->UserOID(), "U-17");
    EXPECT_EQ(session->FullName(), "Anna Tester");

    const std::vector<FakeJournalEntry> journal = service.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].method, "POST");
    EXPECT_EQ(journal[0].path, "/qde/v1/Tokens/Token");
    EXPECT_TRUE(journal[0].query.empty());
    EXPECT_EQ(journal[0].contentType, "application/json");
    // The credentials travel only in the JSON body; the query stays empty, and the password's
    // space and ampersand arrive unescaped.
    EXPECT_EQ(journal[0].body, R"({"userName":"anna","passWord":"s3cret pass&word"})");
}

// A 401 maps to the shared invalid-login text, and the token stays empty rather than keeping any
// earlier value.
TEST_F(SessionTest, WrongPasswordGivesTheCommonTextAndNoToken) {
    int code = 0;
    std::string error;
    EXPECT_FALSE(session->GetToken("anna", "wrong", code, error));
    EXPECT_EQ(code, 401);
    EXPECT_EQ(error, "Username or Password is invalid!");
    EXPECT_EQ(session->Token(), "");
}

// Constructing a session only derives the service URL from the base (base + "/qde/v1/") and sets
// up the client and request; no request reaches the service until a call is made.
TEST_F(SessionTest, CreateSendsNothing) {
    TQDEToken other(service.BaseURL() + "/base");
    EXPECT_EQ(other.baseURL, service.BaseURL() + "/base");
    EXPECT_EQ(other.serviceURL, service.BaseURL() + "/base/qde/v1/");
    EXPECT_EQ(other.restClient->ContentType, "application/json");
    EXPECT_EQ(other.restRequest->ConnectTimeout, 300000);
    EXPECT_EQ(other.restRequest->ReadTimeout, 300000);
    EXPECT_EQ(other.User(), nullptr);
    EXPECT_EQ(service.RequestCount(), 0u);
}

}  // namespace
}  // namespace dral::testing

namespace dral::testing {
namespace {

TEST_F(SessionTest, UserRecordIsFetchedWithTokenFirstThenId) {
    SignIn();
    int code = 0;
    std::string error;
    ASSERT_TRUE(session->GetUser(code, error)) << error;
    EXPECT_EQ(code, 200);
    ASSERT_NE(session->User(), nullptr);
    EXPECT_EQ(session->User()->email, "anna@example.invalid");
    EXPECT_EQ(session->User()->ExternalSystemUserPWD, "ext-password-9");
    EXPECT_EQ(session->User()->id, "U-17");

    const std::vector<FakeJournalEntry> journal = service.Journal();
    // A single journal entry here means only the GET is counted, not the fixture's sign-in.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].method, "GET");
    EXPECT_EQ(journal[0].resource, "Users/User");
    // The query carries the access token first, then the user id taken from the sign-in.
    EXPECT_EQ(journal[0].query, (FakeQuery{{"accessToken", session->Token()}, {"id", "U-17"}}));
}

// DeleteToken ends the token at the service only; the session's token and user fields stay as they
// were.
TEST_F(SessionTest, SignOutEndsTheTokenAtTheServiceButKeepsTheFields) {
    SignIn();
    const std::string token = session->Token();
    EXPECT_TRUE(session->DeleteToken());
    EXPECT_EQ(session->Token(), token);
    EXPECT_EQ(session->UserOID(), "U-17");
    EXPECT_EQ(service.Journal().at(0).query, (FakeQuery{{"accessToken", token}}));

    // The ended token is refused afterwards.
    int code = 0;
    std::string error;
    EXPECT_FALSE(session->GetUser(code, error));
    EXPECT_EQ(code, 401);
    EXPECT_EQ(error, "Username or Password is invalid!");
    // A second sign-out with the ended token is refused, so it returns false.
    EXPECT_FALSE(session->DeleteToken());
}

TEST_F(SessionTest, ServerErrorIsATransportErrorWithTheStatusLine) {
    SignIn();
    // Starting at 42 shows that a transport error leaves the caller's code untouched, while the
    // reply body stays readable through restResponse.
    int code = 42;
    std::string error;
    service.AddFault("GET", "Users/User", FakeFault::WithStatus(500, "{\"detail\":\"boom\"}"));
    EXPECT_FALSE(session->GetUser(code, error));
    EXPECT_EQ(code, 42);
    EXPECT_EQ(error, "Exception: HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(session->restResponse->Content(), "{\"detail\":\"boom\"}");
}

}  // namespace
}  // namespace dral::testing

namespace dral::testing {
namespace {

// A reply member of the wrong kind is no transport error: the reading error reaches the caller.
TEST_F(SessionTest, MemberOfTheWrongKindReachesTheCaller) {
    SignIn();
    // The reply is a 200 whose email member is a number, so reading it fails after the status has
    // counted.
    service.SetReply("GET", "Users/User", FakeResponse{200, R"({"userName":"anna","email":5})", "application/json", {}});
    int code = 0;
    std::string error;
    try {
        (void)session->GetUser(code, error);
        FAIL() << "nothing raised";
    } catch (const EJsonDocumentError& e) {
        EXPECT_NE(std::string(e.what()).find("\"email\""), std::string::npos) << e.what();
    }
    // The code is already set to 200 when reading fails, and no user record is kept.
    EXPECT_EQ(code, 200);
    EXPECT_EQ(session->User(), nullptr);
}

}  // namespace
}  // namespace dral::testing
