// Every resource call against every fault the service or the connection can show: the call's
// documented result and error text, the contents of its lists afterwards (emptied first, or
// kept where the call appends), nothing raised but where an archive is refused, and no wait past
// the time-out. Rows are calls x faults; each call names its profile, the column of expectations
// its kind of call has.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/text_file.h"
#include "sync/area_items_client.h"
#include "sync/definitions_clients.h"
#include "sync/emails_client.h"
#include "sync/file_activities_client.h"
#include "sync/files_client.h"
#include "sync/photos_client.h"
#include "sync/programs_client.h"
#include "tests/fixtures/audit_graph.h"
#include "tests/fixtures/table_rows.h"
#include "tests/fixtures/zip_archive.h"
#include "tests/sync/client_fixture.h"

namespace dral::testing {
namespace {

using namespace std::chrono_literals;
using Kind = FakeFault::Kind;

// --- faults --------------------------------------------------------------------------------------

enum class Fault { WrongKind, Malformed, S400, S401, S404, S409, S500, TimeOut, ClosedEarly, ClosedMidBody, Truncated };
// The faults in the order of every Profile's eleven cells and of kFaultNames, so a fault's index
// here picks its expectation in each profile and its suffix in each row name; reordering one array
// without the others pairs faults with the wrong expectations.
constexpr Fault kFaults[] = {Fault::WrongKind, Fault::Malformed,   Fault::S400,          Fault::S401,
                             Fault::S404,      Fault::S409,        Fault::S500,          Fault::TimeOut,
                             Fault::ClosedEarly, Fault::ClosedMidBody, Fault::Truncated};
// Suffixes for row names, matched by index to kFaults: the call "GetFile" with the fault at index
// 4 becomes the row "GetFile404".
const char* const kFaultNames[] = {"WrongKind", "Malformed", "400",          "401",          "404",      "409",
                                   "500",       "TimeOut",   "ClosedEarly", "ClosedMidBody", "Truncated"};
// The body of every status fault; a JSON object without "ID".
constexpr char kStatusBody[] = "{\"reply\":\"body of the status\"}";

// Turns a row's fault into what the fake service does on the call's endpoint. Every status fault
// carries kStatusBody, which is why Exception500AndBody expects exactly k500 followed by that
// body, and why the upload profiles expect an empty identifier for 400, 401, 404 and 409: the body
// has no "ID".
FakeFault MakeFault(Fault fault) {
    switch (fault) {
        case Fault::WrongKind: return FakeFault::Of(Kind::WrongJsonKind);
        case Fault::Malformed: return FakeFault::Of(Kind::MalformedJson);
        case Fault::S400: return FakeFault::WithStatus(400, kStatusBody);
        case Fault::S401: return FakeFault::WithStatus(401, kStatusBody);
        case Fault::S404: return FakeFault::WithStatus(404, kStatusBody);
        case Fault::S409: return FakeFault::WithStatus(409, kStatusBody);
        case Fault::S500: return FakeFault::WithStatus(500, kStatusBody);
        // The reply is held back far past both read time-outs set in the test, so the call can
        // only end by timing out; the 20s bound checked last shows the client did not wait for the
        // whole delay.
        case Fault::TimeOut: return FakeFault::Delayed(60s);
        case Fault::ClosedEarly: return FakeFault::Of(Kind::CloseBeforeStatusLine);
        case Fault::ClosedMidBody: return FakeFault::Of(Kind::CloseMidBody);
        case Fault::Truncated: return FakeFault::Of(Kind::TruncatedBody);
    }
    // Reached only for a value outside the listed enumerators; it gives a default-built fault.
    return {};
}

// --- expectations --------------------------------------------------------------------------------

enum class Result { False, True, Raises };
// Each member is checked by the switch in the test. Transport and RestTransport are not compared
// in full, because the transfer's message varies: only the prefix, a non-empty message and the
// absence of any '{' are required.
enum class Text {
    Empty,
    Invalid,             // "Username or Password is invalid!"
    Exception500,        // "Exception: HTTP/1.1 500 Internal Server Error"
    Exception500AndBody, // the same followed by the reply's body
    RestException500,    // "REST Exception: HTTP/1.1 500 Internal Server Error"
    Transport,           // "Exception: " and the transfer's message, no content
    RestTransport,       // "REST Exception: " and the transfer's message
    UploadFailed,        // "File upload failed: Bad Request"
    Locked,              // "File is locked"
    NotOnCore,           // "File not on core!"
};
// One cell of a profile: the result expected, the error text expected, and the rendered lists
// expected, or null to take the call's own afterFailure string.
struct Expect {
    Result result;
    Text text;
    // What the call's lists hold afterwards; null for the call's `afterFailure`.
    const char* contents = nullptr;
};
using Profile = std::array<Expect, std::size(kFaults)>;

// A GET whose 200 reply is JSON, reporting message and content on a transport error.
constexpr Profile kJsonGetWithContent = {{{Result::False, Text::Empty},
                                          {Result::False, Text::Empty},
                                          {Result::False, Text::Empty},
                                          {Result::False, Text::Invalid},
                                          {Result::False, Text::Empty},
                                          {Result::False, Text::Empty},
                                          {Result::False, Text::Exception500AndBody},
                                          {Result::False, Text::Transport},
                                          {Result::False, Text::Transport},
                                          {Result::False, Text::Transport},
                                          {Result::False, Text::Transport}}};
// The same reporting the message alone.
constexpr Profile kJsonGetMessageOnly = {{{Result::False, Text::Empty},
                                          {Result::False, Text::Empty},
                                          {Result::False, Text::Empty},
                                          {Result::False, Text::Invalid},
                                          {Result::False, Text::Empty},
                                          {Result::False, Text::Empty},
                                          {Result::False, Text::Exception500},
                                          {Result::False, Text::Transport},
                                          {Result::False, Text::Transport},
                                          {Result::False, Text::Transport},
                                          {Result::False, Text::Transport}}};
// The catalogue download: a 200 reply that is no archive is refused by raising.
constexpr Profile kCatalogueDownload = {{{Result::Raises, Text::Empty},
                                         {Result::Raises, Text::Empty},
                                         {Result::False, Text::Empty},
                                         {Result::False, Text::Invalid},
                                         {Result::False, Text::Empty},
                                         {Result::False, Text::Empty},
                                         {Result::False, Text::Exception500AndBody},
                                         {Result::False, Text::Transport},
                                         {Result::False, Text::Transport},
                                         {Result::False, Text::Transport},
                                         {Result::False, Text::Transport}}};
// File uploads (marks set): any JSON reply sets the identifier ("ID" or empty).
constexpr char kGuid[] = "fileID=00000000-0000-0000-0000-000000000001";
// Cells follow kFaults order. "fileID=" with nothing after means the call set the identifier to
// empty, and kGuid means it set that value. Neither is the "stale" start value in Clients, so
// every row proves the call wrote fileID, whether or not it succeeded.
constexpr Profile kPostOrPutFile = {{{Result::True, Text::Empty, "fileID="},
                                     {Result::True, Text::Empty, kGuid},
                                     {Result::False, Text::UploadFailed, "fileID="},
                                     {Result::False, Text::Empty, "fileID="},
                                     {Result::False, Text::Empty, "fileID="},
                                     {Result::True, Text::Locked, "fileID="},
                                     {Result::False, Text::RestException500, kGuid},
                                     {Result::False, Text::RestTransport, kGuid},
                                     {Result::False, Text::RestTransport, kGuid},
                                     {Result::False, Text::RestTransport, kGuid},
                                     {Result::False, Text::RestTransport, kGuid}}};
// Differs from kPostOrPutFile only from the 500 row on: the texts lack the "REST " prefix, and the
// 500 text carries the reply's body.
constexpr Profile kPutFailedFile = {{{Result::True, Text::Empty, "fileID="},
                                     {Result::True, Text::Empty, kGuid},
                                     {Result::False, Text::UploadFailed, "fileID="},
                                     {Result::False, Text::Empty, "fileID="},
                                     {Result::False, Text::Empty, "fileID="},
                                     {Result::True, Text::Locked, "fileID="},
                                     {Result::False, Text::Exception500AndBody, kGuid},
                                     {Result::False, Text::Transport, kGuid},
                                     {Result::False, Text::Transport, kGuid},
                                     {Result::False, Text::Transport, kGuid},
                                     {Result::False, Text::Transport, kGuid}}};
// Photo uploads: 409 is success without text; the reply's body is not read.
constexpr Profile kPhotoUpload = {{{Result::True, Text::Empty},
                                   {Result::True, Text::Empty},
                                   {Result::False, Text::Empty},
                                   {Result::False, Text::Invalid},
                                   {Result::False, Text::Empty},
                                   {Result::True, Text::Empty},
                                   {Result::False, Text::Exception500AndBody},
                                   {Result::False, Text::Transport},
                                   {Result::False, Text::Transport},
                                   {Result::False, Text::Transport},
                                   {Result::False, Text::Transport}}};

// The activity record: a transport error still gives true, with its text.
constexpr Profile kActivity = {{{Result::True, Text::Empty},
                                {Result::True, Text::Empty},
                                {Result::False, Text::Empty},
                                {Result::False, Text::Invalid},
                                {Result::False, Text::NotOnCore},
                                {Result::False, Text::Empty},
                                {Result::True, Text::Exception500AndBody},
                                {Result::True, Text::Transport},
                                {Result::True, Text::Transport},
                                {Result::True, Text::Transport},
                                {Result::True, Text::Transport}}};
// A PUT whose reply's body is not read.
constexpr Profile kPlainPut = {{{Result::True, Text::Empty},
                                {Result::True, Text::Empty},
                                {Result::False, Text::Empty},
                                {Result::False, Text::Invalid},
                                {Result::False, Text::Empty},
                                {Result::False, Text::Empty},
                                {Result::False, Text::Exception500AndBody},
                                {Result::False, Text::Transport},
                                {Result::False, Text::Transport},
                                {Result::False, Text::Transport},
                                {Result::False, Text::Transport}}};

// --- calls ---------------------------------------------------------------------------------------

// The clients of one row, with stale contents so that emptying shows.
struct Clients {
    // Every client is built on the same signed-in session. Stale entries are seeded so that
    // emptying shows: GetAllPrograms must report "descriptors=0 programs=0" after a failure, while
    // GetProgram keeps "descriptors=1 programs=1".
    explicit Clients(TQDEToken& session)
        : valueListTypes(session),
          areaItemTypes(session),
          valueListItems(session),
          areaItems(session),
          programs(session),
          files(session),
          photos(session),
          activities(session),
          emails(session) {
        valueListTypes.data.emplace_back();
        areaItemTypes.data.emplace_back();
        valueListItems.data.emplace_back();
        // A JSON array rather than an empty value, so the search call's afterFailure "data=null"
        // proves the call reset data to null.
        areaItems.data = nlohmann::json::array({"stale"});
        areaItems.areaItemsAndCounts.emplace_back();
        programs.programDescriptors.emplace_back();
        programs.programs.emplace_back();
        files.fileDescriptors.emplace_back();
        // One stale name, rendered as "|stale" by FileLists: GetFile keeps it after a failure,
        // while GetAssignedFiles must empty the list.
        files.files = {"stale"};
    }
    TQDEValueListTypes valueListTypes;
    TQDEAreaItemTypes areaItemTypes;
    TQDEValueListItems valueListItems;
    TQDEAreaItems areaItems;
    TQDEPrograms programs;
    TQDEFiles files;
    TQDEPhotos photos;
    TQDEFileActivities activities;
    TQDEEmails emails;
    // The audit file whose file member the two upload calls send.
    AuditGraph upload = MakeAuditFile(1, 1);
    std::string fileID = "stale";
    std::string text = "stale";
    // Starts at -1, so the search call's "count=-1" after a failure shows the call left
    // objectCount untouched.
    std::int32_t objectCount = -1;
};

// Sizes as decimal text for the contents strings, e.g. a list of one gives "1".
std::string Count(std::size_t size) { return std::to_string(size); }
// Renders both program lists in one string, so one comparison shows whether each was emptied or
// kept.
std::string ProgramLists(Clients& c) {
    return "descriptors=" + Count(c.programs.programDescriptors.size()) + " programs=" + Count(c.programs.programs.size());
}
// Prefixes each name with "|": {"stale"} gives "files=|stale", and an emptied list gives "files=".
std::string FileLists(Clients& c) {
    std::string joined;
    for (const std::string& file : c.files.files) joined += "|" + file;
    return "descriptors=" + Count(c.files.fileDescriptors.size()) + " files=" + joined;
}

// One call under test. method and resource key the fake's reply and fault to this call's endpoint.
// reply is what the endpoint returns when it succeeds, and profile points to the eleven expected
// cells.
struct CallSpec {
    const char* name;
    const char* method;
    const char* resource;
    FakeResponse reply;
    const Profile* profile;
    // What the lists hold after a failure that left them as the call found or made them.
    const char* afterFailure;
    // Makes the call with the test's code and error variables, and returns the call's own bool.
    std::function<bool(Clients&, int&, std::string&)> run;
    // Renders the lists the call touches, for comparison with the cell's contents or afterFailure.
    std::function<std::string(Clients&)> contents;
};

using Run = std::function<bool(Clients&, int&, std::string&)>;
using Contents = std::function<std::string(Clients&)>;

// Built once on first use and returned by reference. AllRows and the test both index into it, so a
// call's position is its row index, and each added call adds eleven rows.
const std::vector<CallSpec>& Calls() {
    static const std::vector<CallSpec> calls = {
        {"GetValueListTypes", "GET", "ValueListTypes", Reply(R"([{"ClassIdentifier":"ZAV_Lamp"}])"),
         &kJsonGetWithContent, "0",
         [](Clients& c, int& code, std::string& error) { return c.valueListTypes.GetValueListTypes(code, error); },
         [](Clients& c) { return Count(c.valueListTypes.data.size()); }},
        {"GetAreaItemTypes", "GET", "AreaItemTypes/MappingGroups", Reply(R"([{"MappingModule":"M"}])"),
         &kJsonGetWithContent, "0",
         [](Clients& c, int& code, std::string& error) { return c.areaItemTypes.GetAreaItemTypes(code, error); },
         [](Clients& c) { return Count(c.areaItemTypes.data.size()); }},
        {"GetAllValueListItems", "GET", "ValueListItems", Reply(R"([{"id":"V-1"}])"), &kJsonGetWithContent, "0",
         [](Clients& c, int& code, std::string& error) {
             // Passes a class identifier, so this call lists the items of one list type.
             return c.valueListItems.GetAllValueListItems("ZAV_Lamp", code, error);
         },
         [](Clients& c) { return Count(c.valueListItems.data.size()); }},
        {"AreaItemsForUserAsZIP", "GET", "AreaItems/AreaItemsForUserAsZIP",
         Reply(BuildZip({{"searchIndex.csv", "index\n"}}), "application/zip"), &kCatalogueDownload, "ZAV_Old.csv",
         [](Clients& c, int& code, std::string& error) { return c.areaItems.AreaItemsForUserAsZIP(code, error); },
         [](Clients&) {
             // Concatenates the names of everything under the CSV folder. The map's values are
             // ignored, and the names come out in the map's sorted order.
             std::string names;
             // After a failed download the folder must still hold only "ZAV_Old.csv", the earlier
             // catalogue the test installs before the call.
             for (const auto& [name, kind] : FolderSnapshot(CaseHelpers::GetCSVPath())) names += name;
             return names;
         }},
        {"GetAreaItemListHash", "GET", "AreaItems/ListHash", Reply(R"({"hash":"H-1"})"), &kJsonGetWithContent, "",
         [](Clients& c, int& code, std::string& error) {
             // The hash is written into c.text, which starts "stale"; an afterFailure of "" means
             // the call clears it even when it fails.
             return c.areaItems.GetAreaItemListHash("ZAV_Lamp", c.text, code, error);
         },
         [](Clients& c) { return c.text; }},
        {"GetAreaItemsCounts", "GET", "AreaItems/AllAreaItemCounts", Reply(R"([{"typeName":"T","count":3}])"),
         &kJsonGetWithContent, "0",
         [](Clients& c, int& code, std::string& error) { return c.areaItems.GetAreaItemsCounts(code, error); },
         [](Clients& c) { return Count(c.areaItems.areaItemsAndCounts.size()); }},
        {"GetAreaItemsSearchAndPage", "GET", "AreaItems/AreaItemSearchAndPage", Reply(R"({"items":[{"a":1}]})"),
         &kJsonGetWithContent, "count=-1 data=null",
         [](Clients& c, int& code, std::string& error) {
             // Passes c.objectCount by reference, so the call can report its total there.
             return c.areaItems.GetAreaItemsSearchAndPage("ZAV_Lighting", 0, 10, c.objectCount, code, error);
         },
         [](Clients& c) { return "count=" + std::to_string(c.objectCount) + " data=" + c.areaItems.data.dump(); }},
        {"GetAllPrograms", "GET", "Programs", Reply(R"([{"id":"P-1"}])"), &kJsonGetMessageOnly,
         "descriptors=0 programs=0",
         [](Clients& c, int& code, std::string& error) { return c.programs.GetAllPrograms(code, error); },
         ProgramLists},
        {"GetAssignedPrograms", "GET", "Programs/AssignedPrograms", Reply(R"([{"id":"P-1"}])"),
         &kJsonGetWithContent, "descriptors=0 programs=0",
         [](Clients& c, int& code, std::string& error) { return c.programs.GetAssignedPrograms(code, error); },
         ProgramLists},
        {"GetProgram", "GET", "Programs/Program", Reply(R"({"title":"P"})"), &kJsonGetMessageOnly,
         "descriptors=1 programs=1",
         [](Clients& c, int& code, std::string& error) { return c.programs.GetProgram("P-1", code, error); },
         ProgramLists},
        {"GetProgramCompressed", "GET", "Programs/ProgramCompressed", Reply(R"({"title":"P"})"),
         &kJsonGetMessageOnly, "descriptors=1 programs=1",
         [](Clients& c, int& code, std::string& error) { return c.programs.GetProgramCompressed("P-1", code, error); },
         ProgramLists},
        {"GetAssignedFiles", "GET", "Files/AssignedFiles", Reply(R"([{"id":"F-1"}])"), &kJsonGetMessageOnly,
         "descriptors=0 files=",
         [](Clients& c, int& code, std::string& error) { return c.files.GetAssignedFiles(true, code, error); },
         FileLists},
        {"GetFile", "GET", "Files/File", Reply(R"({"$typename":"ZAV_File"})"), &kJsonGetMessageOnly,
         "descriptors=1 files=|stale",
         [](Clients& c, int& code, std::string& error) { return c.files.GetFile("F-1", code, error); }, FileLists},
        {"PostOrPutFile", "POST", "Files/PostOrPutFile", Reply(R"({"ID":"SRV-1"})"), &kPostOrPutFile, nullptr,
         [](Clients& c, int& code, std::string& error) {
             // Passes c.fileID for the call to write. The profile's cells, not afterFailure, give
             // what it must hold in every row.
             return c.files.PostOrPutFile(*c.upload.file, c.fileID, code, error);
         },
         [](Clients& c) { return "fileID=" + c.fileID; }},
        {"PutFailedFile", "POST", "Files/PutFailedFile", Reply(R"({"ID":"SRV-1"})"), &kPutFailedFile, nullptr,
         [](Clients& c, int& code, std::string& error) {
             return c.files.PutFailedFile(*c.upload.file, c.fileID, code, error);
         },
         [](Clients& c) { return "fileID=" + c.fileID; }},
        {"GetPhoto", "GET", "Photos/Photo", Reply(R"({"name":"p","data":"QUJD"})"), &kJsonGetWithContent, "",
         [](Clients& c, int& code, std::string& error) { return c.photos.GetPhoto("portal://p", c.text, code, error); },
         [](Clients& c) { return c.text; }},
        {"PutPhoto", "PUT", "Photos/Photo", Reply("{}"), &kPhotoUpload, "",
         [](Clients& c, int& code, std::string& error) { return c.photos.PutPhoto("portal://p", "ABC", code, error); },
         [](Clients&) { return std::string(); }},
        {"PutPhotoZip", "PUT", "Photos/PhotoZip", Reply("{}"), &kPhotoUpload, "",
         [](Clients& c, int& code, std::string& error) {
             // The archive the test writes into the data folder before the call.
             return c.photos.PutPhotoZip(CaseHelpers::GetDralDataPath() + "/photos.zip", code, error);
         },
         [](Clients&) { return std::string(); }},
        {"PutActivity", "PUT", "FileActivities/Activity", Reply("{}"), &kActivity, "",
         [](Clients& c, int& code, std::string& error) { return c.activities.PutActivity("F-1", "Audit", 0, code, error); },
         [](Clients&) { return std::string(); }},
        {"PutEmail", "PUT", "Email", Reply("{}"), &kPlainPut, "",
         [](Clients& c, int& code, std::string& error) {
             return c.emails.PutEmail("a@b.invalid", "S", "B", "", "", "", code, error);
         },
         [](Clients&) { return std::string(); }},
    };
    // The same vector on every call, so indices stored in FaultRow stay valid.
    return calls;
}

// Names one test instance and holds its indices into Calls() and kFaults. PrintTo makes gtest
// print the row name instead of the struct's bytes.
struct FaultRow {
    std::string name;
    std::size_t call;
    std::size_t fault;
    friend void PrintTo(const FaultRow& row, std::ostream* os) { PrintRow(os, row.name); }
};

// The cross product, call-major: 20 calls times 11 faults gives 220 rows, e.g. row 15 is
// GetAreaItemTypes with the fault at index 4.
std::vector<FaultRow> AllRows() {
    std::vector<FaultRow> rows;
    for (std::size_t call = 0; call < Calls().size(); ++call)
        for (std::size_t fault = 0; fault < std::size(kFaults); ++fault)
            rows.push_back({std::string(Calls()[call].name) + kFaultNames[fault], call, fault});
    // Every (call, fault) pair appears exactly once.
    return rows;
}

// Joins the client fixture, which gives the scratch data root and a reset of the test settings on
// teardown, to the row parameter.
class ClientFaultTest : public ClientTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(ClientFaultTest, GivesTheDocumentedResultTextAndContents) {
    const CallSpec& call = Calls()[GetParam().call];
    const Fault fault = kFaults[GetParam().fault];
    // Picks this fault's cell from the call's profile; this works because every profile lists its
    // cells in kFaults order.
    const Expect& expect = (*call.profile)[GetParam().fault];
    SignIn();
    // An earlier catalogue, uploads marked, a photo archive to send.
    InstallCatalogArchive(BuildZip({{"ZAV_Old.csv", "old"}}));
    // Uploads are marked as the upload profiles assume. The fixture's destructor clears the marks
    // again.
    SetFileMarksForTesting({.markedAsDone = true});
    // Writes the archive PutPhotoZip sends, so that call reaches the service instead of failing on
    // a missing file.
    ReplaceFileContents(CaseHelpers::GetDralDataPath() + "/photos.zip", BuildZip({{"p.jpg", "jpeg"}}));
    service.SetReply(call.method, call.resource, call.reply);
    // The fault is registered on the same method and resource as the reply, so only this call's
    // endpoint misbehaves.
    service.AddFault(call.method, call.resource, MakeFault(fault));
    // The short time-out applies only to the TimeOut row, so the held-back reply ends the call
    // quickly. Every other row gets the longer one, so a slow reply is not mistaken for a
    // time-out.
    session->restRequest->ReadTimeout = fault == Fault::TimeOut ? 1000 : 10000;

