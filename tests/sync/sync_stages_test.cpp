// The synchronisation stages that fill the local database, run by the engine on its worker
// against the loopback fake service, with a real SQLite file and a scratch data folder: a full
// download run and a second one over it, the failures that must leave old or new sets, and the
// stages no stage list of the program schedules.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/worker_thread.h"
#include "model/audit_file.h"
#include "model/class_mapping.h"
#include "model/program.h"
#include "model/settings.h"
#include "platform/file_contents.h"
#include "platform/log.h"
#include "sync/qde_sync_thread.h"
#include "tests/fixtures/fixture_file.h"
#include "tests/fixtures/main_thread_queue.h"
#include "tests/fixtures/table_rows.h"
#include "tests/fixtures/zip_archive.h"
#include "tests/localdb/local_database_fixture.h"
#include "tests/sync/stage_run_fixture.h"

namespace dral::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// The first program is the one the audit files refer to.
constexpr char kProgram1[] = "{00000000-0000-0000-0000-000000000009}";
// Assigned alongside kProgram1, but no audit file refers to it.
constexpr char kProgram2[] = "{22222222-2222-2222-2222-222222222222}";

// A second audit file that shares the program, the utility {...0005}, the area {...000B} and
// the items below it with two_areas.json.
std::string SecondAuditFile() {
    std::string text = ReadFixtureFile("audit_files/two_areas.json");
    auto replace = [&](const std::string& from, const std::string& to) {
        // Each search resumes after the inserted text, so a replacement is never scanned again in
        // the same pass.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    // New identities for the rest.
    for (int n : {1, 3, 4, 6, 7, 8}) {
        char from[64], to[64];
        // A one-digit n turns, for example, {…000000000001} into {…000000000201}. Digits 2, 5 and
        // 9 are not in the list and keep their identities.
        std::snprintf(from, sizeof from, "{00000000-0000-0000-0000-00000000000%d}", n);
        std::snprintf(to, sizeof to, "{00000000-0000-0000-0000-00000000020%d}", n);
        replace(from, to);
    }
    for (int n = 10; n < 100; ++n) {
        char from[64], to[64];
        // A two-digit n turns {…000000000010} into {…000000000210}. The closing brace in the
        // pattern anchors each match to a whole identifier, so an identifier the first loop
        // rewrote, such as {…0201}, is never matched again. Identifiers holding hex letters, such
        // as {…000B}, are never matched.
        std::snprintf(from, sizeof from, "{00000000-0000-0000-0000-0000000000%d}", n);
        std::snprintf(to, sizeof to, "{00000000-0000-0000-0000-0000000002%d}", n);
        replace(from, to);
    }
    // The second file gets its own FileID; the test at the full run reads 1043 back from {…0201}.
    replace("\"FileID\":\"1042\"", "\"FileID\":\"1043\"");
    return text;
}

class SyncStagesTest : public StageRunTest {
protected:
    SyncStagesTest() { ServeFixtures(); }

    void ServeFixtures() {
        // Two value list types, each naming the column its items are read from. The value list
        // stage later writes one CSV per type from that column.
        service.SetReply("GET", "ValueListTypes",
                         Reply(R"([{"ClassIdentifier":"ZAV_LampType","ColumnName":"StringValue","DataType":"string"},)"
                               R"({"ClassIdentifier":"ZAV_Watts","ColumnName":"FloatValue","DataType":"float"}])"));
        // Two modules with one class mapping each, and two properties in all (Lamp has two, Office
        // Building none). This gives the counts of 2 the full run checks.
        service.SetReply("GET", "AreaItemTypes/MappingGroups",
                         Reply(R"([{"MappingModule":"Lighting","ClassMappings":[{"TargetType":"ZAV_AreaItem",)"
                               R"("ClassIdentifier":"Lamp","DisplayGroups":"General","IsControl":false,"Properties":[)"
                               R"({"Name":"Watts","ColumnName":"F1","DataType":"float","IsReadOnly":true},)"
                               R"({"Name":"Type","ColumnName":"S100_1","ValueListClassType":"ZAV_LampType"}]}]},)"
                               R"({"MappingModule":"Files","ClassMappings":[{"TargetType":"ZAV_File",)"
                               R"("ClassIdentifier":"Office Building","Properties":[]}]}])"));
        service.SetReply("GET", "Programs/AssignedPrograms",
                         Reply(std::string("[{\"id\":\"") + kProgram1 + "\"},{\"id\":\"" + kProgram2 + "\"}]"));
        // Each program comes from the same fixture but is titled with the requested id, so a test
        // can tell the stored programs apart by title.
        service.SetHandler("GET", "Programs/Program", [](const FakeRequest& request, FakeResponse& response) {
            nlohmann::json program = nlohmann::json::parse(ReadFixtureFile("service/program.json"));
            program["title"] = "Program " + request.Param("id");
            program["ProgramLookupTables"] = "{\"tables\":[]}";
            program["Logos"] = {{"items", {{{"utilityName", "City Power"}, {"logoFilename", "city.png"}}}}};
            response.body = program.dump();
        });
        // The catalogue arrives as a zip; the full run checks that its Lamp.csv ends up in the CSV
        // folder.
        service.SetReply("GET", "AreaItems/AreaItemsForUserAsZIP",
                         Reply(BuildZip({{"searchIndex.csv", "lamp,Lamp,{00000000-0000-0000-0000-0000000000AA},x,Troffer\r\n"},
                                         {"Lamp.csv", "{00000000-0000-0000-0000-0000000000AA},a,b,c,d,\"{}\"\r\n"}}),
                               "application/zip"));
        service.SetReply("GET", "Files/AssignedFiles",
                         Reply(R"([{"id":"F-1","fileInfo":{"fileType":"SiteAssessmentData"}},)"
                               R"({"id":"F-2","fileInfo":{"fileType":"ProposalData"}}])"));
        // F-1 gets the original audit file; any other id gets the rewritten copy that shares some
        // objects with it.
        service.SetHandler("GET", "Files/File", [](const FakeRequest& request, FakeResponse& response) {
            response.body = request.Param("id") == "F-1" ? ReadFixtureFile("audit_files/two_areas.json") : SecondAuditFile();
        });
        service.SetReply("PUT", "FileActivities/Activity", Reply("{}"));
        service.SetReply("PUT", "Email", Reply("{}"));
        // The second item has no FloatValue and the third has an empty StringValue and only an
        // IntegerValue. The value list test expects an empty line and zeros for these.
        service.SetReply("GET", "ValueListItems",
                         Reply(R"([{"StringValue":"LED","FloatValue":1.5},{"StringValue":"Halogen \u00e9"},)"
                               R"({"StringValue":"","IntegerValue":4}])"));
    }

    // Every download stage except the value lists, which is why IS_VALUE_LISTS_DOWNLOADED stays 0
    // after it.
    std::vector<TQDESyncStage> FullRun() {
        return {qdessConnect,     qdessGetUser,  qdessGetDefinitions,         qdessGetPrograms,
                qdessGetAreaItems, qdessGetFiles, qdessPostDownloadActivities, qdessDisConnect};
    }
    std::string Text(const std::string& sql) {
        SqlValue value = Raw().QueryValue(sql);
        // NULL and numeric results read as an empty string.
        return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "";
    }
    // integrity_check and foreign_key_check of the file.
    void ExpectSoundFile() {
        SqliteConnection raw = Raw();
        EXPECT_EQ(std::get<std::string>(raw.QueryValue("PRAGMA integrity_check")), "ok");
        SqliteStatement check = raw.Prepare("PRAGMA foreign_key_check");
        // foreign_key_check returns one row per violation, and its first column is the table, so
        // any row is a failure.
        EXPECT_FALSE(check.Step()) << "a dangling key in " << check.ColumnText(0);
    }

};

TEST_F(SyncStagesTest, AFullRunFillsTheDatabaseAndASecondRunReusesTheStoredObjects) {
    Lines lines = Run(FullRun());
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // After a whole run, each of the stages the run scheduled has set its flag.
    for (const char* flag : {"IS_CLASS_MAPPINGS_LOADED", "IS_PROGRAMS_DOWNLOADED", "IS_AREA_ITEMS_DOWNLOADED",
                             "IS_FILES_DOWNLOADED"})
        EXPECT_EQ(Flag(flag), 1) << flag;
    EXPECT_EQ(Flag("IS_USER_LOADED"), 1);
    EXPECT_EQ(Flag("IS_VALUE_LISTS_DOWNLOADED"), 0) << "not scheduled";
    EXPECT_EQ(Text("SELECT EMAIL FROM QOUSER_DATA"), "anna@example.invalid");
    EXPECT_EQ(Text("SELECT EXTERNAL_SYSTEM_USER_ID FROM QOUSER_DATA"), "ext-old");
    // Definitions and the registries built from them.
    EXPECT_EQ(CountRows("ZAV_VALUE_LIST_MAPPING"), 2);
    EXPECT_EQ(CountRows("ZAV_AREA_ITEM_CLASS_MAPPING_MODULE"), 2);
    EXPECT_EQ(CountRows("ZAV_AREA_ITEM_CLASS_MAPPING"), 2);
    EXPECT_EQ(CountRows("ZAV_MAPPING_PROPERTY"), 2);
    EXPECT_EQ(Text("SELECT TARGET_TYPE FROM ZAV_AREA_ITEM_CLASS_MAPPING WHERE CLASS_IDENTIFIER = 'Office Building'"),
              "ZAV_File");
    // Programs under the descriptors' identifiers, in their order.
    EXPECT_EQ(CountRows("ZAV_PROGRAM"), 2);
    EXPECT_EQ(Text(std::string("SELECT TITLE FROM ZAV_PROGRAM WHERE ZAV_Program_ID = '") + kProgram2 + "'"),
              std::string("Program ") + kProgram2);
    EXPECT_EQ(Text(std::string("SELECT PROGRAM_LOOKUP_TABLES FROM ZAV_PROGRAM WHERE ZAV_Program_ID = '") + kProgram1 + "'"),
              "{\"tables\":[]}");
    EXPECT_NE(Text(std::string("SELECT LOGOS FROM ZAV_PROGRAM WHERE ZAV_Program_ID = '") + kProgram1 + "'").find("city.png"),
              std::string::npos);
    // Catalogue and audit files, with the service's identifiers.
    EXPECT_TRUE(std::filesystem::exists(csvFolder() / "Lamp.csv"));
    EXPECT_EQ(CountRows("ZAV_FILE"), 2);
    EXPECT_EQ(Text("SELECT FILE_ID FROM ZAV_FILE WHERE ZAV_File_ID = '{00000000-0000-0000-0000-000000000201}'"), "1043");
    // The shared area is one row, read by both files of the run with one reader.
    EXPECT_EQ(CountRows("ZAV_AREA"), 3);
    EXPECT_EQ(CountRows("ZAV_UTILITY"), 3);
    // The log line shows the files' program was found already stored by the programs stage instead
    // of being created again.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "log Object is already in DB: TIBF_Program"), lines.end())
        << "the files refer to a downloaded program";
    const std::vector<FakeJournalEntry> journal = service.Journal();
    int activities = 0;
    for (const FakeJournalEntry& entry : journal)
        if (entry.resource == "FileActivities/Activity") ++activities;
    // One activity PUT per downloaded audit file.
    EXPECT_EQ(activities, 2);
    ExpectSoundFile();

    // The second run finds the stored objects and keeps the service's identifiers.
    const int64_t areas = CountRows("ZAV_AREA");
    lines = Run(FullRun());
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "log Object is already in DB: TIBF_Area"), lines.end());
    EXPECT_EQ(CountRows("ZAV_FILE"), 2);
    EXPECT_EQ(CountRows("ZAV_AREA"), areas);
    EXPECT_EQ(CountRows("ZAV_PROGRAM"), 2);
    EXPECT_EQ(CountRows("ZAV_VALUE_LIST_MAPPING"), 2);
    EXPECT_EQ(CountRows("ZAV_AREA_ITEM_CLASS_MAPPING"), 2);
    EXPECT_EQ(CountRows("ZAV_MAPPING_PROPERTY"), 2);
    ExpectSoundFile();
    // Nothing the run showed or logged carries a secret.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("ext-password-9"), std::string::npos) << line;
        EXPECT_EQ(line.find("accessToken"), std::string::npos) << line;
    }
}

