// The self-freeing worker thread; see worker_thread.h.
#include "localdb/worker_thread.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/log.h"
#include "platform/main_thread_dispatcher.h"

namespace dral {
namespace {

// The one line a failure on the worker leaves; the thread itself ends normally.
void LogWorkerException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        Log(std::string("Exception in worker thread: ") + failure.what());
    } catch (...) {
        Log("Exception in worker thread: ");
    }
}

}  // namespace

TWorkerThread::TWorkerThread(TWorkerMethod method, TWorkerTerminateEvent onTerminate,
                             TMainThreadDispatcher& dispatcher)
    : workerMethod_(method), onTerminate_(onTerminate), dispatcher_(dispatcher) {}

TWorkerThread* TWorkerThreads::ScheduleThread(TWorkerMethod workerMethod, TWorkerTerminateEvent onTerminate) {
    TMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    if (!dispatcher) throw std::logic_error("No main-thread dispatcher is installed for worker threads");
    auto owned = std::unique_ptr<TWorkerThread>(new TWorkerThread(workerMethod, onTerminate, *dispatcher));
    // From here the thread owns itself; Terminate frees it on the main thread.
    TWorkerThread* thread = owned.release();
    try {
        std::thread(&TWorkerThread::Run, thread).detach();
    } catch (...) {
        owned.reset(thread);  // the thread did not start
        throw;
    }
    return thread;
}

void TWorkerThread::Run(TWorkerThread* thread) {
    thread->Execute();
    // Read before the hand-over: the dispatched task frees the thread object.
    TMainThreadDispatcher& dispatcher = thread->dispatcher_;
    try {
        dispatcher.Synchronize(TCallback<void()>{&TWorkerThread::Terminate, thread});
    } catch (...) {
        // The termination event raised on the main thread; no exception may leave a thread.
        LogWorkerException(std::current_exception());
    }
}

void TWorkerThread::Execute() {
    if (!workerMethod_) return;
    try {
        workerMethod_(*this);
    } catch (...) {
        LogWorkerException(std::current_exception());
    }
}

void TWorkerThread::Terminate(void* target) {
    std::unique_ptr<TWorkerThread> thread(static_cast<TWorkerThread*>(target));
    if (thread->onTerminate_) thread->onTerminate_(*thread);
}

}  // namespace dral
