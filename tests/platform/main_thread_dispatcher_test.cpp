// The main-thread dispatcher's shared part: at once on the main thread, handed over and waited
// for from another, and a task's exception raised again on the thread that waited.
#include "platform/main_thread_dispatcher.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dral::testing
