// A request whose kept-alive connection dies before any reply: the transport sends it again on a
// fresh connection by itself. A POST is not idempotent (a second sign-in issues a second token, a
// second upload is applied twice), so it reaches the service once and the call fails with the
// transport error; the caller's own retry decides. GET, PUT and DELETE may go again.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "sync/emails_client.h"
#include "sync/files_client.h"
#include "tests/fixtures/audit_graph.h"
#include "tests/fixtures/table_rows.h"
#include "tests/sync/client_fixture.h"

namespace dral::testing {
namespace {

struct ResendRow {
    const char* name;
    const char* method;
    const char* resource;
    // How often the request reached the service, and what the call gave: its result and the
    // response code it left (-1: the caller's value, when no reply counted).
    size_t arrivals;
    bool result;
    int code;
    // The start of the error text of a failed call.
    const char* errorPrefix;
    std::function<bool(TQDEToken&, int&, std::string&)> run;

    friend void PrintTo(const ResendRow& row, std::ostream* os) {
        PrintRow(os, row.name, row.method, row.resource, row.arrivals, row.result, row.code);
    }
};

const ResendRow kResendRows[] = {
    {"SignIn", "POST", "Tokens/Token", 1, false, -1, "Exception: ",
     [](TQDEToken& s, int& code, std::string& error) { return s.GetToken("anna", "s3cret pass&word", code, error); }},
    // The user record was fetched (200) before the update's own request.
    {"UpdateUser", "POST", "Users/User", 1, false, 200, "Exception: ",
     [](TQDEToken& s, int& code, std::string& error) { return s.UpdateUser(code, error); }},
    {"FileUpload", "POST", "Files/PostOrPutFile", 1, false, -1, "REST Exception: ",
     [](TQDEToken& s, int& code, std::string& error) {
         AuditGraph upload = MakeAuditFile(1, 1);
         std::string fileID;
         return TQDEFiles(s).PostOrPutFile(*upload.file, fileID, code, error);
     }},
    {"GetUser", "GET", "Users/User", 2, true, 200, "",
     [](TQDEToken& s, int& code, std::string& error) { return s.GetUser(code, error); }},
    {"PutEmail", "PUT", "Email", 2, true, 200, "",
     [](TQDEToken& s, int& code, std::string& error) {
         return TQDEEmails(s).PutEmail("a@b.invalid", "S", "B", "", "", "", code, error);
     }},
    {"SignOut", "DELETE", "Tokens/Token", 2, true, -1, "",
     [](TQDEToken& s, int&, std::string&) { return s.DeleteToken(); }},
};

class RequestResendTest : public ClientTest, public ::testing::WithParamInterface<ResendRow> {};

TEST_P(RequestResendTest, OnlyIdempotentRequestsGoAgainAfterTheConnectionDied) {
    const ResendRow& row = GetParam();
    // The sign-in leaves its connection open; the call below goes out on it.
    SignIn();
    SetFileMarksForTesting({.markedAsDone = true});
    service.SetReply("POST", "Files/PostOrPutFile", Reply(R"({"ID":"SRV-1"})"));
    service.SetReply("PUT", "Email", Reply("{}"));
    // The first request of the call finds its connection closed before the status line; a
    // request sent again is answered.
    service.AddFault(row.method, row.resource, FakeFault::Of(FakeFault::Kind::CloseBeforeStatusLine), 1);

    int code = -1;
    std::string error;
    const bool result = row.run(*session, code, error);

    size_t arrivals = 0;
    for (const FakeJournalEntry& entry : service.Journal())
        if (entry.method == row.method && entry.resource == row.resource) ++arrivals;
    EXPECT_EQ(arrivals, row.arrivals);
    EXPECT_EQ(result, row.result) << error;
    EXPECT_EQ(code, row.code);
    if (!row.result) {
        EXPECT_EQ(error.rfind(row.errorPrefix, 0), 0u) << error;
        EXPECT_GT(error.size(), std::string(row.errorPrefix).size()) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RequestResendTest, ::testing::ValuesIn(kResendRows), RowName());

// After a POST failed so, the session goes on: the next call opens a fresh connection.
using PostNotSentAgainTest = ClientTest;

TEST_F(PostNotSentAgainTest, TheSessionGoesOnAfterwards) {
    SignIn();
    service.AddFault("POST", "Tokens/Token", FakeFault::Of(FakeFault::Kind::CloseBeforeStatusLine), 1);
    int code = -1;
    std::string error;
    EXPECT_FALSE(session->GetToken("anna", "s3cret pass&word", code, error));
    EXPECT_TRUE(session->GetToken("anna", "s3cret pass&word", code, error)) << error;
    EXPECT_TRUE(session->GetUser(code, error)) << error;
    EXPECT_EQ(service.RequestCount(), 3u);
}

}  // namespace
}  // namespace dral::testing
