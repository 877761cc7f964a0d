// How the session's requests reach the service and what its replies leave behind: tokens with
// reserved characters, the user update against the settings row in a real database file,
// nothing of an earlier reply in a later error text, no secret in the log, the idle limit and
// the abort flag, and the addresses and redirects the HTTP layer refuses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "localdb/application.h"
#include "localdb/object_manager.h"
#include "model/settings.h"
#include "tests/fixtures/log_capture.h"
#include "tests/localdb/local_database_fixture.h"
#include "tests/sync/service_fixture.h"

namespace dral::testing {
namespace {

using namespace std::chrono_literals;

using ConventionTest = ServiceTest;

// The token holds characters that have a meaning in a URL query, so it would be split or altered
// if it were not encoded.
constexpr char kAwkwardToken[] = "a+b&c#d%e f/g?h=i";

TEST_F(ConventionTest, TokenWithReservedCharactersArrivesIntactInQueriesAndResourceTexts) {
    service.SetNextToken(kAwkwardToken);
    SignIn();
    ASSERT_EQ(session->Token(), kAwkwardToken);
    int code = 0;
    std::string error;
    // UpdateUser fetches the user and then posts it, so with DeleteToken the journal holds three
    // requests.
    ASSERT_TRUE(session->UpdateUser(code, error)) << error;
    ASSERT_TRUE(session->DeleteToken());

    const std::vector<FakeJournalEntry> journal = service.Journal();
    // The journal shows the decoded query, so any encoding slip would show up as a different
    // token.
    ASSERT_EQ(journal.size(), 3u);
    // GET and DELETE: "accessToken" first, then the call's own parameters.
    EXPECT_EQ(journal[0].method, "GET");
    EXPECT_EQ(journal[0].query, (FakeQuery{{"accessToken", kAwkwardToken}, {"id", "U-17"}}));
    // POST: the token inside the resource text, the body JSON.
    EXPECT_EQ(journal[1].method, "POST");
    EXPECT_EQ(journal[1].resource, "Users/User");
    EXPECT_EQ(journal[1].query, (FakeQuery{{"accessToken", kAwkwardToken}}));
    EXPECT_EQ(journal[1].contentType, "application/json");
    EXPECT_EQ(journal[2].method, "DELETE");
    EXPECT_EQ(journal[2].query, (FakeQuery{{"accessToken", kAwkwardToken}}));
    EXPECT_EQ(journal[2].body, "");
}

TEST_F(ConventionTest, OrdinaryTokensAreSentUnchanged) {
    service.SetNextToken("Abc-123_x.y~z");
    SignIn();
    // AccessResource fills each %s in turn, first with the token and then with the given values.
    EXPECT_EQ(session->AccessResource("Users/User?accessToken=%s"), "Users/User?accessToken=Abc-123_x.y~z");
    // Unreserved characters such as - _ . ~ pass through unchanged, while braces in a value are
    // encoded as %7B and %7D.
    EXPECT_EQ(session->AccessResource("Files/Put?accessToken=%s&id=%s&done=%s", {"{1}", "true"}),
              "Files/Put?accessToken=Abc-123_x.y~z&id=%7B1%7D&done=true");
}

// This fixture has no settings row, so the record is sent with an empty external identifier, and
// every other field is sent as it was fetched.
TEST_F(ConventionTest, UpdateSendsTheWholeRecordWithoutTheSettingsRow) {
    SignIn();
    int code = 0;
    std::string error;
    ASSERT_TRUE(session->UpdateUser(code, error)) << error;
    const nlohmann::json sent = nlohmann::json::parse(service.Journal().at(1).body);
    EXPECT_EQ(sent["ExternalSystemUserID"], "");
    EXPECT_EQ(sent["ExternalSystemUserPWD"], "ext-password-9");
    EXPECT_EQ(sent["email"], "anna@example.invalid");
    // The whole fetched record is sent back: 17 keys, including the external password.
    EXPECT_EQ(sent.size(), 17u);
    EXPECT_EQ(service.UserRecord("U-17")["ExternalSystemUserID"], "");
}

TEST_F(ConventionTest, AnErrorTextCarriesNothingOfAnEarlierReply) {
    SignIn();
    int code = 0;
    std::string error;
    ASSERT_TRUE(session->GetUser(code, error));
    // The earlier reply is checked to hold the external password, so the test below is not met
    // trivially.
    ASSERT_NE(session->restResponse->Content().find("ext-password-9"), std::string::npos);
    service.Stop();

    session->PrepareRequest(RestMethod::Get, "ValueListTypes");
    session->AddAccessToken();
    // MessageAndContent would append response content, so the content must already be cleared when
    // the send fails.
    EXPECT_FALSE(session->Send(code, error, TransportErrorText::MessageAndContent));
    EXPECT_EQ(error.rfind("Exception: ", 0), 0u);
    EXPECT_EQ(error.find("ext-password-9"), std::string::npos) << error;
    // The failed send has emptied the response, so nothing of the earlier reply is left on the
    // session.
    EXPECT_EQ(session->restResponse->Content(), "");
}

TEST_F(ConventionTest, AServerErrorAppendsItsOwnBodyWhenTheCallAsks) {
    SignIn();
    service.SetReply("GET", "ValueListTypes", FakeResponse{503, "busy, try later", "text/plain", {}});
    int code = 7;
    std::string error;
    session->PrepareRequest(RestMethod::Get, "ValueListTypes");
    session->AddAccessToken();
    EXPECT_FALSE(session->Send(code, error, TransportErrorText::MessageAndContent));
    // With MessageAndContent the reply's body is appended directly after the status line, with no
    // separator.
    EXPECT_EQ(error, "Exception: HTTP/1.1 503 Service Unavailablebusy, try later");
    // A 503 counts as a transport error, so the caller's code is left as it was.
    EXPECT_EQ(code, 7);
}

TEST_F(ConventionTest, NoLogLineCarriesPasswordTokenOrAddress) {
    // Captures every log line from sign-in, update, a failed fetch, sign-out and a failed sign-in.
    LogCapture log;
    SignIn();
    int code = 0;
    std::string error;
    ASSERT_TRUE(session->UpdateUser(code, error));
    service.AddFault("GET", "Users/User", FakeFault::WithStatus(500));
    EXPECT_FALSE(session->GetUser(code, error));
    EXPECT_TRUE(session->DeleteToken());
    service.Stop();
    EXPECT_FALSE(session->GetToken("anna", "s3cret pass&word", code, error));
    // Each line is searched for fragments of the password, the token, the external password and
    // the service path.
    for (const std::string& line : log.Take()) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("tok"), std::string::npos) << line;
        EXPECT_EQ(line.find("ext-password"), std::string::npos) << line;
        EXPECT_EQ(line.find("/qde/v1/"), std::string::npos) << line;
    }
}

