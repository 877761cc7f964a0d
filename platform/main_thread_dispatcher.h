// Hands work from other threads to the main (user-interface) thread: a worker calls
// `Synchronize` and waits until the main thread has run the task. The user interface installs
// the implementation that its event loop serves; tests install a queue they drain themselves.
// At program exit `Shutdown` releases every waiting worker, since the event loop that would run
// their tasks has stopped.
#pragma once

#include <exception>
#include <memory>
#include <thread>

#include "platform/callback.h"
#include "platform/exception.h"

namespace dral {

// Raised on a worker by `Synchronize` once the dispatcher is shut down: the task did not run.
DRAL_DECLARE_EXCEPTION(EMainThreadGone, Exception);

class TMainThreadDispatcher {
public:
    // One task on its way to the main thread. The implementation keeps it until the main thread
    // calls `Run`, or drops it unrun; both are safe after the waiting worker was released.
    class TPostedTask;

    TMainThreadDispatcher(const TMainThreadDispatcher&) = delete;
    TMainThreadDispatcher& operator=(const TMainThreadDispatcher&) = delete;
    // Shuts down, so no worker stays waiting on a dispatcher that is gone. An implementation
    // shuts down in its own destructor already when `Post` uses members of its own.
    virtual ~TMainThreadDispatcher();

    // Runs `task` on the main thread and returns once it has run; an exception that escapes the
    // task is raised again here, on the calling thread. On the main thread itself the task runs
    // at once. On another thread after `Shutdown` it raises EMainThreadGone and runs nothing.
    void Synchronize(TCallback<void()> task);

    // From now on tasks of workers are refused with EMainThreadGone; workers waiting for a task
    // that has not started are released with it (one that the main thread is running is waited
    // for). Cannot be undone.
    void Shutdown();
    bool IsShutDown() const;

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

protected:
    // The main thread is the one that makes the dispatcher.
    TMainThreadDispatcher();

    // Queues `task` for the main thread and returns at once; the main thread calls `task->Run()`.
    // May raise when the task cannot be queued (the worker gets that exception). Called with the
    // dispatcher's lock held and never after `Shutdown` has returned.
    virtual void Post(std::shared_ptr<TPostedTask> task) = 0;

private:
    struct SharedState;

    std::thread::id mainThread_;
    // Shared with the posted tasks, which may outlive the dispatcher in a queue of the event loop.
    std::shared_ptr<SharedState> state_;
};

class TMainThreadDispatcher::TPostedTask {
public:
    TPostedTask(std::shared_ptr<SharedState> state, TCallback<void()> task) : state_(std::move(state)), task_(task) {}
    // On the main thread: runs the task unless its worker was released already.
    void Run();

private:
    friend class TMainThreadDispatcher;
    enum class Stage { Queued, Running, Finished, Abandoned };

    std::shared_ptr<SharedState> state_;
    TCallback<void()> task_;
    Stage stage_ = Stage::Queued;
    std::exception_ptr error_;
};

// The installed dispatcher; nullptr while none is.
TMainThreadDispatcher* MainThreadDispatcher();
// Installs `dispatcher` (nullptr removes it) and returns the previous one. The dispatcher must
// stay alive while it is installed.
TMainThreadDispatcher* SetMainThreadDispatcher(TMainThreadDispatcher* dispatcher);

}  // namespace dral
