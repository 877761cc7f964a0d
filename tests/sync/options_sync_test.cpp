// The options dialog's run without its window: the login checks, the stage choice over the
// download flags, the log line of every stage event, the first-failure summary, and the end of a
// run stored in a real SQLite file (time, log, first synchronisation, registries).
#include "sync/options_sync.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/sqlite_connection.h"
#include "model/class_mapping.h"
#include "model/settings.h"
#include "serialization/class_mappings.h"
#include "tests/fixtures/table_rows.h"
#include "tests/sync/client_fixture.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;
using Stages = std::vector<TQDESyncStage>;

// --- the login checks --------------------------------------------------------------------------

struct LoginRow {
    const char* name;
    const char* user;
    const char* password;
    const char* url;
    // Expected messages in order: the login message comes before the address message, and a
    // missing user, a missing password, or both give the same single kLoginMissingText.
    std::vector<std::string_view> messages;
};
// Gives gtest a readable parameter print when a row fails.
void PrintTo(const LoginRow& row, std::ostream* os) { PrintRow(os, row.name, row.user, row.password, row.url); }

class MissingLoginTest : public ::testing::TestWithParam<LoginRow> {};

TEST_P(MissingLoginTest, EachMissingEntryHasItsMessageInOrder) {
    const LoginRow& row = GetParam();
    EXPECT_EQ(MissingLoginEntries(row.user, row.password, row.url), row.messages);
}

// The "Nothing" row shows that an empty user together with an empty password still yields one
// login message, not two.
INSTANTIATE_TEST_SUITE_P(
    Entries, MissingLoginTest,
    ::testing::Values(LoginRow{"AllGiven", "anna", "pw", "http://host", {}},
                      LoginRow{"NoUser", "", "pw", "http://host", {kLoginMissingText}},
                      LoginRow{"NoPassword", "anna", "", "http://host", {kLoginMissingText}},
                      LoginRow{"NoAddress", "anna", "pw", "", {kServiceURLMissingText}},
                      LoginRow{"NoPasswordNoAddress", "anna", "", "", {kLoginMissingText, kServiceURLMissingText}},
                      LoginRow{"Nothing", "", "", "", {kLoginMissingText, kServiceURLMissingText}}),
    RowName());

// --- the stage choice --------------------------------------------------------------------------

// A flag of the sync state: absent, False or True (the two nullable ones can be absent).
enum class Flag { Absent, False, True };

// When hasState is false, the test passes nullptr to ChooseSyncStages instead of a state, to model
// a database with no sync state row.
struct StageChoiceRow {
    const char* name;
    bool hasState;
    Flag user, classMappings, programs, areaItems, files, photos, logos;
    Stages expected;
};
void PrintTo(const StageChoiceRow& row, std::ostream* os) { PrintRow(os, row.name); }

// One-letter aliases keep the flag columns of each row aligned.
constexpr Flag A = Flag::Absent, F = Flag::False, T = Flag::True;

// On a first run, area items are fetched before files, and PostDownloadActivities follows GetFiles
// directly. A later run instead updates area items after photos and posts no download activities.
const Stages kFirstRun = {qdessConnect,  qdessGetUser,  qdessGetDefinitions,         qdessGetPrograms, qdessGetAreaItems,
                          qdessGetFiles, qdessPostDownloadActivities, qdessGetPhotos, qdessGetLogos,    qdessDisConnect};
const Stages kLaterRun = {qdessConnect,   qdessGetUser,         qdessGetDefinitions, qdessGetPrograms, qdessGetFiles,
                          qdessGetPhotos, qdessUpdateAreaItems, qdessGetLogos,       qdessDisConnect};

class StageChoiceTest : public ::testing::TestWithParam<StageChoiceRow> {};

TEST_P(StageChoiceTest, TheFlagsChooseTheStages) {
    const StageChoiceRow& row = GetParam();
    TQOSyncState state;
    // Only the user and logos flags are nullable: Absent leaves them null. The other five are
    // plain booleans set only by True, so Absent and False both store false for them.
    const auto nullable = [](Flag flag) { return flag == A ? NullableBoolean() : NullableBoolean(flag == T); };
    state.SetIsUserLoaded(nullable(row.user));
    state.SetIsLogosDownloaded(nullable(row.logos));
    state.SetIsClassMappingsLoaded(row.classMappings == T);
    state.SetIsProgramsDownloaded(row.programs == T);
    state.SetIsAreaItemsDownloaded(row.areaItems == T);
    state.SetIsFilesDownloaded(row.files == T);
    state.SetIsPhotosDownloaded(row.photos == T);
    EXPECT_EQ(ChooseSyncStages(row.hasState ? &state : nullptr), row.expected);
}