// The read time-out limits silence, not the whole transfer: a reply that keeps trickling in
// for longer than the limit arrives whole.
TEST_F(ConventionTest, ReadTimeOutIsAnIdleLimit) {
    SignIn();
    const std::string body = R"({"slow":"reply, one byte at a time"})";
    service.SetReply("GET", "Slow", FakeResponse{200, body, "application/json", {}});
    // Every gap in the trickle stays far below the 500 ms limit, while the whole body takes longer
    // than that limit.
    service.AddFault("GET", "Slow", FakeFault::Trickled(50ms));
    session->restRequest->ReadTimeout = 500;
    int code = 0;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    session->PrepareRequest(RestMethod::Get, "Slow");
    session->AddAccessToken();
    ASSERT_TRUE(session->Send(code, error, TransportErrorText::Message)) << error;
    // Proves the transfer lasted longer than the limit and still succeeded.
    EXPECT_GT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(session->restResponse->Content(), body);
}

TEST_F(ConventionTest, AbortFlagEndsAWaitingRequest) {
    SignIn();
    service.AddFault("GET", "Users/User", FakeFault::Delayed(60s));
    std::atomic<bool> abort{false};
    // The client watches this flag while it waits on a request.
    session->restClient->SetAbortFlag(&abort);
    // After 200 ms the flag is set, while the delayed reply is still a minute away.
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        abort = true;
    });
    int code = -1;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session->GetUser(code, error));
    stopper.join();
    EXPECT_EQ(error, "Exception: Request aborted");
    // An aborted request leaves the caller's code untouched.
    EXPECT_EQ(code, -1);
    // A hang guard only: the fake would wait a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

// The address is typed by the user: only http and https are opened.
TEST(RestClientTest, RefusesAddressesOtherThanHttpAndHttps) {
    // Each of these schemes is refused before any connection is made, and a file URL is included
    // among them.
    for (const char* url : {"file:///etc/passwd#", "ftp://127.0.0.1:1/", "dict://127.0.0.1:1/", "gopher://127.0.0.1:1/"}) {
        TQDEToken session(url);
        int code = -1;
        std::string error;
        EXPECT_FALSE(session.GetToken("anna", "pw", code, error)) << url;
        EXPECT_EQ(error.rfind("Exception: ", 0), 0u) << error;
        EXPECT_NE(error.find("not supported"), std::string::npos) << error;
        // Nothing is received, and code stays at the caller's -1.
        EXPECT_EQ(session.restResponse->Content(), "") << url;
        EXPECT_EQ(code, -1);
    }
}

