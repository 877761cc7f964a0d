// Hands work from other threads to the main (user-interface) thread: a worker calls
// `Synchronize` and waits until the main thread has run the task. The user interface installs
// the implementation that its event loop serves; tests install a queue they drain themselves.
#pragma once

#include <thread>

#include "platform/callback.h"

namespace dral {

class TMainThreadDispatcher {
public:
    TMainThreadDispatcher(const TMainThreadDispatcher&) = delete;
    TMainThreadDispatcher& operator=(const TMainThreadDispatcher&) = delete;
    virtual ~TMainThreadDispatcher() = default;

    // Runs `task` on the main thread and returns once it has run; an exception that escapes the
    // task is raised again here, on the calling thread. On the main thread itself the task runs
    // at once.
    void Synchronize(TCallback<void()> task);

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

protected:
    // The main thread is the one that makes the dispatcher.
    TMainThreadDispatcher() : mainThread_(std::this_thread::get_id()) {}

    // Has `task` run on the main thread and returns after it ran. `task` raises nothing.
    virtual void Deliver(TCallback<void()> task) = 0;

private:
    std::thread::id mainThread_;
};

// The installed dispatcher; nullptr while none is.
TMainThreadDispatcher* MainThreadDispatcher();
// Installs `dispatcher` (nullptr removes it) and returns the previous one. The dispatcher must
// stay alive while it is installed and while any task handed to it waits.
TMainThreadDispatcher* SetMainThreadDispatcher(TMainThreadDispatcher* dispatcher);

}  // namespace dral
