// The data-folder stages run by the engine on its worker against the loopback fake service, with
// a real SQLite file and a scratch data folder: the photos the stored audit files name and the
// utilities' logos downloaded once, faults on the photo endpoint, and each upload stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/worker_thread.h"
#include "model/audit_file.h"
#include "model/settings.h"
#include "model/user_extension.h"
#include "platform/base64.h"
#include "platform/file_contents.h"
#include "platform/log.h"
#include "sync/qde_sync_thread.h"
#include "tests/fixtures/fixture_file.h"
#include "tests/fixtures/main_thread_queue.h"
#include "tests/fixtures/table_rows.h"
#include "tests/fixtures/zip_archive.h"
#include "tests/sync/stage_run_fixture.h"

namespace dral::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using Names = std::set<std::string>;

// Replaces every occurrence of `from`, and each new search starts just past the inserted text, so
// a `to` that contains `from` is not replaced again. For example, Replaced("aXa", "a", "ab") turns
// the first "a" into "ab" and then searches from 2, giving "abXab".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A JSON text as the value of a member holding a document text.
std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }

// Builds a notes document with one photo note per address and no text notes. Each call numbers the
// ids from 1 ("{P1}", "{P2}", …) and uses the same hash "h" for every note.
std::string PhotoNotes(std::initializer_list<const char*> addresses) {
    nlohmann::json notes = {{"photoNotes", nlohmann::json::array()}, {"textNotes", nlohmann::json::array()}};
    int n = 0;
    for (const char* address : addresses)
        notes["photoNotes"].push_back({{"id", "{P" + std::to_string(++n) + "}"}, {"hash", "h"}, {"photoPath", address}});
    return notes.dump();
}

// The first audit file: photo notes naming one photo twice and a device photo, a file note
// naming a photo the service does not have, and a signature stored as photos.
std::string OpenAuditFile() {
    const std::string members =
        "\"AreaItemNotes\":" +
        Quoted(PhotoNotes({"portal://IMG_0001.jpg", "portal://IMG_0001.jpg", "mobile://://IMG_0002.jpg"})) +
        ",\"FileNotes\":" + Quoted(PhotoNotes({"portal://IMG_0404.jpg"})) + ",\"SignableDocuments\":" +
        Quoted(R"({"documents":[{"pages":["SIG_0001.jpg"],"isStoredAsPhotos":true},)"
               R"({"pages":["NOT_A_PHOTO.jpg"],"isStoredAsPhotos":false,"isPDF":false}]})") +
        ",";
    // The new members go straight after the FileState member. If the fixture lacks that exact
    // text, the file is served without them.
    return Replaced(ReadFixtureFile("audit_files/two_areas.json"), "\"FileState\":\"InProgress\",",
                    "\"FileState\":\"InProgress\"," + members);
}

// A second file of its own identities, marked done, with a photo of its own.
std::string DoneAuditFile() {
    std::string text = ReadFixtureFile("audit_files/two_areas.json");
    // Changes the prefix shared by every identity. For example,
    // "{00000000-0000-0000-0000-000000000009}" becomes "{00000000-0000-0000-0000-0000000D0009}",
    // and the next line turns that one back.
    text = Replaced(text, "{00000000-0000-0000-0000-00000000", "{00000000-0000-0000-0000-0000000D");
    // The program stays the downloaded one.
    text = Replaced(text, "{00000000-0000-0000-0000-0000000D0009}", "{00000000-0000-0000-0000-000000000009}");
    // The upload tests pick out this file by 1099: it is the file that gets locked and the row
    // that remains.
    text = Replaced(text, "\"FileID\":\"1042\"", "\"FileID\":\"1099\"");
    return Replaced(text, "\"FileState\":\"InProgress\",",
                    "\"FileState\":\"Done\",\"AreaItemNotes\":" + Quoted(PhotoNotes({"portal://DONE_0001.jpg"})) + ",");
}