TEST_F(SyncStagesTest, AProgramThatFailsLeavesNoProgramAndTheFlagFalse) {
    Run({qdessConnect, qdessGetPrograms});
    ASSERT_EQ(CountRows("ZAV_PROGRAM"), 2);
    ASSERT_EQ(Flag("IS_PROGRAMS_DOWNLOADED"), 1);
    // kAlways makes every Programs/Program request fail, not just the first.
    service.AddFault("GET", "Programs/Program", FakeFault::WithStatus(500), kAlways);
    Run({qdessConnect, qdessGetPrograms});
    EXPECT_FALSE(engine->Success());
    // The failed programs stage leaves no programs instead of the earlier set, and clears the flag
    // with them.
    EXPECT_EQ(CountRows("ZAV_PROGRAM"), 0);
    EXPECT_EQ(Flag("IS_PROGRAMS_DOWNLOADED"), 0);
    ExpectSoundFile();
}

// A program the service no longer assigns while a stored audit file still refers to it stays
// stored, and the run goes on: the program the file came with, or the empty one stored for the
// file when its program was not assigned. Before, the replaced set left the file's key dangling,
// the programs stage raised, and every later run stopped there.
struct WithdrawnProgramRow {
    const char* name;
    // The programs the first run gets; the second gets kProgram3 alone.
    std::vector<std::string> firstAssigned;
    // The title the kept program has: the downloaded one's, or none for the empty one.
    std::string keptTitle;
    // Lets googletest print a row by its name.
    friend void PrintTo(const WithdrawnProgramRow& row, std::ostream* os) { PrintRow(os, row.name); }
};

