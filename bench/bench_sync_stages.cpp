// A whole download run against the loopback fake service into a new local database: Connect,
// GetUser, GetDefinitions, GetPrograms, GetAreaItems (a 10,000-row catalogue), GetFiles (one
// generated audit file of 1,000 area items), PostDownloadActivities and DisConnect. The figures
// are the run's time and, as counters, each stage's share in milliseconds.
// Target: the run in 3 s or less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/scratch_data.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/worker_thread.h"
#include "model/settings.h"
#include "platform/log.h"
#include "sync/qde_sync_thread.h"
#include "tests/fakeservice/fake_service.h"
#include "tests/fixtures/main_thread_queue.h"
#include "tests/fixtures/zip_archive.h"

namespace dral {
namespace {

using Clock = std::chrono::steady_clock;

// Formats the kind as eight decimal digits and n as twelve, so each kind keeps its own number
// family; for example, Guid(3, 205) gives "{00000003-0000-0000-0000-000000000205}".
std::string Guid(int kind, int n) {
    char text[64];
    std::snprintf(text, sizeof text, "{%08d-0000-0000-0000-%012d}", kind, n);
    return text;
}

// One audit file of ten areas with 100 items each.
std::string GeneratedAuditFile() {
    // The file object takes "$id" 1, which every area refers back to through "$ref"; the text is
    // built by hand as one JSON string.
    std::string text = R"({"$typename":"ZAV_File","$id":1,"$selfcontained":true,"ID":")" + Guid(1, 1) +
                       R"(","FileID":"B-1","FileType":"SiteAssessmentData","Areas":[)";
    // One counter hands out every later "$id": area 0 takes 2 and its items 3 to 102, area 1 takes
    // 103, and so on, up to 1,010 in the last area.
    int id = 2;
    for (int area = 0; area < 10; ++area) {
        const int areaId = id++;
        // A comma goes only before the second and later elements, and likewise for items below.
        if (area) text += ",";
        text += R"({"$typename":"ZAV_Area","$id":)" + std::to_string(areaId) + R"(,"ID":")" + Guid(2, area) +
                R"(","Name":"Area )" + std::to_string(area) + R"(","File":{"$ref":1},"AreaItems":[)";
        // Item GUIDs use area * 100 + item, so the 1,000 items get the distinct numbers 0 to 999.
        for (int item = 0; item < 100; ++item) {
            if (item) text += ",";
            text += R"({"$typename":"ZAV_AreaItem","$id":)" + std::to_string(id++) + R"(,"ID":")" +
                    Guid(3, area * 100 + item) + R"(","ClassIdentifier":"Lamp","Name":"Troffer","F1":60,)" +
                    R"("S100_1":"LED","Area":{"$ref":)" + std::to_string(areaId) + R"(},"ControlledItems":[]})";
        }
        // Closes this area's AreaItems array and the area object; the return then closes Areas and
        // the file object.
        text += "]}";
    }
    return text + "]}";
}

// Every searchIndex.csv line carries the same GUID that begins its Lamp.csv row, so the 10,000
// rows of the two files correspond one to one before they are zipped.
std::string Catalogue() {
    std::string index, lamps;
    for (int row = 0; row < 10000; ++row) {
        const std::string id = Guid(4, row);
        index += "lamp " + std::to_string(row) + ",Lamp," + id + ",x,Lamp " + std::to_string(row) + "\r\n";
        lamps += id + ",a,b,c,d,\"{}\"\r\n";
    }
    return testing::BuildZip({{"searchIndex.csv", index}, {"Lamp.csv", lamps}});
}

// Registers the account that the engine signs in with and a canned reply for each method and path
// the run's stages request.
void Serve(testing::TFakeService& service) {
    testing::FakeAccount account;
    account.userName = "bench";
    account.password = "pw";
    account.userID = "U-1";
    account.fullName = "Bench";
    service.AddAccount(account);
    // The content type defaults to JSON; only the catalogue is served as "application/zip".
    auto reply = [](std::string body, std::string type = "application/json") {
        testing::FakeResponse response;
        response.body = std::move(body);
        response.contentType = std::move(type);
        return response;
    };
    service.SetReply("GET", "ValueListTypes", reply(R"([{"ClassIdentifier":"ZAV_LampType","ColumnName":"StringValue"}])"));
    service.SetReply("GET", "AreaItemTypes/MappingGroups",
                     reply(R"([{"MappingModule":"Lighting","ClassMappings":[{"TargetType":"ZAV_AreaItem",)"
                           R"("ClassIdentifier":"Lamp","Properties":[{"Name":"Watts","ColumnName":"F1"}]}]}])"));
    service.SetReply("GET", "Programs/AssignedPrograms",
                     reply("[{\"id\":\"" + Guid(5, 1) + "\"},{\"id\":\"" + Guid(5, 2) + "\"}]"));
    service.SetReply("GET", "Programs/Program", reply(R"({"title":"Program","ProgramLookupTables":"{}"})"));
    service.SetReply("GET", "AreaItems/AreaItemsForUserAsZIP", reply(Catalogue(), "application/zip"));
    // The listing names the file "B-1", the same FileID that the generated audit file carries.
    service.SetReply("GET", "Files/AssignedFiles", reply(R"([{"id":"B-1","fileInfo":{"fileType":"SiteAssessmentData"}}])"));
    service.SetReply("GET", "Files/File", reply(GeneratedAuditFile()));
    service.SetReply("PUT", "FileActivities/Activity", reply("{}"));
}

