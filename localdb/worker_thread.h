// TWorkerThread: runs one method on a new thread that frees itself. When the method has
// returned (or raised: the exception is logged and the thread ends normally), the termination
// event runs on the main thread through the installed main-thread dispatcher, and then the
// thread object is freed. The synchronisation engine schedules its runs here. At program exit
// `WaitForAll` waits for the threads still alive once the dispatcher is shut down.
#pragma once

#include <chrono>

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

    struct HandOver;

    // On the new thread: Execute, then the termination event on the main thread.
    static void Run(TWorkerThread* thread);
    void Execute();
    // The main thread's part (a HandOver): the termination event, then the thread object is freed.
    static void Terminate(void* handOver);

    TWorkerMethod workerMethod_;
    TWorkerTerminateEvent onTerminate_;
    TMainThreadDispatcher& dispatcher_;
};

class TWorkerThreads {
public:
    // Starts a thread running `workerMethod` and returns it. The returned thread frees itself
    // after its termination event: the caller may use it only until the main thread next runs
    // dispatched tasks. A thread without a termination event frees itself on its own thread as
    // soon as its method has returned. The dispatcher installed now delivers the termination event, so it must
    // stay installed until then. Raises std::logic_error when none is installed (nothing is
    // started then).
    static TWorkerThread* ScheduleThread(TWorkerMethod workerMethod, TWorkerTerminateEvent onTerminate);

    // Waits until every scheduled thread has ended, or until `deadline`; true when none is left.
    // A thread whose termination hand-over the dispatcher refused (it was shut down) frees
    // itself on its own thread without the event, so after the dispatcher's Shutdown no thread
    // needs the main thread to end.
    [[nodiscard]] static bool WaitForAll(std::chrono::steady_clock::time_point deadline);
};

}  // namespace dral
