// The events through which the project reports to its window, as {function, target} pairs
// (platform/callback.h). `sender` is the object that raises the event, passed for identity only.
#pragma once

#include <string_view>

#include "platform/callback.h"

namespace dral {

class ScriptValue;

// One log line.
using TProjectLogEvent = TCallback<void(void* sender, std::string_view line)>;
// A script has written the property `key`; `value` is the script value it passed in.
using TProjectDataChangedEvent = TCallback<void(void* sender, std::string_view key, const ScriptValue& value)>;
// Sender only.
using TProjectNotifyEvent = TCallback<void(void* sender)>;

}  // namespace dral