constexpr char kProgram3[] = "{33333333-3333-3333-3333-333333333333}";

class WithdrawnProgramTest : public SyncStagesTest, public ::testing::WithParamInterface<WithdrawnProgramRow> {
protected:
    // Replaces the AssignedPrograms reply so the next run gets exactly these ids.
    void Assign(const std::vector<std::string>& ids) {
        nlohmann::json descriptors = nlohmann::json::array();
        for (const std::string& id : ids) descriptors.push_back({{"id", id}});
        service.SetReply("GET", "Programs/AssignedPrograms", Reply(descriptors.dump()));
    }
    std::vector<std::string> StoredPrograms() {
        std::vector<std::string> ids;
        SqliteConnection raw = Raw();
        // Ordered by id so the comparison below does not depend on storage order; kProgram1 sorts
        // before kProgram3.
        SqliteStatement select = raw.Prepare("SELECT ZAV_Program_ID FROM ZAV_PROGRAM ORDER BY ZAV_Program_ID");
        while (select.Step()) ids.push_back(select.ColumnText(0));
        return ids;
    }
};

TEST_P(WithdrawnProgramTest, StaysWhileAFileRefersToItAndTheRunGoesOn) {
    const WithdrawnProgramRow& row = GetParam();
    Assign(row.firstAssigned);
    Run(FullRun());
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // The file refers to kProgram1 in both rows, even when that program was never assigned.
    ASSERT_EQ(Text("SELECT ZAV_File_Program_ID FROM ZAV_FILE WHERE ZAV_File_ID = '{00000000-0000-0000-0000-000000000001}'"),
              kProgram1);

    Assign({kProgram3});
    // Clearing the journal makes the activity count below cover the second run only.
    service.ClearJournal();
    Run(FullRun());
    EXPECT_TRUE(engine->Success()) << engine->errorString;
    // The withdrawn program no file refers to is gone; the files' one stays as it was stored.
    EXPECT_EQ(StoredPrograms(), (std::vector<std::string>{kProgram1, kProgram3}));
    EXPECT_EQ(Text(std::string("SELECT TITLE FROM ZAV_PROGRAM WHERE ZAV_Program_ID = '") + kProgram1 + "'"),
              row.keptTitle);
    EXPECT_EQ(Flag("IS_PROGRAMS_DOWNLOADED"), 1);
    EXPECT_EQ(Flag("IS_FILES_DOWNLOADED"), 1);
    int activities = 0;
    // The bool comparison adds 1 for each activity entry.
    for (const FakeJournalEntry& entry : service.Journal()) activities += entry.resource == "FileActivities/Activity";
    EXPECT_EQ(activities, 2) << "the stages after the programs ran";
    ExpectSoundFile();
}

