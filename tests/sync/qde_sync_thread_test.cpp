// The synchronisation engine on a real worker thread against the loopback fake service and a real
// SQLite file: the stage loop and its retry policy as seen on the main thread (events and
// diagnostic lines in one list), sign-in and sign-out, the exception path, the one-run rule, the
// stop at exit and freeing an engine off the main thread.
#include "sync/qde_sync_thread.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/worker_thread.h"
#include "model/settings.h"
#include "platform/log.h"
#include "sync/sync_run.h"
#include "tests/fixtures/main_thread_queue.h"
#include "tests/localdb/local_database_fixture.h"
#include "tests/sync/service_fixture.h"

namespace dral::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr std::array<const char*, kSyncStageCount> kStageNames = {
    "None",        "Connect",          "GetUser",         "Register",
    "GetDefinitions", "GetValueListItems", "GetAreaItems", "GetPrograms",
    "GetFiles",    "GetSpecificFile",  "GetPhotos",       "UpdateAreaItems",
    "UpdateValueLists", "PostFiles",   "PostCurrentFile", "PostPhotos",
    "PostCurrentFilePhotos", "RehashFiles", "DisConnect", "PostDownloadActivities",
    "PostUploadActivities", "GetLogos", "UpdateUser",     "SendEmail"};

std::string Name(TQDESyncStage stage) { return kStageNames[stage]; }
const char* Flag(bool success) { return success ? "T" : "F"; }

// The events as the main thread received them and the diagnostic lines, in one list: the worker
// waits at every event, so the order is the run's own.
class RunRecorder {
public:
    RunRecorder() : previous_(SetLogSink(MakeCallback<&RunRecorder::AddLogLine>(this))) {}
    ~RunRecorder() { SetLogSink(previous_); }

    void Attach(TQDESyncThread& engine) {
        engine.SetOnStageStart(MakeCallback<&RunRecorder::OnStageStart>(this));
        engine.SetOnStageProgress(MakeCallback<&RunRecorder::OnStageProgress>(this));
        engine.SetOnStageEnd(MakeCallback<&RunRecorder::OnStageEnd>(this));
        engine.SetOnDone(MakeCallback<&RunRecorder::OnDone>(this));
    }
    Lines Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }
    bool done = false;
    // errorString as the last stage end saw it.
    std::string errorAtLastEnd;

private:
    void OnStageStart(TQDESyncThread& sender, TQDESyncStage last, TQDESyncStage current, bool success) {
        Add("start " + Name(last) + " " + Name(current) + " " + Flag(success) + " #" +
            std::to_string(sender.CurrentStageIndex()));
    }
    void OnStageProgress(TQDESyncThread&, TQDESyncStage stage, const std::string& message, bool success) {
        Add("progress " + Name(stage) + " " + Flag(success) + " " + message);
    }
    void OnStageEnd(TQDESyncThread& sender, TQDESyncStage last, TQDESyncStage current, bool success) {
        errorAtLastEnd = sender.errorString;
        Add("end " + Name(last) + " " + Name(current) + " " + Flag(success) + " #" +
            std::to_string(sender.CurrentStageIndex()));
    }
    void OnDone(TQDESyncThread&) {
        Add("done");
        done = true;
    }
    void AddLogLine(std::string_view line) { Add("log " + std::string(line)); }
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

    TLogSink previous_;
    std::mutex mutex_;
    Lines lines_;
};

// A stage handler standing in for the stages built elsewhere: fails a number of times, always,
// or raises; or asks the service for the user record on the engine's session.
class StubStage {
public:
    enum class Mode { Fail, Raise, AskForUser };

    void Run(TSyncRun& run) {
        ++calls;
        if (mode == Mode::Raise) throw Exception("disk full");
        if (mode == Mode::AskForUser) {
            int code = 0;
            run.isSuccess = run.token.GetUser(code, run.errorString);
            return;
        }
        const bool fail = failures != 0;
        if (failures > 0) --failures;
        run.isSuccess = !fail;
        if (fail) run.errorString = "Service unavailable";
    }

    Mode mode = Mode::Fail;
    // How many calls fail first; -1 for every call.
    int failures = 0;
    int calls = 0;
};