// Three fixed leading bytes, then the name, then 1000 filler bytes, so every photo has its own
// content of 1003 + name length bytes. The tests compare stored and sent bytes with it.
std::string PhotoBytes(const std::string& name) { return "\xFF\xD8\xFF" + name + std::string(1000, '\x7F'); }

class DataFolderStagesTest : public StageRunTest {
protected:
    // Every test here and in the upload suite starts with these replies installed. Individual
    // tests then override single resources.
    DataFolderStagesTest() : StageRunTest(true) { ServeFixtures(); }

    void ServeFixtures() {
        service.SetReply("GET", "ValueListTypes", Reply("[]"));
        service.SetReply("GET", "AreaItemTypes/MappingGroups", Reply("[]"));
        // The one assigned program's identity is the one DoneAuditFile keeps unchanged.
        service.SetReply("GET", "Programs/AssignedPrograms",
                         Reply(R"([{"id":"{00000000-0000-0000-0000-000000000009}"}])"));
        // Two utility logos. The second one's name contains "404", so the photo handler refuses it
        // and it is never stored.
        service.SetHandler("GET", "Programs/Program", [](const FakeRequest&, FakeResponse& response) {
            nlohmann::json program = nlohmann::json::parse(ReadFixtureFile("service/program.json"));
            program["Logos"] = {{"items",
                                 {{{"utilityName", "City Power"}, {"logoFilename", "city.png"}},
                                  {{"utilityName", "Gas Co"}, {"logoFilename", "LOGO_404.png"}}}}};
            response.body = program.dump();
        });
        // An area-item archive with a single search-index row.
        service.SetReply("GET", "AreaItems/AreaItemsForUserAsZIP",
                         Reply(BuildZip({{"searchIndex.csv", "lamp,Lamp,{00000000-0000-0000-0000-0000000000AA},x,T\r\n"}}),
                               "application/zip"));
        service.SetReply("GET", "Files/AssignedFiles",
                         Reply(R"([{"id":"F-1","fileInfo":{"fileType":"SiteAssessmentData"}},)"
                               R"({"id":"F-2","fileInfo":{"fileType":"ProposalData"}}])"));
        // Any id other than F-1 gets the done file, so F-2 is always the second file.
        service.SetHandler("GET", "Files/File", [](const FakeRequest& request, FakeResponse& response) {
            response.body = request.Param("id") == "F-1" ? OpenAuditFile() : DoneAuditFile();
        });
        service.SetReply("PUT", "FileActivities/Activity", Reply("{}"));
        service.SetHandler("GET", "Photos/Photo", [](const FakeRequest& request, FakeResponse& response) {
            const std::string uri = request.Param("photoURI");
            if (uri.find("404") != std::string::npos || uri.rfind("portal://", 0) != 0) {
                response.status = 404;
                response.body = "{}";
                return;
            }
            const std::string name = uri.substr(9);
            response.body = nlohmann::json{{"name", uri}, {"data", EncodeBase64(PhotoBytes(name))}}.dump();
        });
    }