// One row where kProgram1 was downloaded and kept with its title, one where it was never assigned
// and only the empty program exists.
INSTANTIATE_TEST_SUITE_P(
    SyncStages, WithdrawnProgramTest,
    ::testing::Values(WithdrawnProgramRow{"AssignedBefore", {kProgram1, kProgram2}, std::string("Program ") + kProgram1},
                      WithdrawnProgramRow{"NeverAssigned", {kProgram2}, ""}),
    RowName());

TEST_F(SyncStagesTest, DefinitionsFailingAtTheValueListTypesKeepTheStoredMappings) {
    Run({qdessConnect, qdessGetDefinitions});
    ASSERT_EQ(CountRows("ZAV_VALUE_LIST_MAPPING"), 2);
    // With ValueListTypes failing, the definitions stage must keep what the first run stored.
    service.AddFault("GET", "ValueListTypes", FakeFault::WithStatus(404), kAlways);
    service.ClearJournal();
    const Lines lines = Run({qdessConnect, qdessGetDefinitions});
    EXPECT_FALSE(engine->Success());
    EXPECT_EQ(CountRows("ZAV_VALUE_LIST_MAPPING"), 2);
    EXPECT_EQ(CountRows("ZAV_AREA_ITEM_CLASS_MAPPING_MODULE"), 2);
    EXPECT_EQ(Flag("IS_CLASS_MAPPINGS_LOADED"), 0);
    // MappingGroups is never requested, so the stage stops at its first failing request.
    for (const FakeJournalEntry& entry : service.Journal()) EXPECT_NE(entry.resource, "AreaItemTypes/MappingGroups");
    ExpectSoundFile();
}

