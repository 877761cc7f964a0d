// The self-freeing worker thread: its method runs on a thread of its own, the termination event
// on the main thread afterwards, also when the method or the event raised; at exit, once the
// dispatcher is shut down, threads end without the event and WaitForAll waits for them.
#include "localdb/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/exception.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/main_thread_queue.h"

namespace dral::testing {
namespace {

// What a run saw, written by the worker method and the termination event.
class WorkerRun {
public:
    void Work(TWorkerThread& thread) {
        workThread = std::this_thread::get_id();
        workedOn = &thread;
        if (failure == Failure::InWork) throw Exception("the service went away");
        if (failure == Failure::Foreign) throw 42;
    }
    void Done(TWorkerThread& sender) {
        doneThread = std::this_thread::get_id();
        doneWith = &sender;
        terminated = true;
        if (failure == Failure::InDone) throw std::runtime_error("the dialog is gone");
    }

    enum class Failure { None, InWork, Foreign, InDone } failure = Failure::None;
    std::thread::id workThread, doneThread;
    TWorkerThread* workedOn = nullptr;
    TWorkerThread* doneWith = nullptr;
    bool terminated = false;
};

class WorkerThreadTest : public ::testing::Test {
protected:
    TWorkerThread* Schedule() {
        return TWorkerThreads::ScheduleThread(MakeCallback<&WorkerRun::Work>(&run), MakeCallback<&WorkerRun::Done>(&run));
    }
    // The termination event has run and the thread has ended.
    void Finish() {
        queue.DrainUntil([&] { return run.terminated; });
        EXPECT_TRUE(TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    }

    LogCapture log;
    MainThreadQueue queue;
    WorkerRun run;
};

TEST_F(WorkerThreadTest, TheMethodRunsOnItsOwnThreadAndTheEventOnTheMainThreadAfterIt) {
    TWorkerThread* thread = Schedule();
    EXPECT_EQ(thread->workerMethod(), MakeCallback<&WorkerRun::Work>(&run));
    Finish();
    EXPECT_NE(run.workThread, std::this_thread::get_id());
    EXPECT_EQ(run.doneThread, std::this_thread::get_id());
    EXPECT_EQ(run.workedOn, thread);
    EXPECT_EQ(run.doneWith, thread);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(WorkerThreadTest, AMethodThatRaisesIsLoggedAndTheEventStillRuns) {
    run.failure = WorkerRun::Failure::InWork;
    Schedule();
    Finish();
    EXPECT_EQ(run.doneThread, std::this_thread::get_id());
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Exception in worker thread: the service went away"});

    run = WorkerRun();
    run.failure = WorkerRun::Failure::Foreign;
    Schedule();
    Finish();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Exception in worker thread: "});
}

// Regression: an exception of the termination event left the thread and ended the program.
TEST_F(WorkerThreadTest, AnEventThatRaisesIsLoggedOnTheWorker) {
    run.failure = WorkerRun::Failure::InDone;
    Schedule();
    // The line is written on the worker after the event, before the thread ends.
    Finish();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Exception in worker thread: the dialog is gone"});
}

// A worker that waits for the test's word, or for the main thread when it asks for it.
class HeldWorker {
public:
    void Work(TWorkerThread&) {
        started = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!askMainThread) return;
        try {
            MainThreadDispatcher()->Synchronize(MakeCallback<&HeldWorker::OnMainThread>(this));
        } catch (const EMainThreadGone&) {
            refused = true;
        }
    }
    void OnMainThread() { ranOnMainThread = true; }
    void Done(TWorkerThread&) { terminated = true; }

    bool askMainThread = false;
    std::atomic<bool> started{false}, release{false};
    bool refused = false, ranOnMainThread = false, terminated = false;
};

std::chrono::steady_clock::time_point In(std::chrono::milliseconds span) { return std::chrono::steady_clock::now() + span; }

class WorkerThreadExitTest : public ::testing::Test {
protected:
    void Schedule() {
        TWorkerThreads::ScheduleThread(MakeCallback<&HeldWorker::Work>(&worker), MakeCallback<&HeldWorker::Done>(&worker));
    }

    LogCapture log;
    MainThreadQueue queue;
    HeldWorker worker;
};

TEST_F(WorkerThreadExitTest, WaitForAllWaitsUntilTheThreadHasEndedOrTheDeadline) {
    EXPECT_TRUE(TWorkerThreads::WaitForAll(In(std::chrono::milliseconds(0)))) << "no thread yet";
    Schedule();
    EXPECT_FALSE(TWorkerThreads::WaitForAll(In(std::chrono::milliseconds(50))));
    worker.release = true;
    queue.DrainUntil([&] { return worker.terminated; });
    EXPECT_TRUE(TWorkerThreads::WaitForAll(In(std::chrono::seconds(10))));
}

// The sanitized build's leak check shows that the thread object is freed on its own thread.
TEST_F(WorkerThreadExitTest, AThreadEndingAfterShutdownFreesItselfWithoutTheEvent) {
    Schedule();
    while (!worker.started) std::this_thread::yield();
    queue.Shutdown();
    worker.release = true;
    EXPECT_TRUE(TWorkerThreads::WaitForAll(In(std::chrono::seconds(10))));
    EXPECT_EQ(queue.Pending(), 0u);
    EXPECT_FALSE(worker.terminated);
    EXPECT_TRUE(log.Take().empty()) << "a refused hand-over is no failure";
}

TEST_F(WorkerThreadExitTest, ShutdownReleasesAWorkerWaitingForTheMainThread) {
    worker.askMainThread = true;
    Schedule();
    worker.release = true;
    while (queue.Pending() == 0) std::this_thread::yield();
    queue.Shutdown();
    EXPECT_TRUE(TWorkerThreads::WaitForAll(In(std::chrono::seconds(10))));
    EXPECT_TRUE(worker.refused);
    EXPECT_FALSE(worker.ranOnMainThread);
    EXPECT_FALSE(worker.terminated);
}

TEST_F(WorkerThreadExitTest, AThreadWithoutTerminationEventEndsWithoutTheMainThread) {
    TWorkerThreads::ScheduleThread(MakeCallback<&HeldWorker::Work>(&worker), {});
    worker.release = true;
    EXPECT_TRUE(TWorkerThreads::WaitForAll(In(std::chrono::seconds(10))));
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(WorkerThreadWithoutDispatcherTest, IsRefusedAndStartsNothing) {
    WorkerRun run;
    EXPECT_THROW(TWorkerThreads::ScheduleThread(MakeCallback<&WorkerRun::Work>(&run), MakeCallback<&WorkerRun::Done>(&run)),
                 std::logic_error);
    EXPECT_EQ(run.workedOn, nullptr);
}

}  // namespace
}  // namespace dral::testing