    // The options dialog's list for a first run.
    static std::vector<TQDESyncStage> FirstRun() {
        // The photo and logo stages come after the files, because the photos they fetch are named
        // by the stored audit files.
        return {qdessConnect,  qdessGetUser,  qdessGetDefinitions,         qdessGetPrograms, qdessGetAreaItems,
                qdessGetFiles, qdessPostDownloadActivities, qdessGetPhotos, qdessGetLogos,    qdessDisConnect};
    }
    // Uses the non-throwing iterator, so a folder that was never created gives an empty set
    // instead of an error.
    Names Folder(const std::string& name) const {
        Names names;
        std::error_code error;
        for (fs::directory_iterator it(dataFolder() / name, error), end; !error && it != end; it.increment(error))
            names.insert(it->path().filename().string());
        return names;
    }
    // The photo names the fake was asked for.
    std::vector<std::string> Requested(const std::string& resource = "Photos/Photo") const {
        std::vector<std::string> uris;
        for (const FakeJournalEntry& entry : service.Journal())
            if (entry.resource == resource) uris.push_back(entry.method == "GET" ? entry.Param("photoURI") : entry.body);
        return uris;
    }
    // Every file below the data folder: none outside its folder, none temporary.
    void ExpectNoStrayFiles() {
        // Walks the whole scratch folder, not only the data folder. A ".tmp" anywhere in a name
        // fails, directories included, while the location check applies only to regular files.
        for (const auto& entry : fs::recursive_directory_iterator(scratch_.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << entry.path();
            if (entry.is_regular_file()) {
                EXPECT_EQ(entry.path().string().rfind(dataFolder().string(), 0), 0u) << entry.path();
            }
        }
    }

};

TEST_F(DataFolderStagesTest, AFirstRunSetsEveryFlagAndALaterRunFetchesNothingAgain) {
    // The first run sets every flag, and the photo URIs are each requested once even when two
    // notes name the same photo.
    Lines lines = Run(FirstRun());
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    for (const char* flag : {"IS_USER_LOADED", "IS_CLASS_MAPPINGS_LOADED", "IS_PROGRAMS_DOWNLOADED",
                             "IS_AREA_ITEMS_DOWNLOADED", "IS_FILES_DOWNLOADED", "IS_PHOTOS_DOWNLOADED",
                             "IS_LOGOS_DOWNLOADED"})
        EXPECT_EQ(Flag(flag), 1) << flag;
    // Each photo name once; the done file's photo and the unsigned pages are not asked for.
    EXPECT_EQ(Requested(), (std::vector<std::string>{"portal://IMG_0001.jpg", "portal://IMG_0002.jpg",
                                                     "portal://IMG_0404.jpg", "portal://SIG_0001.jpg",
                                                     "portal://city.png", "portal://LOGO_404.png"}));
    // IMG_0404.jpg is missing because the fake refused it. The stage still counts as done.
    EXPECT_EQ(Folder("PHOTOS"), (Names{"IMG_0001.jpg", "IMG_0002.jpg", "SIG_0001.jpg"}));
    EXPECT_EQ(Folder("LOGOS"), (Names{"associations.json", "city.png"}));
    EXPECT_EQ(ReadWholeFile((dataFolder() / "PHOTOS" / "IMG_0002.jpg").string()), PhotoBytes("IMG_0002.jpg"));
    // The stored photo must carry no group or other permission bits.
    EXPECT_EQ(fs::status(dataFolder() / "PHOTOS" / "IMG_0001.jpg").permissions() &
                  (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    // The association file holds the program's logo items exactly as served, including the logo
    // that could not be fetched.
    EXPECT_EQ(ReadWholeFile((dataFolder() / "LOGOS" / "associations.json").string()),
              R"({"items":[{"utilityName":"City Power","logoFilename":"city.png"},)"
              R"({"utilityName":"Gas Co","logoFilename":"LOGO_404.png"}]})");
    // Four photos are fetched: IMG_0001, IMG_0002, IMG_0404 and SIG_0001. So the progress runs
    // from 1 of 4 to 4 of 4, with logos not counted.
    for (const char* text : {"progress (1 of 4)", "progress (4 of 4)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;
    ExpectNoStrayFiles();

    // A later run asks only for what is still missing.
    service.ClearJournal();
    // The flags are already 1 here, yet the stages run again. Only the two names absent from their
    // folders are requested.
    lines = Run({qdessConnect, qdessGetPhotos, qdessGetLogos, qdessDisConnect});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    EXPECT_EQ(Requested(), (std::vector<std::string>{"portal://IMG_0404.jpg", "portal://LOGO_404.png"}));
    for (const std::string& line : lines) {
        // No output line of the later run may contain these texts.
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("accessToken"), std::string::npos) << line;
    }
}

// One fault case for the parameterised suite. `name` is what PrintTo shows for the row.
struct PhotoFaultRow {
    const char* name;
    FakeFault fault;
    // The idle limit of the runs; time-outs wait for it on every photo and logo.
    int readTimeoutMs = 300000;
};
// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const PhotoFaultRow& row, std::ostream* os) { *os << row.name; }

class PhotoFaultTest : public DataFolderStagesTest, public ::testing::WithParamInterface<PhotoFaultRow> {};

TEST_P(PhotoFaultTest, ThePhotoAndLogoStagesStillSucceedAndLeaveNoPartialFile) {
    // This first run loads programs and files but no photos, so the faulted run has all six names
    // to fetch.
    Run({qdessConnect, qdessGetPrograms, qdessGetFiles});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // The fault is added without a count, and the expectation that all six requests met it depends
    // on the fault lasting through the run.
    service.AddFault("GET", "Photos/Photo", GetParam().fault);
    readTimeoutMs_ = GetParam().readTimeoutMs;
    service.ClearJournal();
    Run({qdessConnect, qdessGetPhotos, qdessGetLogos});
    // Failing downloads do not fail the stages, and both flags are still set to 1 below.
    EXPECT_TRUE(engine->Success()) << engine->errorString;
    // Every photo and logo was asked for and met the fault.
    const std::vector<std::string> requested = Requested();
    EXPECT_EQ(Names(requested.begin(), requested.end()),
              (Names{"portal://IMG_0001.jpg", "portal://IMG_0002.jpg", "portal://IMG_0404.jpg",
                     "portal://SIG_0001.jpg", "portal://city.png", "portal://LOGO_404.png"}));
    EXPECT_EQ(Flag("IS_PHOTOS_DOWNLOADED"), 1);
    EXPECT_EQ(Flag("IS_LOGOS_DOWNLOADED"), 1);
    EXPECT_EQ(Folder("PHOTOS"), Names{});
    // The association file is written even though every logo download failed.
    EXPECT_EQ(Folder("LOGOS"), Names{"associations.json"});
    ExpectNoStrayFiles();
    // Once the service answers again, the next run fetches them.
    service.ClearFaults();
    // The flags are already 1, yet clearing the faults is enough for this run to fetch and store
    // everything.
    Run({qdessConnect, qdessGetPhotos, qdessGetLogos});
    EXPECT_EQ(Folder("PHOTOS"), (Names{"IMG_0001.jpg", "IMG_0002.jpg", "SIG_0001.jpg"}));
    EXPECT_EQ(Folder("LOGOS"), (Names{"associations.json", "city.png"}));
}

// The two time-out rows lower the idle limit to 500 ms against a 3 s delay, so each request gives
// up quickly. Under the default 300000 ms each of the six would wait out the delay.
INSTANTIATE_TEST_SUITE_P(
    DataFolderStages, PhotoFaultTest,
    ::testing::Values(PhotoFaultRow{"ServerError", FakeFault::WithStatus(500, "{}")},
                      PhotoFaultRow{"ConnectionClosed", FakeFault::Of(FakeFault::Kind::CloseBeforeStatusLine)},
                      PhotoFaultRow{"ClosedMidBody", FakeFault::Of(FakeFault::Kind::CloseMidBody)},
                      PhotoFaultRow{"TruncatedBody", FakeFault::Of(FakeFault::Kind::TruncatedBody)},
                      PhotoFaultRow{"MalformedJson", FakeFault::Of(FakeFault::Kind::MalformedJson)},
                      // No reply within the idle limit; then one byte of the body and nothing more.
                      PhotoFaultRow{"TimeOut", FakeFault::Delayed(3s), 500},
                      PhotoFaultRow{"TimeOutMidBody", FakeFault::Trickled(3s), 500}),
    RowName());

// A full disk: the photos are written on threads of their own, and their failure still ends
// the stage as failed, before the flag that says the photos are there; no photo or temporary
// file is left.
int DiskFullRename(const char*, const char*) {
    // Behaves like a failed rename on a full disk: errno is ENOSPC and the result is -1. Every
    // final rename of a fetched photo therefore fails.
    errno = ENOSPC;
    return -1;
}

TEST_F(DataFolderStagesTest, AFailedPhotoWriteFailsTheStageBeforeItsFlag) {
    // Files are loaded first with the normal rename, so only the photo stage meets the failure.
    Run({qdessConnect, qdessGetPrograms, qdessGetFiles});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // The previous function is put back right after the run, so the retry below and later tests
    // use the normal rename.
    const TRenameFunction previous = SetRenameFunctionForTests(&DiskFullRename);
    Run({qdessConnect, qdessGetPhotos});
    SetRenameFunctionForTests(previous);
    EXPECT_FALSE(engine->Success());
    EXPECT_NE(engine->errorString, "");
    // The flag stays 0, so the next photo run is not skipped.
    EXPECT_EQ(Flag("IS_PHOTOS_DOWNLOADED"), 0);
    EXPECT_EQ(Folder("PHOTOS"), Names{});
    ExpectNoStrayFiles();
    // The next run writes them.
    Run({qdessConnect, qdessGetPhotos});
    EXPECT_TRUE(engine->Success()) << engine->errorString;
    EXPECT_EQ(Flag("IS_PHOTOS_DOWNLOADED"), 1);
    EXPECT_EQ(Folder("PHOTOS"), (Names{"IMG_0001.jpg", "IMG_0002.jpg", "SIG_0001.jpg"}));
}

// A photo whose name is as long as a folder allows is written; one whose name no folder takes
// is skipped with a diagnostic line, and the other photos and the flag are stored. Before, the
// temporary name of the long one went past the limit and the write's error ended the stage in
// every run.
TEST_F(DataFolderStagesTest, APhotoThatCannotBeWrittenIsSkippedAndTheOthersAreStored) {
    // 246 + 4 = 250 characters, and the assertion below pins that length. The other name is 296 +
    // 4 = 300 characters.
    const std::string longName = std::string(246, 'L') + ".jpg";
    const std::string tooLong = std::string(296, 'X') + ".jpg";
    ASSERT_EQ(longName.size(), 250u);
    service.SetHandler("GET", "Files/File", [longName, tooLong](const FakeRequest&, FakeResponse& response) {
        // The long name takes IMG_0404's place, so the fake serves it; "LLL…" contains no "404".
        // The too-long name becomes a second signature page. The pattern has escaped quotes
        // because the signature document is embedded as a quoted string.
        std::string text = Replaced(OpenAuditFile(), "portal://IMG_0404.jpg", "portal://" + longName);
        response.body = Replaced(text, "SIG_0001.jpg\\\"", "SIG_0001.jpg\\\",\\\"" + tooLong + "\\\"");
    });
    // Only F-1 is assigned, so the done file and its photo play no part.
    service.SetReply("GET", "Files/AssignedFiles", Reply(R"([{"id":"F-1","fileInfo":{"fileType":"ProposalData"}}])"));
    const Lines lines = Run({qdessConnect, qdessGetPrograms, qdessGetFiles, qdessGetPhotos});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    const std::vector<std::string> requested = Requested();
    // The too-long photo is still fetched; only its write is skipped.
    EXPECT_NE(std::find(requested.begin(), requested.end(), "portal://" + tooLong), requested.end());
    EXPECT_EQ(Folder("PHOTOS"), (Names{"IMG_0001.jpg", "IMG_0002.jpg", "SIG_0001.jpg", longName}));
    EXPECT_EQ(ReadWholeFile((dataFolder() / "PHOTOS" / longName).string()), PhotoBytes(longName));
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) {
                               return line.rfind("log Photo " + tooLong + " not written: ", 0) == 0;
                           }),
              lines.end());
    // A single unwritable name neither fails the stage nor withholds the flag.
    EXPECT_EQ(Flag("IS_PHOTOS_DOWNLOADED"), 1);
    ExpectNoStrayFiles();
}

TEST_F(DataFolderStagesTest, NamesThatWouldLeaveTheFolderAreSkipped) {
    service.SetHandler("GET", "Files/File", [](const FakeRequest&, FakeResponse& response) {
        // The photo name ".." would point at the data folder's parent from inside PHOTOS.
        response.body = Replaced(OpenAuditFile(), "portal://IMG_0404.jpg", "portal://..");
    });
    service.SetReply("GET", "Files/AssignedFiles", Reply(R"([{"id":"F-1","fileInfo":{"fileType":"ProposalData"}}])"));
    service.SetHandler("GET", "Programs/Program", [](const FakeRequest&, FakeResponse& response) {
        nlohmann::json program = nlohmann::json::parse(ReadFixtureFile("service/program.json"));
        // A logo filename that climbs out of LOGOS into the data folder.
        program["Logos"] = {{"items", {{{"utilityName", "Up"}, {"logoFilename", "../x.png"}}}}};
        response.body = program.dump();
    });
    const Lines lines = Run({qdessConnect, qdessGetPrograms, qdessGetFiles, qdessGetPhotos, qdessGetLogos});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // Both bad names are skipped before any request, so no requested URI contains "..".
    for (const std::string& uri : Requested()) {
        EXPECT_EQ(uri.find(".."), std::string::npos) << uri;
    }
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("log Photo name \"..\" skipped", 0) == 0; }),
              lines.end());
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("log Logo name \"../x.png\" skipped", 0) == 0; }),
              lines.end());
    // The logo name "../x.png" would resolve to x.png directly in the data folder.
    EXPECT_FALSE(fs::exists(dataFolder() / "x.png"));
    ExpectNoStrayFiles();
}