TEST_F(SyncStagesTest, AReaderErrorInTheSecondFileKeepsTheOldFiles) {
    Run(FullRun());
    ASSERT_EQ(CountRows("ZAV_FILE"), 2);
    const int64_t areas = CountRows("ZAV_AREA");
    service.SetHandler("GET", "Files/File", [](const FakeRequest& request, FakeResponse& response) {
        if (request.Param("id") == "F-1") {
            response.body = ReadFixtureFile("audit_files/two_areas.json");
            return;
        }
        // An area item whose identifier does not read: the reader raises in the second file.
        std::string text = SecondAuditFile();
        // This is the rewrite of {…0008} made by SecondAuditFile, so the find relies on that
        // rewrite having taken place.
        const std::string id = "{00000000-0000-0000-0000-000000000208}";
        text.replace(text.find(id), id.size(), "not-an-identifier");
        response.body = text;
    });
    Run({qdessConnect, qdessGetFiles});
    EXPECT_FALSE(engine->Success());
    EXPECT_EQ(CountRows("ZAV_FILE"), 2);
    EXPECT_EQ(CountRows("ZAV_AREA"), areas);
    // The old second file is still stored with its FileID 1043, so the failed run replaced
    // nothing.
    EXPECT_EQ(Text("SELECT FILE_ID FROM ZAV_FILE WHERE ZAV_File_ID = '{00000000-0000-0000-0000-000000000201}'"), "1043");
    EXPECT_EQ(Flag("IS_FILES_DOWNLOADED"), 1) << "the exception ends the run; the old set is whole";
    ExpectSoundFile();
}

TEST_F(SyncStagesTest, AReaderErrorInTheSecondFileKeepsNeitherFile) {
    service.SetHandler("GET", "Files/File", [](const FakeRequest& request, FakeResponse& response) {
        // The second text is cut-off JSON. With no earlier run there is no old set, so nothing of
        // the first file may stay either.
        response.body = request.Param("id") == "F-1" ? ReadFixtureFile("audit_files/two_areas.json") : "{\"$typename\":";
    });
    Run({qdessConnect, qdessGetFiles});
    EXPECT_FALSE(engine->Success());
    EXPECT_EQ(CountRows("ZAV_FILE"), 0);
    EXPECT_EQ(CountRows("ZAV_AREA"), 0);
    EXPECT_EQ(Flag("IS_FILES_DOWNLOADED"), 0);
    ExpectSoundFile();
}

// The files client refuses texts that are no JSON object; an object that is no entity reads as
// nothing.
TEST_F(SyncStagesTest, ATextThatGivesNoFileIsSkippedAndLeftOutOfTheFileList) {
    service.SetHandler("GET", "Files/File", [](const FakeRequest& request, FakeResponse& response) {
        // The text is a JSON object without an entity, unlike the cut-off text of the test before.
        response.body = request.Param("id") == "F-1" ? ReadFixtureFile("audit_files/two_areas.json") : "{\"note\":1}";
    });
    const Lines lines = Run({qdessConnect, qdessGetFiles, qdessPostDownloadActivities});
    EXPECT_TRUE(engine->Success()) << engine->errorString << "\n" << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "progress File F-2 is no audit file; skipped"), lines.end());
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);
    // Only F-1 enters the file list, so the activities stage posts for it alone.
    ASSERT_EQ(engine->fileIDs->Count(), 1);
    std::vector<std::string> posted;
    for (const FakeJournalEntry& entry : service.Journal())
        if (entry.resource == "FileActivities/Activity") posted.push_back(entry.body);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_NE(posted[0].find("F-1"), std::string::npos);
}

TEST_F(SyncStagesTest, TheValueListStageWritesOneFilePerMapping) {
    Run({qdessConnect, qdessGetDefinitions, qdessGetValueListItems});
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    // One line per item from StringValue: "LED", the é as UTF-8, then an empty line for the empty
    // string.
    EXPECT_EQ(ReadWholeFile((csvFolder() / "ZAV_LampType.csv").string()).value_or("?"),
              "LED\r\nHalogen \xc3\xa9\r\n\r\n");
    // One line per item from FloatValue: 1.5, then 0 for the second item, which has none, and 0
    // for the third, whose IntegerValue is not read.
    EXPECT_EQ(ReadWholeFile((csvFolder() / "ZAV_Watts.csv").string()).value_or("?"), "1.5\r\n0\r\n0\r\n");
    EXPECT_EQ(Flag("IS_VALUE_LISTS_DOWNLOADED"), 1);
}

TEST_F(SyncStagesTest, GetSpecificFileWithoutAnIdentifierFails) {
    // No file id was given to the engine, so the stage reports it and fails.
    const Lines lines = Run({qdessConnect, qdessGetSpecificFile});
    EXPECT_FALSE(engine->Success());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "progress Missing fileid during GetSpecificFile"), lines.end());
}

TEST_F(SyncStagesTest, TheSmallStagesSucceed) {
    Run({qdessConnect, qdessRegister, qdessRehashFiles, qdessUpdateUser, qdessSendEmail});
    EXPECT_TRUE(engine->Success()) << engine->errorString;
}

// --- faults on every endpoint -------------------------------------------------------------------

