// The fake service's own behaviour that the service suites rely on: tokens that expire after a
// number of calls, faults for the first N calls only, canned replies and handlers with or
// without the token check, unknown resources, and stopping.
#include <gtest/gtest.h>

#include "tests/sync/service_fixture.h"

namespace dral::testing {
namespace {

using FakeServiceTest = ServiceTest;

// Sends a GET of `resource` with the session's token; the status, or -1 for a transport error.
int Get(TQDEToken& session, const std::string& resource) {
    session.PrepareRequest(RestMethod::Get, resource);
    session.AddAccessToken();
    int code = -1;
    std::string error;
    return session.Send(code, error, TransportErrorText::Message) ? code : -1;
}

TEST_F(FakeServiceTest, TokenExpiresAfterItsNumberOfCalls) {
    service.SetTokenLifetime(2);
    SignIn();
    EXPECT_EQ(Get(*session, "Users/User"), 404);  // no "id": the token counts, the user is unknown
    EXPECT_EQ(Get(*session, "Users/User"), 404);
    EXPECT_EQ(Get(*session, "Users/User"), 401);
    // A new sign-in gives a new token.
    const std::string old = session->Token();
    SignIn();
    EXPECT_NE(session->Token(), old);
    EXPECT_EQ(Get(*session, "Users/User"), 404);
}

TEST_F(FakeServiceTest, UnknownTokenIsRefused) {
    EXPECT_EQ(Get(*session, "Users/User"), 401);
    EXPECT_EQ(service.Journal().at(0).query, (FakeQuery{{"accessToken", ""}}));
}

TEST_F(FakeServiceTest, FaultForTheFirstCallsOnly) {
    SignIn();
    service.AddFault("GET", "Users/User", FakeFault::WithStatus(503), 2);
    EXPECT_EQ(Get(*session, "Users/User"), -1);
    EXPECT_EQ(Get(*session, "Users/User"), -1);
    EXPECT_EQ(Get(*session, "Users/User"), 404);
    // Another method of the same resource is not touched.
    service.AddFault("POST", "Users/User", FakeFault::WithStatus(409));
    EXPECT_EQ(Get(*session, "Users/User"), 404);
}

TEST_F(FakeServiceTest, RepliesAndHandlers) {
    SignIn();
    service.SetReply("GET", "Open", FakeResponse{200, "[1]", "application/json", {}}, TokenCheck::None);
    service.SetHandler("GET", "Echo", [](const FakeRequest& request, FakeResponse& response) {
        response.body = nlohmann::json{{"user", request.userID}, {"q", request.Param("q")}}.dump();
    });
    TQDEToken anonymous(service.BaseURL());
    EXPECT_EQ(Get(anonymous, "Open"), 200);
    EXPECT_EQ(Get(anonymous, "Echo"), 401);

    session->PrepareRequest(RestMethod::Get, "Echo");
    session->AddAccessToken();
    session->restRequest->AddParameter("q", "a b+c");
    int code = 0;
    std::string error;
    ASSERT_TRUE(session->Send(code, error, TransportErrorText::Message));
    EXPECT_EQ(nlohmann::json::parse(session->restResponse->Content()),
              (nlohmann::json{{"user", "U-17"}, {"q", "a b+c"}}));
    EXPECT_EQ(Get(*session, "Nowhere"), 404);
}

TEST_F(FakeServiceTest, StoppedServiceRefusesAndStopsOnce) {
    SignIn();
    EXPECT_EQ(Get(*session, "Users/User"), 404);
    service.Stop();
    EXPECT_EQ(Get(*session, "Users/User"), -1);
    service.Stop();
}

}  // namespace
}  // namespace dral::testing