// In these rows, a True logos flag picks the later-run list. Rows with nothing downloaded get the
// first-run list. The rest get connect, then GetUser if the user flag is not True, then a stage
// for each download flag not True in first-run order (GetFiles bringing PostDownloadActivities),
// then GetLogos and disconnect.
INSTANTIATE_TEST_SUITE_P(
    Flags, StageChoiceTest,
    ::testing::Values(
        StageChoiceRow{"NoSyncState", false, A, F, F, F, F, F, A, kFirstRun},
        StageChoiceRow{"EmptyDatabase", true, A, F, F, F, F, F, A, kFirstRun},
        StageChoiceRow{"FalseCountsAsAbsent", true, F, F, F, F, F, F, F, kFirstRun},
        // The later-run list does not look at the other flags.
        StageChoiceRow{"LogosDownloaded", true, A, F, F, F, F, F, T, kLaterRun},
        StageChoiceRow{"LaterRunAfterEverything", true, T, T, T, T, T, T, T, kLaterRun},
        StageChoiceRow{"OnlyPhotosFailed", true, T, T, T, T, T, F, F,
                       {qdessConnect, qdessGetPhotos, qdessGetLogos, qdessDisConnect}},
        StageChoiceRow{"OnlyPhotosFailedUserNeverLoaded", true, A, T, T, T, T, F, A,
                       {qdessConnect, qdessGetUser, qdessGetPhotos, qdessGetLogos, qdessDisConnect}},
        StageChoiceRow{"OnlyLogosMissing", true, T, T, T, T, T, T, F, {qdessConnect, qdessGetLogos, qdessDisConnect}},
        StageChoiceRow{"FilesBringTheirActivities", true, T, T, T, T, F, T, A,
                       {qdessConnect, qdessGetFiles, qdessPostDownloadActivities, qdessGetLogos, qdessDisConnect}},
        StageChoiceRow{"DefinitionsAndCatalogue", true, T, F, T, F, T, T, A,
                       {qdessConnect, qdessGetDefinitions, qdessGetAreaItems, qdessGetLogos, qdessDisConnect}},
        StageChoiceRow{"ProgramsOnly", true, T, T, F, T, T, T, A,
                       {qdessConnect, qdessGetPrograms, qdessGetLogos, qdessDisConnect}}),
    RowName());

// --- the log lines of the stage events ---------------------------------------------------------

// What the log shows for each event of one stage: the start (after the step line), a progress
// message "3 of 7", the end on success and on a failure "timed out". Empty: no line.
struct StageTextRow {
    const char* name;
    TQDESyncStage stage;
    const char* start;
    const char* progress;
    const char* success;
};
void PrintTo(const StageTextRow& row, std::ostream* os) { PrintRow(os, row.name, row.start, row.progress, row.success); }

class StageTextTest : public ::testing::TestWithParam<StageTextRow> {};

// The step line is always the first start line; the stage's own start text follows only when the
// row gives one.
TEST_P(StageTextTest, EachEventMakesItsLine) {
    const StageTextRow& row = GetParam();
    Lines start{"Processing step 2 of 9"};
    if (*row.start) start.emplace_back(row.start);
    EXPECT_EQ(StageStartLines(2, 9, row.stage), start);
    EXPECT_EQ(StageProgressLine(row.stage, "3 of 7"), row.progress);
    // On success the message argument is ignored. A row with an empty success text expects
    // nullopt, meaning no line at all.
    EXPECT_EQ(StageEndLine(row.stage, true, "ignored"), *row.success ? std::optional<std::string>(row.success) : std::nullopt);
    // The failure line is the same for every stage, qdessNone included: "Failed: " followed by the
    // message.
    EXPECT_EQ(StageEndLine(row.stage, false, "timed out"), "Failed: timed out");
}

