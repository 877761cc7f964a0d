// The main-thread dispatcher's shared part: at once on the main thread, handed over and waited
// for from another, a task's exception raised again on the thread that waited, and the shutdown
// that releases waiting workers.
#include "platform/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/fixtures/main_thread_queue.h"

namespace dral::testing {
namespace {

class Task {
public:
    void Run() {
        ranOn = std::this_thread::get_id();
        if (raise) throw std::runtime_error("refused");
    }
    TCallback<void()> callback() { return MakeCallback<&Task::Run>(this); }

    bool raise = false;
    std::thread::id ranOn;
};

TEST(MainThreadDispatcherTest, RunsAtOnceOnTheMainThreadAndIsInstalledWhileItLives) {
    EXPECT_EQ(MainThreadDispatcher(), nullptr);
    {
        MainThreadQueue queue;
        EXPECT_EQ(MainThreadDispatcher(), &queue);
        EXPECT_TRUE(queue.IsMainThread());
        Task task;
        queue.Synchronize(task.callback());
        EXPECT_EQ(task.ranOn, std::this_thread::get_id());
    }
    EXPECT_EQ(MainThreadDispatcher(), nullptr);
}

TEST(MainThreadDispatcherTest, AnotherThreadWaitsForTheMainThreadAndGetsTheTasksException) {
    MainThreadQueue queue;
    Task plain, raising;
    raising.raise = true;
    std::string caught;
    std::thread worker([&] {
        queue.Synchronize(plain.callback());
        try {
            queue.Synchronize(raising.callback());
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
    });
    queue.DrainUntil([&] { return raising.ranOn != std::thread::id(); });
    worker.join();
    EXPECT_EQ(plain.ranOn, std::this_thread::get_id());
    EXPECT_EQ(raising.ranOn, std::this_thread::get_id());
    EXPECT_EQ(caught, "refused");
}

// What a worker got from one Synchronize call.
struct WorkerOutcome {
    std::atomic<bool> finished{false};
    bool gone = false;
};

void SynchronizeOnWorker(TMainThreadDispatcher& dispatcher, TCallback<void()> task, WorkerOutcome& outcome) {
    try {
        dispatcher.Synchronize(task);
    } catch (const EMainThreadGone&) {
        outcome.gone = true;
    }
    outcome.finished = true;
}

TEST(MainThreadDispatcherShutdownTest, ReleasesAWaitingWorkerWhoseTaskThenNeverRuns) {
    MainThreadQueue queue;
    Task task;
    WorkerOutcome outcome;
    std::thread worker([&] { SynchronizeOnWorker(queue, task.callback(), outcome); });
    // The worker waits once its task is queued.
    while (queue.Pending() == 0) std::this_thread::yield();
    EXPECT_FALSE(queue.IsShutDown());
    queue.Shutdown();
    worker.join();
    EXPECT_TRUE(outcome.gone);
    EXPECT_TRUE(queue.IsShutDown());
    // The queued task points at a worker that has moved on: draining it runs nothing.
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(task.ranOn, std::thread::id());
}

TEST(MainThreadDispatcherShutdownTest, AfterwardsWorkersAreRefusedAtOnceAndTheMainThreadStillRuns) {
    MainThreadQueue queue;
    queue.Shutdown();
    Task onWorker, onMain;
    WorkerOutcome outcome;
    std::thread worker([&] { SynchronizeOnWorker(queue, onWorker.callback(), outcome); });
    worker.join();
    EXPECT_TRUE(outcome.gone);
    EXPECT_EQ(queue.Pending(), 0u) << "a refused task is not even queued";
    queue.Synchronize(onMain.callback());
    EXPECT_EQ(onMain.ranOn, std::this_thread::get_id());
    EXPECT_EQ(onWorker.ranOn, std::thread::id());
}

// A task that is running when the dispatcher shuts down finishes, and its worker gets its result.
class ShutdownInsideTask {
public:
    void Run() {
        queue->Shutdown();
        ran = true;
        throw std::runtime_error("closing");
    }

    MainThreadQueue* queue = nullptr;
    bool ran = false;
};

TEST(MainThreadDispatcherShutdownTest, ATaskAlreadyRunningFinishesAndItsWorkerGetsItsOutcome) {
    MainThreadQueue queue;
    ShutdownInsideTask task{&queue};
    std::string caught;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            queue.Synchronize(MakeCallback<&ShutdownInsideTask::Run>(&task));
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        finished = true;
    });
    queue.DrainUntil([&] { return finished.load(); });
    worker.join();
    EXPECT_TRUE(task.ran);
    EXPECT_EQ(caught, "closing");
}

// A worker still waiting when its dispatcher goes is released, never left waiting on freed state.
TEST(MainThreadDispatcherShutdownTest, TheDispatchersEndReleasesItsWorkers) {
    Task task;
    WorkerOutcome outcome;
    std::thread worker;
    {
        MainThreadQueue queue;
        worker = std::thread([&] { SynchronizeOnWorker(queue, task.callback(), outcome); });
        while (queue.Pending() == 0) std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(outcome.gone);
    EXPECT_EQ(task.ranOn, std::thread::id());
}

}  // namespace
}  // namespace dral::testing
