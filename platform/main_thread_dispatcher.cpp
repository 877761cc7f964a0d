// The shared part of every main-thread dispatcher: running at once on the main thread, waiting
// for a posted task, carrying its exception back to the waiting thread, and the shutdown that
// releases the waiting workers.
#include "platform/main_thread_dispatcher.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace dral {
namespace {

std::atomic<TMainThreadDispatcher*> installed{nullptr};

}  // namespace

// One lock and one wake-up for the dispatcher and all its tasks; a worker waits on its own copy
// of the pointer, so releasing it never touches a dispatcher that is being destroyed.
struct TMainThreadDispatcher::SharedState {
    std::mutex mutex;
    std::condition_variable changed;
    bool shutDown = false;
};

TMainThreadDispatcher::TMainThreadDispatcher()
    : mainThread_(std::this_thread::get_id()), state_(std::make_shared<SharedState>()) {}

TMainThreadDispatcher::~TMainThreadDispatcher() { Shutdown(); }

void TMainThreadDispatcher::Synchronize(TCallback<void()> task) {
    if (IsMainThread()) {
        task();
        return;
    }
    const std::shared_ptr<SharedState> state = state_;
    auto posted = std::make_shared<TPostedTask>(state, task);
    std::unique_lock lock(state->mutex);
    if (state->shutDown) throw EMainThreadGone("The main thread takes no more calls");
    Post(posted);
    // From here only `state` and `posted` are used: Shutdown may be followed by the destructor.
    state->changed.wait(lock, [&] {
        return posted->stage_ == TPostedTask::Stage::Finished ||
               (state->shutDown && posted->stage_ == TPostedTask::Stage::Queued);
    });
    if (posted->stage_ == TPostedTask::Stage::Queued) {
        // Released by Shutdown: the main thread must never run it, since `task` may point into
        // this worker's frames.
        posted->stage_ = TPostedTask::Stage::Abandoned;
        throw EMainThreadGone("The main thread takes no more calls");
    }
    if (posted->error_) std::rethrow_exception(posted->error_);
}

void TMainThreadDispatcher::Shutdown() {
    std::lock_guard lock(state_->mutex);
    state_->shutDown = true;
    state_->changed.notify_all();
}

bool TMainThreadDispatcher::IsShutDown() const {
    std::lock_guard lock(state_->mutex);
    return state_->shutDown;
}

void TMainThreadDispatcher::TPostedTask::Run() {
    {
        std::lock_guard lock(state_->mutex);
        // After Shutdown a task that has not started stays unrun: its worker is released.
        if (stage_ != Stage::Queued || state_->shutDown) return;
        stage_ = Stage::Running;
    }
    try {
        task_();
    } catch (...) {
        error_ = std::current_exception();
    }
    std::lock_guard lock(state_->mutex);
    stage_ = Stage::Finished;
    state_->changed.notify_all();
}

TMainThreadDispatcher* MainThreadDispatcher() { return installed.load(); }

TMainThreadDispatcher* SetMainThreadDispatcher(TMainThreadDispatcher* dispatcher) {
    return installed.exchange(dispatcher);
}

}  // namespace dral