TEST_F(ConventionTest, RedirectsStayOnTheWeb) {
    SignIn();
    TFakeService other;
    // TokenCheck::None lets the second service answer without a session token.
    other.SetReply("GET", "Elsewhere", FakeResponse{200, "{\"moved\":true}", "application/json", {}}, TokenCheck::None);
    struct Case {
        std::string location;
        bool followed;
    };
    // A redirect to another http address is followed, and one to a file URL is refused.
    const Case cases[] = {{other.BaseURL() + "/qde/v1/Elsewhere", true}, {"file:///etc/passwd", false}};
    for (const Case& c : cases) {
        service.SetReply("GET", "Moved", FakeResponse{302, "", "application/json", {{"Location", c.location}}});
        int code = 0;
        std::string error;
        session->PrepareRequest(RestMethod::Get, "Moved");
        session->AddAccessToken();
        const bool sent = session->Send(code, error, TransportErrorText::Message);
        if (c.followed) {
            EXPECT_TRUE(sent) << error;
            EXPECT_EQ(code, 200);
            EXPECT_EQ(session->restResponse->Content(), "{\"moved\":true}");
        } else {
            EXPECT_FALSE(sent) << c.location;
            EXPECT_EQ(error.rfind("Exception: ", 0), 0u) << error;
        }
    }
}

// The settings row in a real database file: the identifier comes from its user data, and only a
// successful update marks the user data as sent and saves it.
class UpdateUserTest : public LocalDatabaseTest {
protected:
    // The settings row is written through its own TLocalDatabase inside a block, which ends before
    // the application is created. The row holds a pending external identifier, "ext-new", with its
    // updated flag set to true.
    UpdateUserTest() {
        {
            TLocalDatabase database;
            TStrelbyObjectManager& manager = database.ObjectManager();
            auto& row = manager.New<TQOSettings>();
            row.SetUsername("anna");
            row.SetUserData(&manager.New<TQOUserData>());
            row.GetUserData()->SetexternalSystemUserID(NullableString("ext-new"));
            row.GetUserData()->SetisExternalSystemUserIDUpdated(NullableBoolean(true));
            manager.Save(row);
        }
        GApplication = std::make_unique<TQOApplication>();
        // The application must accept the settings row before the session is built.
        EXPECT_TRUE(GApplication->StartupObject().CheckSettings());
        service.AddAccount(TestAccount());
        session = std::make_unique<TQDEToken>(service.BaseURL());
        int code = 0;
        std::string error;
        EXPECT_TRUE(session->GetToken("anna", "s3cret pass&word", code, error)) << error;
    }
    // Releases the session, then the application, then objectStore, so no user of the store
    // outlives it.
    ~UpdateUserTest() override {
        session.reset();
        GApplication.reset();
        objectStore.reset();
    }

    // Reads the updated flag straight from the table: 1 while the identifier is pending, 0 once a
    // successful update has marked it as sent.
    SqlValue StoredFlag() {
        return Raw().QueryValue("SELECT IS_EXTERNAL_SYSTEM_USER_IDUPDATED FROM QOUSER_DATA");
    }

    TFakeService service;
    std::unique_ptr<TQDEToken> session;
};

TEST_F(UpdateUserTest, SuccessSendsTheIdentifierAndSavesTheUserDataAsSent) {
    int code = 0;
    std::string error;
    ASSERT_TRUE(session->UpdateUser(code, error)) << error;
    EXPECT_EQ(code, 200);
    // The identifier comes from the settings row, not from the fetched record's "ext-old".
    EXPECT_EQ(session->User()->ExternalSystemUserID, "ext-new");
    EXPECT_EQ(service.UserRecord("U-17")["ExternalSystemUserID"], "ext-new");
    // Only after a successful POST is the flag cleared and the user data saved.
    EXPECT_EQ(StoredFlag(), SqlValue(int64_t{0}));
}

TEST_F(UpdateUserTest, Refused401LeavesTheSettingsRowUnsaved) {
    service.AddFault("POST", "Users/User", FakeFault::WithStatus(401));
    int code = 0;
    std::string error;
    EXPECT_FALSE(session->UpdateUser(code, error));
    EXPECT_EQ(error, "Username or Password is invalid!");
    EXPECT_EQ(code, 401);
    // A refused update leaves the flag pending, so the identifier is sent again on a later
    // attempt.
    EXPECT_EQ(StoredFlag(), SqlValue(int64_t{1}));
    // The service still holds the account's original identifier.
    EXPECT_EQ(service.UserRecord("U-17")["ExternalSystemUserID"], "ext-old");
}

TEST_F(UpdateUserTest, AFailedFetchSendsNothing) {
    service.AddFault("GET", "Users/User", FakeFault::WithStatus(404));
    int code = 0;
    std::string error;
    EXPECT_FALSE(session->UpdateUser(code, error));
    EXPECT_EQ(error, "Username data not found!");
    // No POST is made once the fetch fails, and the flag stays pending.
    EXPECT_EQ(service.Journal().size(), 2u);  // sign-in and the fetch
    EXPECT_EQ(StoredFlag(), SqlValue(int64_t{1}));
}

}  // namespace
}  // namespace dral::testing
