// The resource clients' requests as the fake's journal shows them (resource, query in order after
// "accessToken", bodies of PUT calls), their replies read into the wire models, and the edge
// cases: programs appended in call order, photos through Base64 with line breaks, the activity
// record's clock in UTC, and an unreachable service that still leaves the activity call true.
#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/clock.h"
#include "sync/definitions_clients.h"
#include "sync/emails_client.h"
#include "sync/file_activities_client.h"
#include "sync/files_client.h"
#include "sync/photos_client.h"
#include "sync/programs_client.h"
#include "sync/area_items_client.h"
#include "tests/fixtures/scoped_time_zone.h"
#include "tests/sync/client_fixture.h"

namespace dral::testing {
namespace {

// Fixture for the resource clients: the constructor signs in, so every test starts with a valid
// session token and an empty journal.
class ResourceClientTest : public ClientTest {
protected:
    // The three PUT resources get an empty-object reply up front, so the PutPhoto, PutActivity and
    // PutEmail tests need no reply setup of their own.
    ResourceClientTest() {
        SignIn();
        for (const char* resource : {"Photos/Photo", "FileActivities/Activity", "Email"})
            service.SetReply("PUT", resource, Reply("{}"));
    }

    // The one request the journal holds, after checking it is the only one.
    FakeJournalEntry OnlyRequest() {
        // The journal is cleared right after it is read, so the next OnlyRequest call sees only
        // requests made after this one.
        const std::vector<FakeJournalEntry> journal = service.Journal();
        EXPECT_EQ(journal.size(), 1u);
        service.ClearJournal();
        // On an empty journal the size check has already failed; a default entry is returned so
        // front() is never called on an empty vector.
        return journal.empty() ? FakeJournalEntry{} : journal.front();
    }
    // Builds the expected query with "accessToken" first and the call's own parameters after it,
    // in their given order.
    FakeQuery TokenAnd(FakeQuery rest) {
        // For example, {{"id","P-2"}} becomes {{"accessToken",<token>},{"id","P-2"}}.
        rest.insert(rest.begin(), {"accessToken", session->Token()});
        return rest;
    }