struct FaultRow {
    const char* method;
    const char* resource;
    const char* kind;
};

// Any kind not listed, "malformed" here, falls through to malformed JSON. The 1500 ms delay
// exceeds the 400 ms read timeout the fault test sets.
FakeFault FaultOf(const std::string& kind) {
    if (kind == "401") return FakeFault::WithStatus(401);
    if (kind == "404") return FakeFault::WithStatus(404);
    if (kind == "500") return FakeFault::WithStatus(500);
    if (kind == "time-out") return FakeFault::Delayed(std::chrono::milliseconds(1500));
    if (kind == "closed") return FakeFault::Of(FakeFault::Kind::CloseBeforeStatusLine);
    if (kind == "closed mid-body") return FakeFault::Of(FakeFault::Kind::CloseMidBody);
    if (kind == "truncated") return FakeFault::Of(FakeFault::Kind::TruncatedBody);
    return FakeFault::Of(FakeFault::Kind::MalformedJson);
}

// 11 endpoints times 8 kinds give 88 rows.
std::vector<FaultRow> FaultRows() {
    static const std::pair<const char*, const char*> kEndpoints[] = {
        {"POST", "Tokens/Token"},
        {"GET", "Users/User"},
        {"GET", "ValueListTypes"},
        {"GET", "AreaItemTypes/MappingGroups"},
        {"GET", "Programs/AssignedPrograms"},
        {"GET", "Programs/Program"},
        {"GET", "AreaItems/AreaItemsForUserAsZIP"},
        {"GET", "Files/AssignedFiles"},
        {"GET", "Files/File"},
        {"PUT", "FileActivities/Activity"},
        {"DELETE", "Tokens/Token"}};
    static const char* const kKinds[] = {"401", "404", "500", "time-out", "closed", "closed mid-body", "truncated",
                                         "malformed"};
    std::vector<FaultRow> rows;
    for (const auto& [method, resource] : kEndpoints)
        for (const char* kind : kKinds) rows.push_back({method, resource, kind});
    return rows;
}

class SyncStageFaultTest : public SyncStagesTest, public ::testing::WithParamInterface<FaultRow> {
protected:
    struct Stored {
        std::map<std::string, int64_t> rows;
        std::map<std::string, int64_t> flags;
    };
    // Row counts of the download tables and the four download flags, for comparing one run's
    // outcome with another's.
    Stored Snapshot() {
        Stored stored;
        for (const char* table : {"ZAV_VALUE_LIST_MAPPING", "ZAV_AREA_ITEM_CLASS_MAPPING_MODULE",
                                  "ZAV_AREA_ITEM_CLASS_MAPPING", "ZAV_MAPPING_PROPERTY", "ZAV_PROGRAM", "ZAV_FILE",
                                  "ZAV_AREA", "ZAV_AREA_ITEM", "ZAV_UTILITY"})
            stored.rows[table] = CountRows(table);
        for (const char* flag : {"IS_CLASS_MAPPINGS_LOADED", "IS_PROGRAMS_DOWNLOADED", "IS_AREA_ITEMS_DOWNLOADED",
                                 "IS_FILES_DOWNLOADED"})
            stored.flags[flag] = Flag(flag);
        return stored;
    }
    // Every list is the clean run's set (or, before any run, none); a flag that is set has its
    // rows; the programs may be gone with their flag False.
    void ExpectOldOrNew(const Stored& clean, const Stored& before, const Stored& now) {
        for (const auto& [table, count] : now.rows) {
            // A failed programs stage may leave fewer programs than a clean run, so ZAV_PROGRAM is
            // let through when its flag is 0 and it holds no more than the clean set.
            if (table == "ZAV_PROGRAM" && now.flags.at("IS_PROGRAMS_DOWNLOADED") == 0 && count <= clean.rows.at(table))
                continue;
            // Every other table must hold exactly the clean set or the set it held before the
            // faulty run, never a mix.
            EXPECT_TRUE(count == clean.rows.at(table) || count == before.rows.at(table))
                << table << " holds " << count << " rows";
        }
        // A flag that is set must come with the clean run's rows.
        if (now.flags.at("IS_CLASS_MAPPINGS_LOADED")) {
            EXPECT_EQ(now.rows.at("ZAV_VALUE_LIST_MAPPING"), clean.rows.at("ZAV_VALUE_LIST_MAPPING"));
            EXPECT_EQ(now.rows.at("ZAV_MAPPING_PROPERTY"), clean.rows.at("ZAV_MAPPING_PROPERTY"));
        }
        if (now.flags.at("IS_PROGRAMS_DOWNLOADED")) { EXPECT_EQ(now.rows.at("ZAV_PROGRAM"), clean.rows.at("ZAV_PROGRAM")); }
        if (now.flags.at("IS_FILES_DOWNLOADED")) { EXPECT_EQ(now.rows.at("ZAV_FILE"), clean.rows.at("ZAV_FILE")); }
    }
};

