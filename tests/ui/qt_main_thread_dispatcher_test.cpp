// The Qt main-thread dispatcher: a worker's task runs inside the event loop's thread while the
// worker waits, the task's exception comes back to the worker, and after the loop has stopped
// `Shutdown` releases a waiting worker.
#include "ui/qt_main_thread_dispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

#include "localdb/worker_thread.h"

namespace dral {
namespace {

class Task {
public:
    void Run() {
        ranOn = std::this_thread::get_id();
        if (raise) throw std::runtime_error("window closed");
    }

    bool raise = false;
    std::thread::id ranOn;
};

TEST(QtMainThreadDispatcherTest, AWorkersTaskRunsInTheEventLoopWhileTheWorkerWaits) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    TQtMainThreadDispatcher dispatcher;
    Task plain, raising;
    raising.raise = true;
    std::atomic<bool> finished{false};
    std::string caught;
    std::thread worker([&] {
        dispatcher.Synchronize(MakeCallback<&Task::Run>(&plain));
        try {
            dispatcher.Synchronize(MakeCallback<&Task::Run>(&raising));
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        finished = true;
    });
    QDeadlineTimer deadline(30000);
    while (!finished && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    worker.join();
    EXPECT_EQ(plain.ranOn, std::this_thread::get_id());
    EXPECT_EQ(raising.ranOn, std::this_thread::get_id());
    EXPECT_EQ(caught, "window closed");
}

// A worker thread that asks the main thread for one task once the event loop no longer runs.
class LateWorker {
public:
    void Work(TWorkerThread&) {
        try {
            MainThreadDispatcher()->Synchronize(MakeCallback<&Task::Run>(&task));
        } catch (const EMainThreadGone&) {
            refused = true;
        }
        waited = true;
    }
    void Done(TWorkerThread&) { terminated = true; }

    Task task;
    std::atomic<bool> waited{false};
    bool refused = false;
    bool terminated = false;
};

// The sanitized build's leak check shows that the released thread freed itself.
TEST(QtMainThreadDispatcherTest, ShutdownReleasesAWorkerThreadWaitingForAStoppedLoop) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    TQtMainThreadDispatcher dispatcher;
    TMainThreadDispatcher* const previous = SetMainThreadDispatcher(&dispatcher);
    LateWorker worker;
    TWorkerThreads::ScheduleThread(MakeCallback<&LateWorker::Work>(&worker), MakeCallback<&LateWorker::Done>(&worker));
    // No event is processed: the worker stays waiting, as after the loop's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(worker.waited);
    dispatcher.Shutdown();
    EXPECT_TRUE(TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    EXPECT_TRUE(worker.refused);
    // The call still queued in the loop finds its worker gone and runs nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(worker.task.ranOn, std::thread::id());
    EXPECT_FALSE(worker.terminated);
    SetMainThreadDispatcher(previous);
}

}  // namespace
}  // namespace dral