    // Output arguments that the tests share and pass to every client call.
    int code = 0;
    std::string error;
};

// Each definition client reads a JSON array into its data vector, one model per element.
TEST_F(ResourceClientTest, DefinitionsAreReadIntoTheirModels) {
    // The second element is an empty object, so its ClassIdentifier is read as an empty string.
    service.SetReply("GET", "ValueListTypes",
                     Reply(R"([{"ClassIdentifier":"ZAV_Lamp","ColumnName":"S100_1","DataType":"string"},{}])"));
    TQDEValueListTypes types(*session);
    ASSERT_TRUE(types.GetValueListTypes(code, error)) << error;
    ASSERT_EQ(types.data.size(), 2u);
    EXPECT_EQ(types.data[0].ColumnName, "S100_1");
    EXPECT_EQ(types.data[1].ClassIdentifier, "");
    FakeJournalEntry request = OnlyRequest();
    EXPECT_EQ(request.resource, "ValueListTypes");
    // ValueListTypes takes no parameters, so the query holds only the token.
    EXPECT_EQ(request.query, TokenAnd({}));

    // Nested arrays are read too: group, then class mapping, then property.
    service.SetReply("GET", "AreaItemTypes/MappingGroups",
                     Reply(R"([{"MappingModule":"Lighting","ClassMappings":[{"ClassIdentifier":"ZAV_Lamp",)"
                           R"("IsControl":true,"Properties":[{"Name":"Watts","ColumnName":"F1"}]}]}])"));
    TQDEAreaItemTypes itemTypes(*session);
    ASSERT_TRUE(itemTypes.GetAreaItemTypes(code, error)) << error;
    ASSERT_EQ(itemTypes.data.size(), 1u);
    ASSERT_EQ(itemTypes.data[0].ClassMappings.size(), 1u);
    EXPECT_TRUE(itemTypes.data[0].ClassMappings[0].IsControl);
    // at(0) throws if Properties is empty, so a short read fails the test instead of reading past
    // the end.
    EXPECT_EQ(itemTypes.data[0].ClassMappings[0].Properties.at(0).ColumnName, "F1");
    EXPECT_EQ(OnlyRequest().resource, "AreaItemTypes/MappingGroups");

    service.SetReply("GET", "ValueListItems", Reply(R"([{"id":"V-1","StringValue":"LED","IntegerValue":4}])"));
    TQDEValueListItems items(*session);
    ASSERT_TRUE(items.GetAllValueListItems("ZAV_Lamp Type", code, error)) << error;
    ASSERT_EQ(items.data.size(), 1u);
    EXPECT_EQ(items.data[0].StringValue, "LED");
    request = OnlyRequest();
    EXPECT_EQ(request.resource, "ValueListItems");
    // The class identifier, space included, reaches the service unchanged as the classIdentifier
    // parameter.
    EXPECT_EQ(request.query, TokenAnd({{"classIdentifier", "ZAV_Lamp Type"}}));
}

// A single element that is not an object turns the whole reply into the wrong kind.
TEST_F(ResourceClientTest, AnArrayWithAnElementThatIsNoObjectIsTheWrongKind) {
    service.SetReply("GET", "ValueListTypes", Reply(R"([{"ClassIdentifier":"ZAV_Lamp"},5])"));
    TQDEValueListTypes types(*session);
    // A stale element and a stale error text are planted so the test can show that the call clears
    // both.
    types.data.emplace_back();
    error = "stale";
    EXPECT_FALSE(types.GetValueListTypes(code, error));
    // The reply still counted, so code holds its status of 200 while the call returns false with
    // an empty error.
    EXPECT_EQ(code, 200);
    EXPECT_EQ(error, "");
    // The element read before the 5 is dropped along with the stale one.
    EXPECT_TRUE(types.data.empty());
}

TEST_F(ResourceClientTest, CatalogueQueries) {
    TQDEAreaItems client(*session);
    // Starts as "stale" so the second call can show the hash is cleared before the reply is read.
    std::string hash = "stale";
    service.SetReply("GET", "AreaItems/ListHash", Reply(R"({"hash":"9F2C"})"));
    ASSERT_TRUE(client.GetAreaItemListHash("ZAV_Lamp", hash, code, error)) << error;
    EXPECT_EQ(hash, "9F2C");
    EXPECT_EQ(OnlyRequest().query, TokenAnd({{"classIdentifier", "ZAV_Lamp"}}));
    service.SetReply("GET", "AreaItems/ListHash", Reply(R"({"other":1})"));
    // A reply without "hash" still returns true; it only leaves the hash empty.
    ASSERT_TRUE(client.GetAreaItemListHash("ZAV_Lamp", hash, code, error));
    EXPECT_EQ(hash, "") << "cleared first; the reply had no hash";
    // The second request's query is not checked, so its entry is dropped here.
    service.ClearJournal();

    // The second entry has no "name", and it is still read as one of two entries.
    service.SetReply("GET", "AreaItems/AllAreaItemCounts",
                     Reply(R"([{"typeName":"ZAV_Lamp","name":"Lamps","count":12},{"typeName":"ZAV_Motor","count":3}])"));
    ASSERT_TRUE(client.GetAreaItemsCounts(code, error)) << error;
    ASSERT_EQ(client.areaItemsAndCounts.size(), 2u);
    EXPECT_EQ(client.areaItemsAndCounts[0].count, 12);
    EXPECT_EQ(client.areaItemsAndCounts[1].typeName, "ZAV_Motor");
    EXPECT_EQ(OnlyRequest().resource, "AreaItems/AllAreaItemCounts");
}

// GetProgram, GetProgramCompressed and GetAssignedPrograms append to their lists, while
// GetAllPrograms replaces them.
TEST_F(ResourceClientTest, ProgramsAreAppendedInCallOrder) {
    TQDEPrograms client(*session);
    service.SetReply("GET", "Programs/AssignedPrograms", Reply(R"([{"id":"P-1","title":"One"},{"id":"P-2"}])"));
    ASSERT_TRUE(client.GetAssignedPrograms(code, error)) << error;
    ASSERT_EQ(client.programDescriptors.size(), 2u);
    EXPECT_EQ(client.programDescriptors[0].title, "One");
    EXPECT_EQ(OnlyRequest().resource, "Programs/AssignedPrograms");

    // The handler echoes the id parameter into the title, which shows which request produced which
    // program.
    service.SetHandler("GET", "Programs/Program", [](const FakeRequest& request, FakeResponse& response) {
        response.body = R"({"title":"Program )" + request.Param("id") + R"("})";
    });
    // Three calls give three programs, in call order.
    for (const char* id : {"P-1", "P-2", "P-3"}) ASSERT_TRUE(client.GetProgram(id, code, error)) << error;
    ASSERT_EQ(client.programs.size(), 3u);
    EXPECT_EQ(client.programs[0].title, "Program P-1");
    EXPECT_EQ(client.programs[2].title, "Program P-3");
    const std::vector<FakeJournalEntry> journal = service.Journal();
    ASSERT_EQ(journal.size(), 3u);
    // The middle call's query carries id P-2 after the token.
    EXPECT_EQ(journal[1].query, TokenAnd({{"id", "P-2"}}));
    service.ClearJournal();

    service.SetReply("GET", "Programs/ProgramCompressed", Reply(R"({"title":"Packed"})"));
    ASSERT_TRUE(client.GetProgramCompressed("P-4", code, error)) << error;
    // The compressed variant appends to the same programs list, which now holds four entries.
    EXPECT_EQ(client.programs.back().title, "Packed");
    EXPECT_EQ(OnlyRequest().resource, "Programs/ProgramCompressed");

    // All programs empties both lists first.
    service.SetReply("GET", "Programs", Reply(R"([{"id":"P-9"}])"));
    // GetAllPrograms empties programs and replaces descriptors: one descriptor is left and no
    // programs.
    ASSERT_TRUE(client.GetAllPrograms(code, error)) << error;
    EXPECT_EQ(client.programDescriptors.size(), 1u);
    EXPECT_TRUE(client.programs.empty());
    EXPECT_EQ(OnlyRequest().resource, "Programs");
}

// GetAssignedFiles sends onlyOpenFiles as the text "true" or "false" and empties files before it
// reads the descriptors.
TEST_F(ResourceClientTest, AssignedFilesSendTheFlagAndEmptyBothLists) {
    TQDEFiles client(*session);
    // Seeded so that the call can be seen to empty it.
    client.files = {"earlier"};
    service.SetReply("GET", "Files/AssignedFiles",
                     Reply(R"([{"id":"F-1","fileInfo":{"fileId":"F-1","siteAssessmentDate":"2024-01-02"}}])"));
    // Both flag values get the same reply, and each must leave exactly one descriptor.
    for (const bool onlyOpen : {true, false}) {
        ASSERT_TRUE(client.GetAssignedFiles(onlyOpen, code, error)) << error;
        ASSERT_EQ(client.fileDescriptors.size(), 1u);
        // fileInfo is a pointer, so it is checked for null before it is dereferenced.
        ASSERT_NE(client.fileDescriptors[0].fileInfo, nullptr);
        EXPECT_EQ(client.fileDescriptors[0].fileInfo->SiteAssessmentDate, "2024-01-02");
        EXPECT_TRUE(client.files.empty());
        EXPECT_EQ(OnlyRequest().query, TokenAnd({{"onlyOpenFiles", onlyOpen ? "true" : "false"}}));
    }
}

TEST_F(ResourceClientTest, PhotosTravelAsBase64WithLineBreaks) {
    TQDEPhotos client(*session);
    std::string bytes;
    // Casting 0 to 299 to char wraps around, so all 256 byte values appear, with 0 to 43 appearing
    // twice.
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i);
    ASSERT_TRUE(client.PutPhoto("portal://a b.jpg", bytes, code, error)) << error;
    FakeJournalEntry request = OnlyRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.resource, "Photos/Photo");
    EXPECT_EQ(request.query, TokenAnd({}));
    EXPECT_EQ(request.contentType, "application/json");
    const nlohmann::json body = nlohmann::json::parse(request.body);
    EXPECT_EQ(body["name"], "portal://a b.jpg");
    const std::string encoded = body["data"];
    // 300 bytes make 400 Base64 characters, and the client's text matches EncodeBase64 exactly,
    // line breaks included.
    EXPECT_EQ(encoded, EncodeBase64(bytes));
    // The first line holds 76 characters and then CRLF.
    EXPECT_EQ(encoded.substr(76, 2), "\r\n");
    // After the send the request's body is empty, so the photo bytes do not stay on the session's
    // request.
    EXPECT_EQ(session->restRequest->Body(), "");

