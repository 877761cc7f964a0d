// The audit-file and photo-archive resources against the fake service: the requests in the
// journal, the whole reply text of a downloaded file, the upload body as the object-graph writer
// makes it (and in the diagnostic log), the marks that decide whether anything is sent, the
// identifier the reply gives, and the form upload of a photo archive.
#include "sync/files_client.h"

#include <gtest/gtest.h>

#include "serialization/object_graph_writer.h"
#include "sync/photos_client.h"
#include "tests/fixtures/audit_graph.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/zip_archive.h"
#include "tests/sync/client_fixture.h"

namespace dral::testing {
namespace {

// The client's list already holds an entry, so the test shows the reply is appended rather than
// replacing the list. The reply is kept byte for byte, whitespace and non-ASCII bytes included.
TEST_F(ClientTest, GetFileAppendsTheWholeReplyText) {
    SignIn();
    TQDEFiles client(*session);
    client.files = {"earlier"};
    const std::string reply = "{ \"$typename\" : \"ZAV_File\",\n  \"Name\" : \"Sch\xc3\xb6ne Halle\" }\n";
    service.SetReply("GET", "Files/File", Reply(reply));
    int code = 0;
    std::string error;
    ASSERT_TRUE(client.GetFile("F-7", code, error)) << error;
    EXPECT_EQ(client.files, (std::vector<std::string>{"earlier", reply}));
    EXPECT_EQ(service.Journal().at(0).query, (FakeQuery{{"accessToken", session->Token()},
                                                        {"id", "F-7"},
                                                        {"enableMultiInstallerMode", "true"}}));
}

class UploadTest : public ClientTest {
protected:
    // A built audit graph whose file is what the upload tests send.
    UploadTest() { graph_ = MakeAuditFile(2, 2); }
    TIBF_File& file() { return *graph_.file; }
    // The file's identity text with its first and last characters (the braces) removed. This is
    // the form used for the id parameter and the fallback identifier.
    std::string Guid() const {
        const std::string text = GUIDToString(graph_.file->GetID());
        return text.substr(1, text.size() - 2);
    }
    AuditGraph graph_;
};

// With no mark set, both calls report success without any request. PostOrPutFile resets the error
// and sets the identifier to the file's own identity; PutFailedFile leaves the code at -1.
TEST_F(UploadTest, AFileNeitherDoneNorChangedIsNotSent) {
    SignIn();
    TQDEFiles client(*session);
    int code = -1;
    std::string fileID = "stale", error = "stale";
    EXPECT_TRUE(client.PostOrPutFile(file(), fileID, code, error));
    EXPECT_EQ(fileID, Guid());
    EXPECT_EQ(error, "");
    EXPECT_TRUE(client.PutFailedFile(file(), fileID, code, error));
    EXPECT_EQ(code, -1);
    EXPECT_EQ(service.RequestCount(), 0u);
}

struct MarksRow {
    const char* name;
    TFileMarks marks;
    const char* resource;
    const char* markAsDone;
    const char* isFileChanged;
};

// Done alone goes to PostOrPutFile with markAsDone=true, changed alone with isFileChanged=true.
// Both marks are tried through PutFailedFile. Every case must send exactly the writer's text, once
// in the log, and leave the shared request's body empty.
TEST_F(UploadTest, AMarkedFileIsSentAsTheWriterWritesIt) {
    SignIn();
    const MarksRow rows[] = {
        {"Done", {.markedAsDone = true}, "Files/PostOrPutFile", "true", "false"},
        {"Changed", {.markedAsChanged = true}, "Files/PostOrPutFile", "false", "true"},
        {"Both", {true, true}, "Files/PutFailedFile", "true", "true"},
    };
    // Written once before the loop, because the marks change only the query and not the body.
    const std::string body = TStrelbyJsonSerializer().ToJson(&file());
    for (const MarksRow& row : rows) {
        SCOPED_TRACE(row.name);
        SetFileMarksForTesting(row.marks);
        service.ClearJournal();
        service.SetReply("POST", row.resource, Reply(R"({"ID":"SRV-42","other":1})"));
        TQDEFiles client(*session);
        LogCapture log;
        int code = 0;
        std::string fileID, error;
        const bool result = std::string(row.resource) == "Files/PostOrPutFile"
                                ? client.PostOrPutFile(file(), fileID, code, error)
                                : client.PutFailedFile(file(), fileID, code, error);
        EXPECT_TRUE(result) << error;
        EXPECT_EQ(code, 200);
        EXPECT_EQ(fileID, "SRV-42");
        const std::vector<FakeJournalEntry> journal = service.Journal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].method, "POST");
        EXPECT_EQ(journal[0].resource, row.resource);
        EXPECT_EQ(journal[0].query, (FakeQuery{{"accessToken", session->Token()},
                                               {"id", Guid()},
                                               {"markAsDone", row.markAsDone},
                                               {"isFileChanged", row.isFileChanged}}));
        EXPECT_EQ(journal[0].contentType, "application/json");
        EXPECT_EQ(journal[0].body, body);
        EXPECT_EQ(log.Take(), std::vector<std::string>{body});
        EXPECT_EQ(session->restRequest->Body(), "") << "the body leaves the shared request";
    }
}

