// TWorkerThread: runs one method on a new thread that frees itself. When the method has
// returned (or raised: the exception is logged and the thread ends normally), the termination
// event runs on the main thread through the installed main-thread dispatcher, and then the
// thread object is freed. The synchronisation engine schedules its runs here.
#pragma once

#include "platform/callback.h"

namespace dral {

class TMainThreadDispatcher;
class TWorkerThread;

// The work of a thread; receives the thread that runs it.
using TWorkerMethod = TCallback<void(TWorkerThread& thread)>;
// Runs on the main thread after the work; `sender` is freed right after it returns.
using TWorkerTerminateEvent = TCallback<void(TWorkerThread& sender)>;

class TWorkerThread {
public:
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    const TWorkerMethod& workerMethod() const { return workerMethod_; }

private:
    friend class TWorkerThreads;

    TWorkerThread(TWorkerMethod method, TWorkerTerminateEvent onTerminate, TMainThreadDispatcher& dispatcher);

    // On the new thread: Execute, then the termination event on the main thread.
    static void Run(TWorkerThread* thread);
    void Execute();
    // The main thread's part: the termination event, then the thread object is freed.
    static void Terminate(void* thread);

    TWorkerMethod workerMethod_;
    TWorkerTerminateEvent onTerminate_;
    TMainThreadDispatcher& dispatcher_;
};

class TWorkerThreads {
public:
    // Starts a thread running `workerMethod` and returns it. The returned thread frees itself
    // after its termination event: the caller may use it only until the main thread next runs
    // dispatched tasks. The dispatcher installed now delivers the termination event, so it must
    // stay installed until then. Raises std::logic_error when none is installed (nothing is
    // started then).
    static TWorkerThread* ScheduleThread(TWorkerMethod workerMethod, TWorkerTerminateEvent onTerminate);
};

}  // namespace dral