    // The service's text may carry line breaks; the bytes come back whole.
    std::string data = "stale";
    // The reply carries the encoded text with its CRLFs, and GetPhoto must skip them when it
    // decodes.
    service.SetReply("GET", "Photos/Photo", Reply(nlohmann::json{{"name", "x"}, {"data", encoded}}.dump()));
    ASSERT_TRUE(client.GetPhoto("portal://a b.jpg", data, code, error)) << error;
    // The decoded bytes replace "stale" entirely.
    EXPECT_EQ(data, bytes);
    // photoURI is sent exactly as given, space and scheme included.
    EXPECT_EQ(OnlyRequest().query, TokenAnd({{"photoURI", "portal://a b.jpg"}}));
}

// A fixed local time of 2023-03-03 15:05:09.250, used in place of the real clock.
TDateTime PinnedNow() { return EncodeDate(2023, 3, 3) + EncodeTime(15, 5, 9, 250); }

TEST_F(ResourceClientTest, ActivityRecordCarriesTheUserAndTheTimeInUtc) {
    // In early March this zone is one hour ahead of UTC, so 15:05 local becomes 14:05Z in the
    // body.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    SetNowSource(&PinnedNow);
    TQDEFileActivities client(*session);
    // The result is stored, and the clock is reset before the first ASSERT, because a failing
    // ASSERT returns and would leave the pinned clock in place.
    const bool result = client.PutActivity("F-7", "Audit", 1, code, error);
    SetNowSource(nullptr);
    ASSERT_TRUE(result) << error;
    const FakeJournalEntry request = OnlyRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.resource, "FileActivities/Activity");
    EXPECT_EQ(request.query, TokenAnd({}));
    // The body shows an empty ID, userID taken from the signed-in account, the UTC time with
    // milliseconds, and activity and fileType from the arguments.
    EXPECT_EQ(request.body, R"({"ID":"","userID":"U-17","fileID":"F-7","ActivityDateTime":"2023-03-03T14:05:09.250Z",)"
                            R"("activity":1,"fileType":"Audit"})");
}

