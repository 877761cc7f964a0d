// The Qt main-thread dispatcher: a worker's task runs inside the event loop's thread while the
// worker waits, and the task's exception comes back to the worker.
#include "ui/qt_main_thread_dispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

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

}  // namespace
}  // namespace dral