class SyncEngineTest : public LocalDatabaseTest {
protected:
    SyncEngineTest() {
        {
            TLocalDatabase database;
            TStrelbyObjectManager& manager = database.ObjectManager();
            auto& row = manager.New<TQOSettings>();
            row.SetUsername("anna");
            row.SetIsUserAndPasswordCorrect(true);
            manager.Save(row);
        }
        GApplication = std::make_unique<TQOApplication>();
        service.AddAccount(TestAccount());
    }
    ~SyncEngineTest() override {
        // Freeing signs out on a worker; the database stays until it has ended.
        engine.reset();
        EXPECT_TRUE(TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + 10s));
        GApplication.reset();
        objectStore.reset();
    }

    void Make(const std::string& password = "s3cret pass&word") {
        engine = TQDESyncThread::Create(service.BaseURL(), "anna", password);
        recorder.Attach(*engine);
        recorder.Take();
    }
    // A stub for `stage`, owned by the test.
    StubStage& Stub(TQDESyncStage stage, int failures = 0, StubStage::Mode mode = StubStage::Mode::Fail) {
        StubStage& stub = stubs_.emplace_back();
        stub.failures = failures;
        stub.mode = mode;
        engine->SetStageHandler(stage, MakeCallback<&StubStage::Run>(&stub));
        return stub;
    }
    // Runs `stages` and answers what the main thread saw.
    Lines Run(std::vector<TQDESyncStage> stages) {
        engine->SetStages(std::move(stages));
        engine->Execute();
        queue.DrainUntil([&] { return recorder.done; });
        return recorder.Take();
    }
    bool StoredLoginCorrect() { return std::get<int64_t>(Raw().QueryValue("SELECT IS_USER_AND_PASSWORD_CORRECT FROM QOSETTINGS")) != 0; }

    TFakeService service;
    MainThreadQueue queue;
    RunRecorder recorder;
    std::deque<StubStage> stubs_;
    TQDESyncThreadPtr engine;
};

// The lines of a successful first Connect stage.
Lines Connected() {
    return {"log AcquireWakeLock", "start None Connect F #1", "end Connect Connect T #1"};
}

// The lines of one failed run of `stage` at `index` followed by a reconnect.
void AddReconnect(Lines& lines, TQDESyncStage stage, int index, bool signedIn = true) {
    const std::string at = " #" + std::to_string(index);
    lines.push_back("progress " + Name(stage) + " F Security Manager: Cloud Server Connecting...");
    lines.push_back("start " + Name(stage) + " Connect F" + at);
    lines.push_back("end " + Name(stage) + " Connect " + Flag(signedIn) + at);
}

Lines operator+(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

TEST_F(SyncEngineTest, AnEmptyListLogsTheWakeLockLinesAndEndsWithOnDone) {
    Make();
    EXPECT_EQ(Run({}), (Lines{"log AcquireWakeLock", "log ReleaseWakeLock", "done"}));
    EXPECT_FALSE(engine->Success());
    EXPECT_EQ(engine->StagesCount(), 0);
}

TEST_F(SyncEngineTest, CreateLogsAndSetsTheDefaults) {
    recorder.Take();
    engine = TQDESyncThread::Create(service.BaseURL(), "anna", "pw");
    EXPECT_EQ(recorder.Take(), Lines{"log TSyncBase.Create"});
    EXPECT_EQ(engine->maxRetryCount, 10);
    EXPECT_EQ(engine->DaysAfterToday(), 0);
    EXPECT_FALSE(engine->isConnected);
    EXPECT_EQ(engine->CurrentStageIndex(), 0);
    EXPECT_EQ(engine->threadReference, nullptr);
    EXPECT_EQ(engine->emailData->sendTo, "");
    EXPECT_EQ(service.RequestCount(), 0u) << "making the session sends nothing";
}

TEST_F(SyncEngineTest, AFailingConnectEndsTheRunWithoutReconnect) {
    Make("wrong");
    Stub(qdessGetPrograms);
    EXPECT_EQ(Run({qdessConnect, qdessGetPrograms}),
              (Lines{"log AcquireWakeLock", "start None Connect F #1",
                     "progress Connect F Finally failed. Cannot ignore this error.", "end None Connect F #1",
                     "log ReleaseWakeLock", "done"}));
    EXPECT_EQ(stubs_.front().calls, 0);
    EXPECT_FALSE(engine->isConnected);
    EXPECT_EQ(engine->errorString, "Username or Password is invalid!");
    EXPECT_FALSE(StoredLoginCorrect()) << "the sign-in's result is stored";
}

TEST_F(SyncEngineTest, ASuccessfulConnectStoresTheUserInTheSettingsRow) {
    Make();
    EXPECT_EQ(Run({qdessConnect}), (Connected() + Lines{"log ReleaseWakeLock", "done"}));
    EXPECT_TRUE(engine->isConnected);
    EXPECT_TRUE(engine->Success());
    EXPECT_TRUE(StoredLoginCorrect());
    EXPECT_EQ(std::get<std::string>(Raw().QueryValue("SELECT USER_ID FROM QOSETTINGS")), "U-17");
    EXPECT_EQ(std::get<std::string>(Raw().QueryValue("SELECT FULL_NAME FROM QOSETTINGS")), "Anna Tester");
}

// A stage that never succeeds, and qdessNone, which has no handler: eleven runs, each followed by
// a reconnect that names the failed stage as last, then the run ends.
TEST_F(SyncEngineTest, AStageThatAlwaysFailsRunsElevenTimesThenEndsTheRun) {
    for (TQDESyncStage failing : {qdessGetPrograms, qdessNone}) {
        SCOPED_TRACE(Name(failing));
        engine.reset();
        ASSERT_TRUE(TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + 10s));
        Make();
        recorder.done = false;
        Stub(qdessGetPrograms, -1);
        Stub(qdessGetFiles);
        Lines expected = Connected();
        expected.push_back("start Connect " + Name(failing) + " F #2");
        for (int run = 0; run < 11; ++run) AddReconnect(expected, failing, 2);
        expected.push_back("progress " + Name(failing) + " F Finally failed. Cannot ignore this error.");
        expected.push_back("end " + Name(failing) + " " + Name(failing) + " F #2");
        expected.push_back("log ReleaseWakeLock");
        expected.push_back("done");
        EXPECT_EQ(Run({qdessConnect, failing, qdessGetFiles}), expected);
        if (failing == qdessGetPrograms) {
            EXPECT_EQ(stubs_[stubs_.size() - 2].calls, 11);
        }
        EXPECT_EQ(stubs_.back().calls, 0) << "no stage after the fatal failure";
        EXPECT_FALSE(engine->Success());
        // Every reconnect signed in; the stage's own error is what the run ends with (the stage
        // without a handler has none).
        const std::string reason = failing == qdessGetPrograms ? "Service unavailable" : "";
        EXPECT_EQ(recorder.errorAtLastEnd, reason);
        EXPECT_EQ(engine->errorString, reason);
    }
}

