// The self-freeing worker thread; see worker_thread.h.
#include "localdb/worker_thread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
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

// The threads scheduled and not yet ended, for WaitForAll.
struct LiveThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;

    static LiveThreads& Instance() {
        static LiveThreads live;
        return live;
    }
    void Add() {
        std::lock_guard lock(mutex);
        ++count;
    }
    void Remove() {
        std::lock_guard lock(mutex);
        --count;
        ended.notify_all();
    }
};

}  // namespace

// The termination hand-over: tells the worker whether the main thread took the thread object.
struct TWorkerThread::HandOver {
    TWorkerThread* thread;
    bool taken = false;
};

TWorkerThread::TWorkerThread(TWorkerMethod method, TWorkerTerminateEvent onTerminate,
                             TMainThreadDispatcher& dispatcher)
    : workerMethod_(method), onTerminate_(onTerminate), dispatcher_(dispatcher) {}

TWorkerThread* TWorkerThreads::ScheduleThread(TWorkerMethod workerMethod, TWorkerTerminateEvent onTerminate) {
    TMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    if (!dispatcher) throw std::logic_error("No main-thread dispatcher is installed for worker threads");
    auto owned = std::unique_ptr<TWorkerThread>(new TWorkerThread(workerMethod, onTerminate, *dispatcher));
    // From here the thread owns itself; Terminate frees it on the main thread.
    TWorkerThread* thread = owned.release();
    LiveThreads::Instance().Add();
    try {
        std::thread(&TWorkerThread::Run, thread).detach();
    } catch (...) {
        LiveThreads::Instance().Remove();
        owned.reset(thread);  // the thread did not start
        throw;
    }
    return thread;
}

bool TWorkerThreads::WaitForAll(std::chrono::steady_clock::time_point deadline) {
    LiveThreads& live = LiveThreads::Instance();
    std::unique_lock lock(live.mutex);
    return live.ended.wait_until(lock, deadline, [&] { return live.count == 0; });
}

void TWorkerThread::Run(TWorkerThread* thread) {
    thread->Execute();
    // Read before the hand-over: the dispatched task frees the thread object.
    TMainThreadDispatcher& dispatcher = thread->dispatcher_;
    HandOver handOver{thread};
    // Without a termination event the main thread has nothing to do: no hand-over.
    if (!thread->onTerminate_) {
        std::unique_ptr<TWorkerThread> unneeded(thread);
        LiveThreads::Instance().Remove();
        return;
    }
    try {
        dispatcher.Synchronize(TCallback<void()>{&TWorkerThread::Terminate, &handOver});
    } catch (const EMainThreadGone&) {
        // The event loop has stopped for good (program exit): nothing is told, the thread goes.
    } catch (...) {
        // The termination event raised on the main thread, or the call could not be queued; no
        // exception may leave a thread.
        LogWorkerException(std::current_exception());
    }
    if (!handOver.taken) {
        std::unique_ptr<TWorkerThread> unclaimed(thread);  // the main thread never took it
    }
    // Last: once counted out, the program may end and take the dispatcher with it.
    LiveThreads::Instance().Remove();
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
    auto* handOver = static_cast<HandOver*>(target);
    handOver->taken = true;
    std::unique_ptr<TWorkerThread> thread(handOver->thread);
    if (thread->onTerminate_) thread->onTerminate_(*thread);
}

}  // namespace dral
