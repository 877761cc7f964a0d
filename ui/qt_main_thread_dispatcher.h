// `TQtMainThreadDispatcher`: hands worker tasks to the thread of Qt's event loop as blocking
// queued calls, so a worker waits until the loop has run its task.
#pragma once

#include "platform/main_thread_dispatcher.h"

namespace dral {

// Made on the thread of the application object's event loop, while that object exists.
class TQtMainThreadDispatcher : public TMainThreadDispatcher {
protected:
    // Raises std::runtime_error when the call cannot be queued (no application object).
    void Deliver(TCallback<void()> task) override;
};

}  // namespace dral