TEST_F(DataFolderStagesTest, DamagedTextsDoNotEndThePhotoOrLogoStage) {
    service.SetHandler("GET", "Files/File", [](const FakeRequest&, FakeResponse& response) {
        // Adds a notes member whose text is not JSON ahead of the file notes. The other notes
        // still name photos.
        response.body = Replaced(OpenAuditFile(), "\"FileNotes\":", "\"AreaNotes\":\"[not json\",\"FileNotes\":");
    });
    service.SetReply("GET", "Files/AssignedFiles", Reply(R"([{"id":"F-1","fileInfo":{"fileType":"ProposalData"}}])"));
    Run({qdessConnect, qdessGetPrograms, qdessGetFiles});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // Leaves a truncated association file in place before the logo stage runs. The temporary
    // stream closes at the end of the statement, so the file is complete on disk first.
    fs::create_directories(dataFolder() / "LOGOS");
    std::ofstream(dataFolder() / "LOGOS" / "associations.json") << "{\"items\":[";
    const Lines lines = Run({qdessConnect, qdessGetPhotos, qdessGetLogos});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    EXPECT_EQ(Folder("PHOTOS"), (Names{"IMG_0001.jpg", "IMG_0002.jpg", "SIG_0001.jpg"}));
    // The damaged association file is kept beside the new one as associations.json.bad.
    EXPECT_EQ(Folder("LOGOS"), (Names{"associations.json", "associations.json.bad", "city.png"}));
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("log Notes of file ", 0) == 0; }),
              lines.end());
}