TEST_P(SyncStageFaultTest, LeavesASoundFileWithOldOrNewSets) {
    const FaultRow& row = GetParam();
    // The short read timeout makes the 1500 ms "time-out" fault trip the client.
    readTimeoutMs_ = 400;
    // All counts and flags before any run, the "before" of the first faulty run.
    const Stored empty = Snapshot();

    // On an empty database.
    service.AddFault(row.method, row.resource, FaultOf(row.kind));
    Run(FullRun());
    ExpectSoundFile();
    const Stored afterFault = Snapshot();
    // Without the fault the next run must succeed and give the reference set.
    service.ClearFaults();

    // A clean run after it ends with every list and flag.
    Run(FullRun());
    ASSERT_TRUE(engine->Success()) << engine->errorString;
    const Stored clean = Snapshot();
    for (const auto& [flag, value] : clean.flags) EXPECT_EQ(value, 1) << flag;
    EXPECT_EQ(clean.rows.at("ZAV_FILE"), 2);
    EXPECT_EQ(clean.rows.at("ZAV_PROGRAM"), 2);
    // The faulty run on the empty database may only have left nothing or the clean set.
    ExpectOldOrNew(clean, empty, afterFault);

    // Over a clean run.
    service.AddFault(row.method, row.resource, FaultOf(row.kind));
    Run(FullRun());
    ExpectSoundFile();
    // Over a clean run the before and the clean sets are the same, so the faulty run must leave
    // the clean counts.
    ExpectOldOrNew(clean, clean, Snapshot());
}