TEST_F(UploadTest, TheReplyDecidesTheIdentifier) {
    SignIn();
    SetFileMarksForTesting({.markedAsChanged = true});
    TQDEFiles client(*session);
    // A reply that is JSON but has no string member named "ID" leaves the identifier empty. A
    // reply that is not JSON, or is empty, gives the file's own identity.
    const std::pair<const char*, std::string> rows[] = {
        {R"({"id":"lower case is another member"})", ""},
        {R"({"ID":17})", ""},
        {R"(["ID"])", ""},
        {R"("SRV-1")", ""},
        {"not JSON", Guid()},
        {"", Guid()},
        {R"({"ID":"SRV-2"})", "SRV-2"},
    };
    for (const auto& [reply, expected] : rows) {
        SCOPED_TRACE(reply);
        service.SetReply("POST", "Files/PostOrPutFile", Reply(reply));
        int code = 0;
        std::string fileID = "stale", error;
        // The same client is reused across rows, and "stale" is replaced in every row, so no
        // earlier result leaks into the next one.
        EXPECT_TRUE(client.PostOrPutFile(file(), fileID, code, error));
        EXPECT_EQ(fileID, expected);
    }
}

// --- photo archive -----------------------------------------------------------------------------

TEST_F(ClientTest, PhotoArchiveGoesAsAFormPartAndTheSettingsComeBack) {
    SignIn();
    // The archive is written at the data path, since PutPhotoZip takes a file path and not bytes.
    const std::string archive = BuildZip({{"a.jpg", std::string(5000, 'j')}});
    const std::string path = CaseHelpers::GetDralDataPath() + "/photos.zip";
    ReplaceFileContents(path, archive);
    service.SetReply("PUT", "Photos/PhotoZip", Reply("accepted", "text/plain"));
    TQDEPhotos client(*session);
    int code = 0;
    std::string error = "stale";
    ASSERT_TRUE(client.PutPhotoZip(path, code, error)) << error;
    EXPECT_EQ(error, "");
    const std::vector<FakeJournalEntry> journal = service.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].method, "PUT");
    EXPECT_EQ(journal[0].resource, "Photos/PhotoZip");
    EXPECT_EQ(journal[0].query, (FakeQuery{{"accessToken", session->Token()}}));
    // The archive goes as one form part named "file". The client's content type must be back to
    // JSON after the call.
    EXPECT_EQ(journal[0].contentType.rfind("multipart/form-data; boundary=", 0), 0u) << journal[0].contentType;
    EXPECT_EQ(journal[0].accept, "*/*");
    ASSERT_EQ(journal[0].formParts.size(), 1u);
    EXPECT_EQ(journal[0].formParts[0].name, "file");
    EXPECT_EQ(journal[0].formParts[0].contentType, "application/zip");
    EXPECT_EQ(journal[0].formParts[0].content, archive);
    EXPECT_EQ(session->restClient->ContentType, "application/json");

    // A missing file fails in the transfer and still gives the settings back.
    EXPECT_FALSE(client.PutPhotoZip(path + ".missing", code, error));
    EXPECT_EQ(error.rfind("Exception: ", 0), 0u) << error;
    EXPECT_EQ(session->restClient->ContentType, "application/json");
    EXPECT_FALSE(session->restRequest->GetFilePart().has_value());
    EXPECT_EQ(session->restRequest->Accept, "");

    // The next call is an ordinary JSON request again.
    TQDEFiles files(*session);
    service.SetReply("GET", "Files/File", Reply("{}"));
    service.ClearJournal();
    EXPECT_TRUE(files.GetFile("F-1", code, error));
    EXPECT_EQ(service.Journal().at(0).accept, "application/json, */*");
    EXPECT_TRUE(service.Journal().at(0).formParts.empty());
}

}  // namespace
}  // namespace dral::testing