// --- uploads ----------------------------------------------------------------------------------

class UploadStagesTest : public DataFolderStagesTest {
protected:
    // Each upload test starts with both files, their photos in PHOTOS and an empty journal. Every
    // file is marked done, so each one qualifies for sending.
    UploadStagesTest() {
        Run({qdessConnect, qdessGetPrograms, qdessGetFiles, qdessGetPhotos});
        EXPECT_TRUE(engine->Success()) << engine->errorString;
        service.ClearJournal();
        SetFileMarksForTesting({.markedAsDone = true});
    }
    // Journal entries of one resource, in the order they were made.
    std::vector<FakeJournalEntry> Calls(const std::string& resource) const {
        std::vector<FakeJournalEntry> calls;
        for (const FakeJournalEntry& entry : service.Journal())
            if (entry.resource == resource) calls.push_back(entry);
        return calls;
    }
    size_t TransferFiles() {
        return std::get<int64_t>(Raw().QueryValue("SELECT count(*) FROM ZAV_FILE"));
    }
};

TEST_F(UploadStagesTest, PostFilesRemovesOnlyTheFilesTheServiceTook) {
    // The first file is taken, the second locked.
    service.SetHandler("POST", "Files/PostOrPutFile", [](const FakeRequest& request, FakeResponse& response) {
        if (request.body.find("\"FileID\":\"1099\"") != std::string::npos) {
            response.status = 409;
            response.body = "";
            return;
        }
        response.body = R"({"ID":"srv-1"})";
    });
    const Lines lines = Run({qdessConnect, qdessPostFiles, qdessPostUploadActivities});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // Both files are posted, even though the second is refused.
    EXPECT_EQ(Calls("Files/PostOrPutFile").size(), 2u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "progress (2 of 2)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "failed Acme Dairy: File is locked"), lines.end());
    // Only the locked file produces a notification.
    ASSERT_EQ(engine->notificationMessages->Count(), 1);
    // Only the refused file stays in the database.
    EXPECT_EQ(CountRows("ZAV_FILE"), 1) << "the locked file stays";
    EXPECT_EQ(std::get<std::string>(Raw().QueryValue("SELECT FILE_ID FROM ZAV_FILE")), "1099");
    const auto activities = Calls("FileActivities/Activity");
    // The activity upload sends two bodies, and the first carries the identity the service
    // returned.
    ASSERT_EQ(activities.size(), 2u);
    EXPECT_NE(activities[0].body.find("srv-1"), std::string::npos) << activities[0].body;
    SqliteConnection raw = Raw();
    // Removing the taken file must leave the database consistent: the integrity check reports "ok"
    // and the foreign-key check returns no row.
    EXPECT_EQ(std::get<std::string>(raw.QueryValue("PRAGMA integrity_check")), "ok");
    EXPECT_FALSE(raw.Prepare("PRAGMA foreign_key_check").Step());
}

TEST_F(UploadStagesTest, AFailedRetryGoesToTheFailedFileController) {
    service.SetReply("POST", "Files/PostOrPutFile", Reply("{}", "application/json", 400));
    service.SetReply("POST", "Files/PutFailedFile", Reply("{}"));
    const Lines lines = Run({qdessConnect, qdessPostFiles});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // Every post is refused: 2 files × (first try + one retry) = 4 calls. Each file then goes once
    // to the failed-file resource.
    EXPECT_EQ(Calls("Files/PostOrPutFile").size(), 4u);
    EXPECT_EQ(Calls("Files/PutFailedFile").size(), 2u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "progress Retrying to send file"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "progress Posting to FailedFile controller was successful"),
              lines.end());
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.rfind("failed Retry failed for fileID: ", 0) == 0 &&
                                      line.find(". Posting to FailedFile controller. Error was: File upload failed: ") !=
                                          std::string::npos;
                           }),
              lines.end());
    // A failed post that the failed-file resource accepts still lets the stage succeed, and both
    // rows stay.
    EXPECT_EQ(CountRows("ZAV_FILE"), 2) << "nothing was taken";

    // When the failed-file resource also refuses, the stage fails and both files are still kept.
    service.SetReply("POST", "Files/PutFailedFile", Reply("{}", "application/json", 400));
    const Lines again = Run({qdessConnect, qdessPostFiles});
    EXPECT_FALSE(engine->Success());
    EXPECT_NE(std::find_if(again.begin(), again.end(),
                           [](const std::string& line) {
                               return line.rfind("failed Posting to FailedFile controller failed with message: ", 0) == 0;
                           }),
              again.end());
    EXPECT_EQ(CountRows("ZAV_FILE"), 2);
}

