// A download run in a process of its own, for the tests that kill it part-way:
//   sync-runner <data folder> <service address>
// opens (or makes) the local database in the folder, runs Connect, GetUser, GetDefinitions,
// GetPrograms, GetAreaItems, GetFiles, PostDownloadActivities and DisConnect with the login of
// the tests' fake account, and exits 0 when the run succeeded, 1 when it did not.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/localdb_types.h"
#include "localdb/worker_thread.h"
#include "model/audit_file.h"
#include "model/model_types.h"
#include "model/settings.h"
#include "serialization/data_paths.h"
#include "sync/qde_sync_thread.h"
#include "tests/fixtures/main_thread_queue.h"

namespace {

using namespace dral;

struct DoneFlag {
    void OnDone(TQDESyncThread&) { done = true; }
    bool done = false;
};

int Run(const std::string& folder, const std::string& url) {
    RegisterModelTypes();
    RegisterLocalDatabaseTypes();
    SetDataRootForTesting(folder);
    {
        // The settings row of the account, unless an earlier run made it.
        TLocalDatabase database;
        TStrelbyObjectManager& manager = database.ObjectManager();
        if (!manager.FindFirst<TQOSettings>()) {
            TLocalDatabase::TWriteScope scope(database);
            auto& row = manager.New<TQOSettings>();
            row.SetUsername("anna");
            row.SetSyncState(&manager.New<TQOSyncState>());
            row.SetUserData(&manager.New<TQOUserData>());
            manager.Save(row);
            scope.Commit();
        }
    }
    dral::testing::MainThreadQueue queue;
    GApplication = std::make_unique<TQOApplication>();
    bool success = false;
    {
        DoneFlag flag;
        TQDESyncThreadPtr engine = TQDESyncThread::Create(url, "anna", "s3cret pass&word");
        engine->maxRetryCount = 0;
        engine->SetOnDone(MakeCallback<&DoneFlag::OnDone>(&flag));
        engine->SetStages({qdessConnect, qdessGetUser, qdessGetDefinitions, qdessGetPrograms, qdessGetAreaItems,
                           qdessGetFiles, qdessPostDownloadActivities, qdessDisConnect});
        engine->Execute();
        queue.DrainUntil([&] { return flag.done; }, std::chrono::seconds(60));
        success = engine->Success();
        if (!success) std::fprintf(stderr, "run failed: %s\n", engine->errorString.c_str());
    }
    if (!TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + std::chrono::seconds(10))) {
        std::fprintf(stderr, "a worker thread did not end\n");
        success = false;
    }
    GApplication.reset();
    objectStore.reset();
    return success ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sync-runner <data folder> <service address>\n");
        return 2;
    }
    try {
        return Run(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sync-runner: %s\n", error.what());
        return 1;
    }
}