    // Fresh clients per row, built after the fake is prepared, each carrying the stale seeds.
    Clients clients(*session);
    // -1 is the caller's value that must survive when no status below 500 arrives; see the check
    // of code below.
    int code = -1;
    // Non-empty on purpose: a cell expecting Empty then proves the call cleared the text.
    std::string error = "stale text";
    bool result = false;
    bool raised = false;
    const auto start = std::chrono::steady_clock::now();
    // Only an archive refusal is caught, so any other exception escapes and fails the row; this
    // keeps "nothing raised but where an archive is refused".
    try {
        result = call.run(clients, code, error);
    } catch (const ECatalogArchiveError&) {
        // result, code and error are left as they were; only contents and elapsed time are checked
        // for such a row.
        raised = true;
    }
    // Covers the whole call, including any wait for the time-out.
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(raised, expect.result == Result::Raises);
    // A raised row has no result, text or status to check.
    if (!raised) {
        EXPECT_EQ(result, expect.result == Result::True);
        // Both 500 texts are built from this: "REST " is put in front for RestException500, and
        // kStatusBody is appended with no separator for Exception500AndBody.
        const std::string k500 = "Exception: HTTP/1.1 500 Internal Server Error";
        switch (expect.text) {
            case Text::Empty: EXPECT_EQ(error, ""); break;
            case Text::Invalid: EXPECT_EQ(error, "Username or Password is invalid!"); break;
            case Text::Exception500: EXPECT_EQ(error, k500); break;
            case Text::Exception500AndBody: EXPECT_EQ(error, k500 + kStatusBody); break;
            case Text::RestException500: EXPECT_EQ(error, "REST " + k500); break;
            case Text::UploadFailed: EXPECT_EQ(error, "File upload failed: Bad Request"); break;
            case Text::Locked: EXPECT_EQ(error, "File is locked"); break;
            case Text::NotOnCore: EXPECT_EQ(error, "File not on core!"); break;
            // The transfer's message varies, so these two cases check only its shape.
            case Text::Transport:
            case Text::RestTransport: {
                const std::string prefix = expect.text == Text::RestTransport ? "REST Exception: " : "Exception: ";
                // rfind with position 0 finds the prefix only at the start, so a result of 0 means
                // the text starts with it.
                EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
                // Requires some message after the prefix.
                EXPECT_GT(error.size(), prefix.size()) << error;
                // No '{' means no JSON body text, such as kStatusBody, was appended to the
                // message.
                EXPECT_EQ(error.find('{'), std::string::npos) << error;
                break;
            }
        }
        // The status of a reply below 500; the caller's value when none came.
        const int statuses[] = {200, 200, 400, 401, 404, 409};
        // Indexed by fault. The first six faults, WrongKind through S409, expect the reply's
        // status: S404 at index 4 gives 404. S500 and the transport faults, index 6 on, expect
        // code still -1.
        EXPECT_EQ(code, GetParam().fault < std::size(statuses) ? statuses[GetParam().fault] : -1);
    }
    // e.g. GetProgram under S404 has a null cell, so it must render its afterFailure
    // "descriptors=1 programs=1", the stale seeds kept.
    EXPECT_EQ(call.contents(clients), expect.contents ? expect.contents : call.afterFailure);
    // Well under the 60s delay, so a client ignoring the read time-out fails the TimeOut row.
    EXPECT_LT(elapsed, 20s);
}

// One test instance per row of AllRows, named by the RowName generator.
INSTANTIATE_TEST_SUITE_P(Rows, ClientFaultTest, ::testing::ValuesIn(AllRows()), RowName());

}  // namespace
}  // namespace dral::testing