TEST_F(UploadStagesTest, PostCurrentFileWithoutOneDoesNothing) {
    // No current file is set, so neither stage sends anything.
    Run({qdessConnect, qdessPostCurrentFile, qdessPostCurrentFilePhotos});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    EXPECT_TRUE(Calls("Files/PostOrPutFile").empty());
    EXPECT_TRUE(Calls("Photos/Photo").empty());
}

TEST_F(UploadStagesTest, PostCurrentFileSendsAndRemovesIt) {
    service.SetReply("POST", "Files/PostOrPutFile", Reply(R"({"ID":"srv-1"})"));
    service.SetReply("PUT", "Photos/Photo", Reply("{}"));
    // The identity ending in 0001 is the open file served as F-1.
    GApplication->SetCurrentFile(objectStore->ObjectManager().Find<TIBF_File>(
        *StringToGUID("{00000000-0000-0000-0000-000000000001}")));
    ASSERT_NE(GApplication->CurrentFile(), nullptr);
    // Photos go before the file. Posting the file clears the current file and removes its row.
    Run({qdessConnect, qdessPostCurrentFilePhotos, qdessPostCurrentFile});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // The current file's photos present in PHOTOS, by name.
    std::vector<std::string> sent;
    for (const FakeJournalEntry& entry : Calls("Photos/Photo"))
        sent.push_back(nlohmann::json::parse(entry.body)["name"]);
    // IMG_0404.jpg is among the file's notes but was never stored, so it is not sent.
    EXPECT_EQ(sent, (std::vector<std::string>{"IMG_0001.jpg", "IMG_0002.jpg", "SIG_0001.jpg"}));
    EXPECT_EQ(Calls("Files/PostOrPutFile").size(), 1u);
    EXPECT_EQ(GApplication->CurrentFile(), nullptr);
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);
    EXPECT_EQ(std::get<std::string>(Raw().QueryValue("SELECT FILE_ID FROM ZAV_FILE")), "1099");
}