// A stage with no progress prefix logs the bare message. The rows pin the exact texts, including
// GetPhotos ending with "Updating Photos finished", so any wording change in the table fails here.
INSTANTIATE_TEST_SUITE_P(
    Stages, StageTextTest,
    ::testing::Values(
        StageTextRow{"None", qdessNone, "", "3 of 7", ""},
        StageTextRow{"Connect", qdessConnect, "Connecting to server...", "Stage connect: 3 of 7", "Connected to server"},
        StageTextRow{"GetUser", qdessGetUser, "Getting User Data...", "3 of 7", "Getting User Data finished"},
        StageTextRow{"Register", qdessRegister, "Registering Device...", "3 of 7", "Registering Device finished"},
        StageTextRow{"GetDefinitions", qdessGetDefinitions, "Getting Definitions...", "3 of 7",
                     "Getting Definitions finished"},
        StageTextRow{"GetValueListItems", qdessGetValueListItems, "Getting value List Items...",
                     "Getting Value List Items: 3 of 7", "Getting Value List Items finished"},
        StageTextRow{"GetAreaItems", qdessGetAreaItems, "Getting Catalog Items...", "Getting Catalog Items: 3 of 7",
                     "Getting Catalog Items finished"},
        StageTextRow{"GetPrograms", qdessGetPrograms, "Getting Programs...", "Getting Programs: 3 of 7",
                     "Getting Programs finished"},
        StageTextRow{"GetFiles", qdessGetFiles, "Getting Files...", "Getting Files: 3 of 7", "Getting Files finished"},
        StageTextRow{"GetSpecificFile", qdessGetSpecificFile, "", "3 of 7", ""},
        StageTextRow{"GetPhotos", qdessGetPhotos, "Getting Photos...", "Getting Photos: 3 of 7",
                     "Updating Photos finished"},
        StageTextRow{"UpdateAreaItems", qdessUpdateAreaItems, "Updating Catalog Items...",
                     "Updating Catalog Items: 3 of 7", "Updating Catalog Items finished"},
        StageTextRow{"UpdateValueLists", qdessUpdateValueLists, "Updating Value Lists...",
                     "Updating Value Lists: 3 of 7", "Updating Value Lists finished"},
        StageTextRow{"PostFiles", qdessPostFiles, "Uploading Files...", "Uploading Files: 3 of 7",
                     "Uploading Files finished"},
        StageTextRow{"PostCurrentFile", qdessPostCurrentFile, "", "3 of 7", ""},
        StageTextRow{"PostPhotos", qdessPostPhotos, "Uploading Photos...", "Uploading Photos: 3 of 7",
                     "Uploading Photos finished"},
        StageTextRow{"PostCurrentFilePhotos", qdessPostCurrentFilePhotos, "", "3 of 7", ""},
        StageTextRow{"RehashFiles", qdessRehashFiles, "", "3 of 7", ""},
        StageTextRow{"DisConnect", qdessDisConnect, "Disconnecting from server...", "Stage disconnect: 3 of 7",
                     "Disconnected from server"},
        StageTextRow{"PostDownloadActivities", qdessPostDownloadActivities, "Posting Download Activities...",
                     "Posting Download Activity: 3 of 7", "Posting Download Activities finished"},
        StageTextRow{"PostUploadActivities", qdessPostUploadActivities, "Posting Upload Activities...",
                     "Posting Upload Activity: 3 of 7", "Posting Upload Activities finished"},
        // No blank between the logo prefix and the message.
        StageTextRow{"GetLogos", qdessGetLogos, "Getting Logos...", "Getting Logos:3 of 7", "Getting Logos finished"},
        StageTextRow{"UpdateUser", qdessUpdateUser, "", "3 of 7", ""},
        StageTextRow{"SendEmail", qdessSendEmail, "", "3 of 7", ""}),
    RowName());

// Walks every stage by casting each index below kSyncStageCount. Each non-empty text must end in
// "\r\n", and because the first '\n' must be the last character, no text can hold a second line
// break.
TEST(OptionsSyncLinesTest, EveryTextOfTheTableEndsInOneLineBreakThatTheLogDrops) {
    for (size_t stage = 0; stage < kSyncStageCount; ++stage) {
        const TSyncStageTexts& texts = SyncStageTexts(static_cast<TQDESyncStage>(stage));
        for (const std::string_view text : {texts.start, texts.progressPrefix, texts.end}) {
            if (text.empty()) continue;
            EXPECT_TRUE(text.ends_with("\r\n")) << stage;
            EXPECT_EQ(text.find('\n'), text.size() - 1) << stage;
        }
    }
}

// Line breaks are removed with no space put in their place: "500\r\n{" becomes "500{". A trailing
// lone "\r" is dropped too, and a text made only of breaks becomes empty.
TEST(OptionsSyncLinesTest, AMessageOfSeveralLinesBecomesOneLine) {
    EXPECT_EQ(StageProgressLine(qdessGetPrograms, "Exception: 500\r\n{\"error\":\r\n\"down\"}\n"),
              "Getting Programs: Exception: 500{\"error\":\"down\"}");
    EXPECT_EQ(StageEndLine(qdessGetFiles, false, "first\r\nsecond\r"), "Failed: firstsecond");
    EXPECT_EQ(RemoveLineBreaks("\r\n\r\n"), "");
}

