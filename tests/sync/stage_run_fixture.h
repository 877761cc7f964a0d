// A synchronisation engine run on its worker against the fake service, over a real SQLite file
// whose settings row names the user "anna", for the suites of the stages: the lines the main
// thread saw, and helpers to read the file afterwards.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/sqlite_connection.h"
#include "localdb/worker_thread.h"
#include "model/settings.h"
#include "platform/log.h"
#include "sync/qde_sync_thread.h"
#include "tests/fixtures/main_thread_queue.h"
#include "tests/sync/client_fixture.h"

namespace dral::testing {

// Progress texts and diagnostic lines of a run, in the order the run made them. A failed
// progress report reads "failed " instead of "progress " when the suite tells them apart.
class StageRecorder {
public:
    explicit StageRecorder(bool markFailures = false)
        : markFailures_(markFailures), previous_(SetLogSink(MakeCallback<&StageRecorder::AddLogLine>(this))) {}
    ~StageRecorder() { SetLogSink(previous_); }
    StageRecorder(const StageRecorder&) = delete;
    StageRecorder& operator=(const StageRecorder&) = delete;

    void Attach(TQDESyncThread& engine) {
        engine.SetOnStageProgress(MakeCallback<&StageRecorder::OnStageProgress>(this));
        engine.SetOnDone(MakeCallback<&StageRecorder::OnDone>(this));
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }
    bool done = false;

private:
    void OnStageProgress(TQDESyncThread&, TQDESyncStage, const std::string& message, bool success) {
        Add(std::string(success || !markFailures_ ? "progress " : "failed ") + message);
    }
    void OnDone(TQDESyncThread&) { done = true; }
    void AddLogLine(std::string_view line) { Add("log " + std::string(line)); }
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

    bool markFailures_;
    TLogSink previous_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class StageRunTest : public ClientTest {
protected:
    explicit StageRunTest(bool markFailures = false) : recorder(markFailures) {
        {
            TLocalDatabase database;
            TStrelbyObjectManager& manager = database.ObjectManager();
            auto& row = manager.New<TQOSettings>();
            row.SetUsername("anna");
            row.SetSyncState(&manager.New<TQOSyncState>());
            row.SetUserData(&manager.New<TQOUserData>());
            manager.Save(row);
        }
        GApplication = std::make_unique<TQOApplication>();
    }
    ~StageRunTest() override {
        // Freeing signs out on a worker; the database stays until it has ended.
        engine.reset();
        EXPECT_TRUE(TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
        GApplication.reset();
        objectStore.reset();
    }

    // Runs `stages` on a new engine and answers the lines the main thread saw.
    std::vector<std::string> Run(std::vector<TQDESyncStage> stages, int maxRetries = 0) {
        engine = TQDESyncThread::Create(service.BaseURL(), "anna", "s3cret pass&word");
        engine->maxRetryCount = maxRetries;
        engine->tokenObj->restRequest->ReadTimeout = readTimeoutMs_;
        recorder.done = false;
        recorder.Attach(*engine);
        engine->SetStages(std::move(stages));
        engine->Execute();
        queue.DrainUntil([&] { return recorder.done; });
        return recorder.Take();
    }

    SqliteConnection Raw() {
        return SqliteConnection((dataFolder() / "ZEZAZUZ.sdb").string(), OpenMode::ExistingFile, 1000);
    }
    int64_t CountRows(const std::string& table) {
        return std::get<int64_t>(Raw().QueryValue("SELECT count(*) FROM \"" + table + "\""));
    }
    int64_t Flag(const std::string& column) {
        return std::get<int64_t>(Raw().QueryValue("SELECT " + column + " FROM QOSYNC_STATE LIMIT 1"));
    }

    int readTimeoutMs_ = 300000;
    MainThreadQueue queue;
    StageRecorder recorder;
    TQDESyncThreadPtr engine;
};

}  // namespace dral::testing