INSTANTIATE_TEST_SUITE_P(EveryEndpoint, SyncStageFaultTest, ::testing::ValuesIn(FaultRows()),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                             std::string name = std::string(info.param.method) + "_" + info.param.resource + "_" +
                                                info.param.kind;
                             // googletest names allow only letters, digits and underscores, so
                             // "GET", "Programs/Program", "closed mid-body" becomes
                             // GET_Programs_Program_closed_mid_body.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// --- a run killed at every request -------------------------------------------------------------

class SyncInterruptionTest : public SyncStagesTest {
protected:
    // Removes the hook so the service does not keep calling into a finished test.
    ~SyncInterruptionTest() override { service.SetRequestHook({}); }

    // Runs the sync runner on `folder`; kills it (SIGKILL) when request `killAt` of the run
    // arrives (0: never). Answers the exit code, or -1 when it was killed.
    int RunChild(const std::filesystem::path& folder, size_t killAt) {
        service.ClearJournal();
        // The hook runs on the server's threads and may still be running for a request the
        // child abandoned when this returns: it holds its state itself, and finds no child
        // once the child is reaped, so a late call kills nothing (not even a reused pid).
        struct Child {
            std::mutex mutex;
            pid_t pid = 0;
        };
        // Shared with the hook, so the state outlives this call for any hook call still running.
        auto child = std::make_shared<Child>();
        service.SetRequestHook([child, killAt](size_t number) {
            std::lock_guard lock(child->mutex);
            if (number == killAt && child->pid > 0) ::kill(child->pid, SIGKILL);
        });
        const std::string folderText = folder.string(), url = service.BaseURL();
        // The runner gets the data folder and the service URL; argv ends with the null pointer
        // posix_spawn requires.
        std::vector<char*> argv = {const_cast<char*>(DRAL_SYNC_RUNNER), const_cast<char*>(folderText.c_str()),
                                   const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        {
            // The lock is held across the spawn, so a hook call for the child's first request
            // waits until the pid is stored and a kill at request 1 is not missed.
            std::lock_guard lock(child->mutex);
            if (::posix_spawn(&child->pid, DRAL_SYNC_RUNNER, nullptr, nullptr, argv.data(), environ) != 0) {
                child->pid = 0;
                ADD_FAILURE() << "cannot start " << DRAL_SYNC_RUNNER;
                // -2 stays apart from -1 (killed) and from any exit code.
                return -2;
            }
            pid = child->pid;
        }
        // Waited for without reaping first: until the pid is forgotten it cannot name another
        // process.
        siginfo_t ended{};
        ::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT);
        {
            std::lock_guard lock(child->mutex);
            // Cleared before reaping, so a later hook call finds no pid to kill.
            child->pid = 0;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        service.SetRequestHook({});
        // A SIGKILL from the hook shows up as a signal, so the caller sees -1.
        if (WIFSIGNALED(status)) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }

    struct State {
        std::map<std::string, int64_t> rows;
        std::map<std::string, int64_t> flags;
        bool catalogue = false;
        // The defaulted comparison lets a repaired run be compared with the clean run in one
        // expression.
        bool operator==(const State&) const = default;
    };
    // The rows and flags of the database in `folder`, after checking the file.
    State Check(const std::filesystem::path& folder) {
        State state;
        SqliteConnection raw((folder / "ZEZAZUZ.sdb").string(), OpenMode::ExistingFile, 5000);
        EXPECT_EQ(std::get<std::string>(raw.QueryValue("PRAGMA integrity_check")), "ok");
        SqliteStatement check = raw.Prepare("PRAGMA foreign_key_check");
        EXPECT_FALSE(check.Step()) << "a dangling key in " << check.ColumnText(0);
        for (const char* table : {"ZAV_VALUE_LIST_MAPPING", "ZAV_AREA_ITEM_CLASS_MAPPING_MODULE",
                                  "ZAV_AREA_ITEM_CLASS_MAPPING", "ZAV_MAPPING_PROPERTY", "ZAV_PROGRAM", "ZAV_FILE",
                                  "ZAV_AREA", "ZAV_AREA_ITEM", "ZAV_UTILITY", "QOSETTINGS"})
            state.rows[table] = std::get<int64_t>(raw.QueryValue(std::string("SELECT count(*) FROM ") + table));
        SqliteStatement flags = raw.Prepare(
            "SELECT IS_CLASS_MAPPINGS_LOADED, IS_PROGRAMS_DOWNLOADED, IS_AREA_ITEMS_DOWNLOADED, IS_FILES_DOWNLOADED, "
            "IS_USER_LOADED FROM QOSYNC_STATE");
        if (flags.Step()) {
            state.flags["mappings"] = flags.ColumnInt(0);
            state.flags["programs"] = flags.ColumnInt(1);
            state.flags["catalogue"] = flags.ColumnInt(2);
            state.flags["files"] = flags.ColumnInt(3);
            // A NULL IS_USER_LOADED counts as 0.
            state.flags["user"] = flags.IsNull(4) ? 0 : flags.ColumnInt(4);
        }
        // The catalogue flag is only believed if its CSV is present on disk.
        state.catalogue = std::filesystem::exists(folder / "CSV" / "Lamp.csv");
        return state;
    }
};

TEST_F(SyncInterruptionTest, AKillAtAnyRequestLeavesASoundFileAndAClean_RunRepairsIt) {
    const std::filesystem::path cleanFolder = scratch_ / "clean";
    ASSERT_EQ(RunChild(cleanFolder, 0), 0);
    const size_t requests = service.RequestCount();
    // More than 8 requests ensures the kills below reach well into the run.
    ASSERT_GT(requests, 8u);
    const State clean = Check(cleanFolder);
    for (const auto& [flag, value] : clean.flags) EXPECT_EQ(value, 1) << flag;

    // Each k gets a fresh folder, first filled by a clean run, then killed at request k.
    for (size_t k = 1; k <= requests; ++k) {
        SCOPED_TRACE("killed at request " + std::to_string(k));
        const std::filesystem::path folder = scratch_ / ("k" + std::to_string(k));
        // Over a first clean run: the kill meets old sets.
        ASSERT_EQ(RunChild(folder, 0), 0);
        // A kill at request k must really end the child by signal.
        EXPECT_EQ(RunChild(folder, k), -1);
        const State killed = Check(folder);
        // No flag claims what is not stored.
        if (killed.flags.at("mappings")) { EXPECT_EQ(killed.rows.at("ZAV_MAPPING_PROPERTY"), clean.rows.at("ZAV_MAPPING_PROPERTY")); }
        if (killed.flags.at("programs")) { EXPECT_EQ(killed.rows.at("ZAV_PROGRAM"), clean.rows.at("ZAV_PROGRAM")); }
        if (killed.flags.at("files")) { EXPECT_EQ(killed.rows.at("ZAV_FILE"), clean.rows.at("ZAV_FILE")); }
        if (killed.flags.at("catalogue")) { EXPECT_TRUE(killed.catalogue); }
        // These tables were whole before the kill and a whole new set has the same counts, so any
        // other count means a partial write.
        for (const char* table : {"ZAV_VALUE_LIST_MAPPING", "ZAV_MAPPING_PROPERTY", "ZAV_FILE", "ZAV_AREA", "ZAV_AREA_ITEM"})
            EXPECT_EQ(killed.rows.at(table), clean.rows.at(table)) << table << ": old set or new, both whole";
        // A following run without faults ends as a clean one.
        EXPECT_EQ(RunChild(folder, 0), 0);
        // A clean run after the kill repairs the folder to the reference state, flags, rows and
        // catalogue alike.
        EXPECT_TRUE(Check(folder) == clean);
    }
}

}  // namespace
}  // namespace dral::testing