TEST_F(SyncEngineTest, AStageThatFailsTwiceThenSucceedsLetsTheNextStageRun) {
    Make();
    StubStage& programs = Stub(qdessGetPrograms, 2);
    StubStage& files = Stub(qdessGetFiles);
    Lines expected = Connected() + Lines{"start Connect GetPrograms F #2"};
    AddReconnect(expected, qdessGetPrograms, 2);
    AddReconnect(expected, qdessGetPrograms, 2);
    expected = expected + Lines{"end GetPrograms GetPrograms T #2", "start GetPrograms GetFiles F #3",
                                "end GetFiles GetFiles T #3", "log ReleaseWakeLock", "done"};
    EXPECT_EQ(Run({qdessConnect, qdessGetPrograms, qdessGetFiles}), expected);
    EXPECT_EQ(programs.calls, 3);
    EXPECT_EQ(files.calls, 1);
    EXPECT_TRUE(engine->Success());
}

TEST_F(SyncEngineTest, AFailingDisConnectIsIgnoredAfterElevenRuns) {
    Make();
    StubStage& files = Stub(qdessGetFiles);
    service.AddFault("DELETE", "Tokens/Token", FakeFault::WithStatus(500));
    Lines expected = Connected() + Lines{"start Connect DisConnect F #2"};
    for (int run = 0; run < 11; ++run) AddReconnect(expected, qdessDisConnect, 2);
    expected = expected + Lines{"progress DisConnect F Operation Failed repeatedly. Issue can be ignored. Continuing...",
                                "end DisConnect DisConnect F #2", "start DisConnect GetFiles F #3",
                                "end GetFiles GetFiles T #3", "log ReleaseWakeLock", "done"};
    EXPECT_EQ(Run({qdessConnect, qdessDisConnect, qdessGetFiles}), expected);
    EXPECT_EQ(files.calls, 1);
}

TEST_F(SyncEngineTest, ATokenThatExpiresMidRunIsRenewedByTheReconnect) {
    service.SetTokenLifetime(1);
    Make();
    StubStage& user = Stub(qdessGetUser, 0, StubStage::Mode::AskForUser);
    Lines expected = Connected() + Lines{"start Connect GetUser F #2", "end GetUser GetUser T #2",
                                         "start GetUser GetUser F #3"};
    AddReconnect(expected, qdessGetUser, 3);
    expected = expected + Lines{"end GetUser GetUser T #3", "log ReleaseWakeLock", "done"};
    EXPECT_EQ(Run({qdessConnect, qdessGetUser, qdessGetUser}), expected);
    EXPECT_EQ(user.calls, 3);
    int signIns = 0;
    for (const FakeJournalEntry& entry : service.Journal()) signIns += entry.method == "POST";
    EXPECT_EQ(signIns, 2);
}

TEST_F(SyncEngineTest, AnExceptionEndsTheRunAfterTheStageEnd) {
    Make();
    Stub(qdessGetPrograms, 0, StubStage::Mode::Raise);
    StubStage& files = Stub(qdessGetFiles);
    EXPECT_EQ(Run({qdessConnect, qdessGetPrograms, qdessGetFiles}),
              (Connected() + Lines{"start Connect GetPrograms F #2", "end Connect GetPrograms F #2",
                                   "log ReleaseWakeLock", "log Exception in TQDESyncThread: disk full", "done"}));
    EXPECT_EQ(engine->errorString, "disk full");
    EXPECT_FALSE(engine->Success());
    EXPECT_EQ(files.calls, 0);
}

