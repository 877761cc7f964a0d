// The self-freeing worker thread: its method runs on a thread of its own, the termination event
// on the main thread afterwards, also when the method or the event raised.
#include "localdb/worker_thread.h"

#include <gtest/gtest.h>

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
    void Finish() {
        queue.DrainUntil([&] { return run.terminated; });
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
    Finish();
    // The line is written on the worker after the event; wait for it.
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::string> lines = log.Take();
        if (!lines.empty()) {
            EXPECT_EQ(lines, std::vector<std::string>{"Exception in worker thread: the dialog is gone"});
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no line logged";
}

TEST(WorkerThreadWithoutDispatcherTest, IsRefusedAndStartsNothing) {
    WorkerRun run;
    EXPECT_THROW(TWorkerThreads::ScheduleThread(MakeCallback<&WorkerRun::Work>(&run), MakeCallback<&WorkerRun::Done>(&run)),
                 std::logic_error);
    EXPECT_EQ(run.workedOn, nullptr);
}

}  // namespace
}  // namespace dral::testing
