// The shared part of every main-thread dispatcher: running at once on the main thread and
// carrying a task's exception back to the thread that waits for it.
#include "platform/main_thread_dispatcher.h"

#include <atomic>
#include <exception>

namespace dral {
namespace {

std::atomic<TMainThreadDispatcher*> installed{nullptr};

// One task on its way to the main thread, with what it raised.
struct PendingTask {
    TCallback<void()> task;
    std::exception_ptr error;

    static void Run(void* target) {
        auto* pending = static_cast<PendingTask*>(target);
        try {
            pending->task();
        } catch (...) {
            pending->error = std::current_exception();
        }
    }
};

}  // namespace

void TMainThreadDispatcher::Synchronize(TCallback<void()> task) {
    if (IsMainThread()) {
        task();
        return;
    }
    PendingTask pending{task, nullptr};
    Deliver(TCallback<void()>{&PendingTask::Run, &pending});
    if (pending.error) std::rethrow_exception(pending.error);
}

TMainThreadDispatcher* MainThreadDispatcher() { return installed.load(); }

TMainThreadDispatcher* SetMainThreadDispatcher(TMainThreadDispatcher* dispatcher) {
    return installed.exchange(dispatcher);
}

}  // namespace dral