TEST_F(SyncEngineTest, UnassignedEventsAreSkipped) {
    Make();
    Stub(qdessGetPrograms, 1);
    engine->SetOnStageStart({});
    engine->SetOnStageProgress({});
    engine->SetOnStageEnd({});
    EXPECT_EQ(Run({qdessConnect, qdessGetPrograms}), (Lines{"log AcquireWakeLock", "log ReleaseWakeLock", "done"}));
    EXPECT_TRUE(engine->Success());
}

// --- one run at a time, the stop at exit, freeing -----------------------------------------------

TEST_F(SyncEngineTest, ASecondExecuteDuringARunIsRefused) {
    Make();
    engine->SetStages({qdessConnect});
    engine->Execute();
    TQDESyncThreadPtr second = TQDESyncThread::Create(service.BaseURL(), "anna", "s3cret pass&word");
    EXPECT_THROW(second->Execute(), ESyncRunActive);
    EXPECT_THROW(engine->Execute(), ESyncRunActive);
    queue.DrainUntil([&] { return recorder.done; });
    EXPECT_EQ(second->threadReference, nullptr) << "nothing started";
    second.reset();
}

// A run that could not start leaves no active run behind.
TEST_F(SyncEngineTest, ExecuteWithoutADispatcherStartsNothingAndBlocksNoLaterRun) {
    Make();
    TMainThreadDispatcher* const installed = SetMainThreadDispatcher(nullptr);
    EXPECT_THROW(engine->Execute(), std::logic_error);
    SetMainThreadDispatcher(installed);
    EXPECT_EQ(Run({qdessConnect}), (Connected() + Lines{"log ReleaseWakeLock", "done"}));
}

TEST_F(SyncEngineTest, StopAtExitEndsARunWaitingForADelayedReplyWithinTwoSeconds) {
    service.AddFault("POST", "Tokens/Token", FakeFault::Delayed(60s));
    Make();
    Stub(qdessGetPrograms);
    engine->SetStages({qdessConnect, qdessGetPrograms});
    engine->Execute();
    // The start event first, then the sign-in arrives and waits.
    queue.DrainUntil([&] { return service.RequestCount() > 0; });
    recorder.Take();
    const auto start = std::chrono::steady_clock::now();
    TQDESyncThread::StopActiveRun();
    queue.Shutdown();
    EXPECT_TRUE(TWorkerThreads::WaitForAll(start + 2s)) << "the worker is gone";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(recorder.Take(), Lines{"log ReleaseWakeLock"}) << "no event after the stop";
    EXPECT_EQ(stubs_.front().calls, 0);
    EXPECT_FALSE(engine->Success());
    EXPECT_TRUE(StoredLoginCorrect()) << "an aborted sign-in is not recorded";
    EXPECT_EQ(std::get<std::string>(Raw().QueryValue("PRAGMA integrity_check")), "ok");
}

TEST_F(SyncEngineTest, FreeingAFinishedEngineSignsOutOnceWithoutBlockingTheMainThread) {
    Make();
    Run({qdessConnect});
    service.ClearJournal();
    service.AddFault("DELETE", "Tokens/Token", FakeFault::Delayed(1500ms));
    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_TRUE(TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + 10s));
    const std::vector<FakeJournalEntry> journal = service.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].method, "DELETE");
    EXPECT_EQ(journal[0].resource, "Tokens/Token");
}

// Freeing an engine whose run is still going stops it; its worker frees it when the run ends,
// and no event reaches the owner that let it go.
TEST_F(SyncEngineTest, FreeingARunningEngineStopsItAndItsWorkerFreesIt) {
    service.AddFault("POST", "Tokens/Token", FakeFault::Delayed(60s));
    Make();
    engine->SetStages({qdessConnect});
    engine->Execute();
    queue.DrainUntil([&] { return service.RequestCount() > 0; });
    recorder.Take();
    engine.reset();
    // The worker needs no main thread now: no events, no termination event for a freed engine.
    bool ended = false;
    queue.DrainUntil([&] { return ended = TWorkerThreads::WaitForAll(std::chrono::steady_clock::now()); }, 10s);
    EXPECT_TRUE(ended);
    EXPECT_EQ(recorder.Take(), Lines{"log ReleaseWakeLock"});
    int signOuts = 0;
    for (const FakeJournalEntry& entry : service.Journal()) signOuts += entry.method == "DELETE";
    EXPECT_EQ(signOuts, 1);
}

}  // namespace
}  // namespace dral::testing