// The expected date uses DateTimeToStr, so the test follows whatever format that call produces.
// The password is never passed in, so it cannot appear in the header.
TEST(OptionsSyncLinesTest, TheHeaderNamesUserAddressAndDateButNoPassword) {
    const TDateTime when = EncodeDate(2026, 12, 13) + EncodeTime(9, 5, 7, 0);
    EXPECT_EQ(SyncHeaderLines("anna", "http://127.0.0.1:8080", when),
              (Lines{"User: anna", "URL: http://127.0.0.1:8080", "Date: " + DateTimeToStr(when).ToUtf8()}));
}

// --- the first-failure summary -----------------------------------------------------------------

struct FailureRow {
    const char* name;
    bool connected;
    bool classMappings, areaItems, programs, files, photos;
    const char* expected;
};
void PrintTo(const FailureRow& row, std::ostream* os) { PrintRow(os, row.name, row.expected); }

class FirstFailureTest : public ::testing::TestWithParam<FailureRow> {};

// No connection takes priority over every flag and appends the error text after "No Connection ".
// Otherwise the first false flag, checked in the order class mappings, catalogs, programs, files,
// photos, names the summary.
TEST_P(FirstFailureTest, TheSummaryNamesTheFirstMissingDownload) {
    const FailureRow& row = GetParam();
    TQOSyncState state;
    state.SetIsClassMappingsLoaded(row.classMappings);
    state.SetIsAreaItemsDownloaded(row.areaItems);
    state.SetIsProgramsDownloaded(row.programs);
    state.SetIsFilesDownloaded(row.files);
    state.SetIsPhotosDownloaded(row.photos);
    EXPECT_EQ(GetFirstFailureText(row.connected, "Username or Password is invalid!", state), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FirstFailureTest,
    ::testing::Values(
        FailureRow{"NoConnection", false, true, true, true, true, true,
                   "Failed: No Connection Username or Password is invalid!"},
        FailureRow{"ClassMappings", true, false, false, false, false, false, "Failed: Class Mappings not loaded"},
        FailureRow{"Catalogs", true, true, false, false, false, false, "Failed: Catalogs not loaded"},
        FailureRow{"Programs", true, true, true, false, false, false, "Failed: Programs not loaded"},
        FailureRow{"Files", true, true, true, true, false, false, "Failed: Files not loaded"},
        FailureRow{"Photos", true, true, true, true, true, false, "Failed: Photos not loaded"},
        // The catalogue comes before the programs although its stage runs after them.
        FailureRow{"CatalogsBeforePrograms", true, true, false, false, true, true, "Failed: Catalogs not loaded"},
        FailureRow{"NothingMissing", true, true, true, true, true, true, "Failed: "}),
    RowName());

// --- the end of a run in a real file -------------------------------------------------------------

class FinishSyncRunTest : public testing::ClientTest {
protected:
    // all sets every download flag to the same value; firstSyncDone defaults to false, so a test
    // sets it only when it needs a later run.
    struct Downloads {
        bool all;
        bool firstSyncDone = false;
    };

    // A settings row whose downloads are all done or none, and the definitions of one item class
    // and one value list stored; the registries are empty.
    void Store(Downloads downloads) {
        {
            // The block scope ends this database object once Flush has run, before the application
            // and the engine are created.
            TLocalDatabase database;
            TStrelbyObjectManager& manager = database.ObjectManager();
            auto& row = manager.New<TQOSettings>();
            row.SetUsername("anna");
            auto& state = manager.New<TQOSyncState>();
            state.SetIsClassMappingsLoaded(downloads.all);
            state.SetIsAreaItemsDownloaded(downloads.all);
            state.SetIsProgramsDownloaded(downloads.all);
            state.SetIsFilesDownloaded(downloads.all);
            state.SetIsPhotosDownloaded(downloads.all);
            state.SetIsFirstSyncDone(downloads.firstSyncDone);
            // The state is attached to the settings row; the tests read QOSYNC_STATE later, so
            // saving the row stores its state too.
            row.SetSyncState(&state);
            row.SetUserData(&manager.New<TQOUserData>());
            manager.Save(row);
            auto& valueList = manager.New<TIBF_ValueListMapping>();
            valueList.SetClassIdentifier("ZAV_LampType");
            valueList.SetColumnName("StringValue");
            valueList.SetDataType("string");
            manager.Save(valueList);
            auto& module = manager.New<TIBF_AreaItemClassMappingModule>();
            module.SetMappingModule("Lighting");
            auto& mapping = manager.New<TIBF_AreaItemClassMapping>();
            mapping.SetClassIdentifier("Lamp");
            mapping.SetTargetType(NullableString("ZAV_AreaItem"));
            // The mapping is stored through its module's list; only the module is saved.
            module.GetClassMappings().push_back(&mapping);
            manager.Save(module);
            manager.Flush();
        }
        GApplication = std::make_unique<TQOApplication>();
        // The registries start empty so a test can tell whether FinishSyncRun rebuilt them from
        // the stored definitions.
        valueListClassMappings.Initialize({});
        areaItemClassMappings.Initialize({});
        engine = TQDESyncThread::Create(service.BaseURL(), "anna", "pw");
    }
    // Teardown order: the engine goes first, then the registries are emptied so no mapping leaks
    // into the next test, then the application, then the fixture's database.
    ~FinishSyncRunTest() override {
        engine.reset();
        valueListClassMappings.Initialize({});
        areaItemClassMappings.Initialize({});
        GApplication.reset();
        objectStore.reset();
    }

    SqliteConnection Raw() {
        return SqliteConnection((dataFolder() / "ZEZAZUZ.sdb").string(), OpenMode::ExistingFile, 1000);
    }
    // Each query opens its own connection to the SQLite file, so it sees whatever the run has
    // already written.
    SqlValue Column(const std::string& sql) { return Raw().QueryValue(sql); }

    const TDateTime when = EncodeDate(2026, 12, 13) + EncodeTime(10, 30, 0, 0);
    TQDESyncThreadPtr engine;
};

// A connected run with every download done returns no lines. It marks the first synchronisation,
// stores the log verbatim and the run time, and rebuilds both registries from the stored item
// class and value list.
TEST_F(FinishSyncRunTest, AllDownloadsMarkTheFirstSynchronisationAndRebuildTheRegistries) {
    Store({.all = true});
    engine->isConnected = true;
    EXPECT_EQ(FinishSyncRun(*engine, "User: anna\r\nConnected to server\r\n", when), Lines{});
    EXPECT_EQ(std::get<int64_t>(Column("SELECT IS_FIRST_SYNC_DONE FROM QOSYNC_STATE")), 1);
    EXPECT_EQ(std::get<std::string>(Column("SELECT LAST_SYNC_LOG FROM QOSETTINGS")),
              "User: anna\r\nConnected to server\r\n");
    EXPECT_EQ(GApplication->StartupObject().Settings()->GetLastSync().value, when);
    EXPECT_NE(areaItemClassMappings.GetMapping("Lamp"), nullptr);
    EXPECT_TRUE(valueListClassMappings.GetHasMapping("ZAV_LampType"));
}

// A failed first run still stores the time and the log but leaves the first-sync flag at 0 and the
// registries empty. The second call, now connected, names the first missing download instead,
// because every flag is still false.
TEST_F(FinishSyncRunTest, AFailedFirstRunStoresTimeAndLogAndAnswersTheSummary) {
    Store({.all = false});
    engine->isConnected = false;
    engine->errorString = "Username or Password is invalid!";
    EXPECT_EQ(FinishSyncRun(*engine, "log\r\n", when),
              (Lines{"Failed: No Connection Username or Password is invalid!", "Try again or contact support."}));
    EXPECT_EQ(std::get<int64_t>(Column("SELECT IS_FIRST_SYNC_DONE FROM QOSYNC_STATE")), 0);
    EXPECT_EQ(std::get<std::string>(Column("SELECT LAST_SYNC_LOG FROM QOSETTINGS")), "log\r\n");
    EXPECT_EQ(GApplication->StartupObject().Settings()->GetLastSync().value, when);
    EXPECT_EQ(areaItemClassMappings.GetMapping("Lamp"), nullptr) << "no rebuild before the first synchronisation";

    engine->isConnected = true;
    EXPECT_EQ(FinishSyncRun(*engine, "log\r\n", when),
              (Lines{"Failed: Class Mappings not loaded", "Try again or contact support."}));
}

// Once the first synchronisation is done, a failing run returns no lines and leaves the flag at 1.
TEST_F(FinishSyncRunTest, AFailingLaterRunAddsNoSummary) {
    Store({.all = false, .firstSyncDone = true});
    engine->isConnected = false;
    EXPECT_EQ(FinishSyncRun(*engine, "", when), Lines{});
    EXPECT_EQ(std::get<int64_t>(Column("SELECT IS_FIRST_SYNC_DONE FROM QOSYNC_STATE")), 1);
}

}  // namespace
}  // namespace dral
