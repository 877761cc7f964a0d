// The text the watch list shows for a watch's value: a status text, the elements of an array
// result one by one, or the result converted to text. Pure, so it is tested without a window.
#pragma once

#include <QString>

#include "engine/core/value.h"
#include "engine/core/watches.h"

namespace dral {

// "(not evaluated)", "(Array): {0: 10}, {1: 20}, ", the value's text (its kind's name when it
// has none), or the compile, runtime and process-not-accessible texts.
QString WatchValueText(TWatchStatus status, const ScriptValue& result);

}  // namespace dral