TEST_F(UploadStagesTest, PostPhotosSendsThePresentPhotosOfAllFilesAndStopsAtAFailure) {
    // The done file's photo was never downloaded; writing it into PHOTOS by hand makes it present,
    // so it is sent last.
    std::ofstream(dataFolder() / "PHOTOS" / "DONE_0001.jpg") << "done";
    service.SetReply("PUT", "Photos/Photo", Reply("{}"));
    Run({qdessConnect, qdessPostPhotos});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    std::vector<std::string> sent;
    for (const FakeJournalEntry& entry : Calls("Photos/Photo")) {
        const nlohmann::json body = nlohmann::json::parse(entry.body);
        sent.push_back(body["name"]);
        if (body["name"] == "IMG_0002.jpg") {
            // The encoded data may be split into lines, so line breaks are removed before
            // decoding.
            std::string data = body["data"];
            std::erase(data, '\r');
            std::erase(data, '\n');
            EXPECT_EQ(DecodeBase64(data), PhotoBytes("IMG_0002.jpg"));
        }
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"IMG_0001.jpg", "IMG_0002.jpg", "SIG_0001.jpg", "DONE_0001.jpg"}));

    service.ClearJournal();
    // An unauthorised answer ends the stage at the first photo, so only one send is made.
    service.SetReply("PUT", "Photos/Photo", Reply("{}", "application/json", 401));
    const Lines lines = Run({qdessConnect, qdessPostPhotos});
    EXPECT_FALSE(engine->Success());
    EXPECT_EQ(Calls("Photos/Photo").size(), 1u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "failed Username or Password is invalid!"), lines.end());
}

}  // namespace
}  // namespace dral::testing