// Records when each stage starts and adds the elapsed milliseconds at its end; an end with no
// recorded start adds nothing, and a stage run twice adds both times to its total.
class StageClock {
public:
    void OnStart(TQDESyncThread&, TQDESyncStage, TQDESyncStage current, bool) { started_[current] = Clock::now(); }
    void OnEnd(TQDESyncThread&, TQDESyncStage, TQDESyncStage current, bool) {
        const auto found = started_.find(current);
        if (found != started_.end())
            spent[current] += std::chrono::duration<double, std::milli>(Clock::now() - found->second).count();
    }
    void OnDone(TQDESyncThread&) { done = true; }
    static void Discard(void*, std::string_view) {}

    std::map<TQDESyncStage, double> spent;
    bool done = false;

private:
    std::map<TQDESyncStage, Clock::time_point> started_;
};

void BM_DownloadRun(benchmark::State& state) {
    // Log lines are dropped during the run, and the previous sink is restored at the end.
    const TLogSink previousSink = SetLogSink(TLogSink{&StageClock::Discard, nullptr});
    testing::TFakeService service;
    Serve(service);
    testing::MainThreadQueue queue;
    ScratchData scratch;
    std::map<TQDESyncStage, double> spent;
    bool success = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration starts from an empty data folder; the database exists only inside the
        // block below, so it is gone before the engine opens its own.
        scratch.Reset();
        {
            TLocalDatabase database;
            TStrelbyObjectManager& manager = database.ObjectManager();
            auto& row = manager.New<TQOSettings>();
            row.SetUsername("bench");
            row.SetSyncState(&manager.New<TQOSyncState>());
            row.SetUserData(&manager.New<TQOUserData>());
            manager.Save(row);
        }
        GApplication = std::make_unique<TQOApplication>();
        StageClock clock;
        TQDESyncThreadPtr engine = TQDESyncThread::Create(service.BaseURL(), "bench", "pw");
        engine->maxRetryCount = 0;
        engine->SetOnStageStart(MakeCallback<&StageClock::OnStart>(&clock));
        engine->SetOnStageEnd(MakeCallback<&StageClock::OnEnd>(&clock));
        engine->SetOnDone(MakeCallback<&StageClock::OnDone>(&clock));
        engine->SetStages({qdessConnect, qdessGetUser, qdessGetDefinitions, qdessGetPrograms, qdessGetAreaItems,
                           qdessGetFiles, qdessPostDownloadActivities, qdessDisConnect});
        state.ResumeTiming();

        engine->Execute();
        // The stage callbacks run on this thread as the queue is drained; the wait ends when
        // OnDone sets done, or after 120 seconds.
        queue.DrainUntil([&] { return clock.done; }, std::chrono::seconds(120));

        state.PauseTiming();
        // Once one run fails, success stays false, and the whole benchmark is skipped after the
        // loop.
        success = success && engine->Success();
        // Per-stage totals are summed over all iterations and divided by the iteration count
        // below, so each counter is the mean milliseconds per run.
        for (const auto& [stage, ms] : clock.spent) spent[stage] += ms;
        engine.reset();
        // A worker thread still running would outlive the application it reports to.
        if (!TWorkerThreads::WaitForAll(Clock::now() + std::chrono::seconds(10))) success = false;
        // The application and the object store are freed outside the timing, only after every
        // worker has ended.
        GApplication.reset();
        objectStore.reset();
        state.ResumeTiming();
    }
    if (!success) state.SkipWithError("a run failed");
    // Names are looked up by the stage's numeric value, so this table's order has to follow the
    // order of TQDESyncStage's values.
    static const char* const kNames[] = {"None", "Connect", "GetUser", "Register", "GetDefinitions", "GetValueListItems",
                                         "GetAreaItems", "GetPrograms", "GetFiles", "GetSpecificFile", "GetPhotos",
                                         "UpdateAreaItems", "UpdateValueLists", "PostFiles", "PostCurrentFile",
                                         "PostPhotos", "PostCurrentFilePhotos", "RehashFiles", "DisConnect",
                                         "PostDownloadActivities", "PostUploadActivities", "GetLogos", "UpdateUser",
                                         "SendEmail"};
    for (const auto& [stage, ms] : spent)
        state.counters[std::string(kNames[stage]) + "_ms"] = ms / static_cast<double>(state.iterations());
    SetLogSink(previousSink);
}
// Three runs only, each measured in wall-clock time.
BENCHMARK(BM_DownloadRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace dral
