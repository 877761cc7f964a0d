// `TQtMainThreadDispatcher`: hands worker tasks to the thread of Qt's event loop as queued
// calls; the worker waits until the loop has run its task, or until the dispatcher is shut down
// (the loop has stopped for good).
#pragma once

#include "platform/main_thread_dispatcher.h"

namespace dral {

// Made on the thread of the application object's event loop, while that object exists.
class TQtMainThreadDispatcher : public TMainThreadDispatcher {
public:
    TQtMainThreadDispatcher() = default;

protected:
    // Raises std::runtime_error when the call cannot be queued (no application object).
    void Post(std::shared_ptr<TPostedTask> task) override;
};

}  // namespace dral