// With the service stopped, PutActivity still returns true; only the error text shows that the
// transfer failed.
TEST_F(ResourceClientTest, ActivityAgainstAnUnreachableServiceIsStillTrue) {
    TQDEFileActivities client(*session);
    // 42 is a marker value: no reply arrives, so the call must leave code alone.
    code = 42;
    service.Stop();
    EXPECT_TRUE(client.PutActivity("F-7", "Audit", 0, code, error));
    EXPECT_EQ(error.rfind("Exception: ", 0), 0u) << error;
    EXPECT_EQ(code, 42);
}

TEST_F(ResourceClientTest, EmailCarriesTheSixTexts) {
    TQDEEmails client(*session);
    ASSERT_TRUE(client.PutEmail("a@b.invalid", "Report", "See attached", "QUJD", "application/pdf", "r.pdf", code,
                                error))
        << error;
    const FakeJournalEntry request = OnlyRequest();
    EXPECT_EQ(request.method, "PUT");
    // The full path is checked here, showing that resources sit under /qde/v1/.
    EXPECT_EQ(request.path, "/qde/v1/Email");
    EXPECT_EQ(request.query, TokenAnd({}));
    // The body has the six arguments in order; the slash in the MIME type is escaped as "\/" in
    // the JSON text.
    EXPECT_EQ(request.body, R"({"sendTo":"a@b.invalid","subject":"Report","body":"See attached","attachment":"QUJD",)"
                            R"("attachmentType":"application\/pdf","attachmentFilename":"r.pdf"})");
}

}  // namespace
}  // namespace dral::testing
