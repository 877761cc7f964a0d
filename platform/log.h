// The program's diagnostic log: each call writes one line, unchanged (no prefix, no time stamp),
// to one replaceable sink. The default sink is standard error; tests install their own to read
// the lines. Any thread may log; a line is always handed to the sink whole.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/callback.h"
#include "platform/format_text.h"

namespace dral {

// Receives one line (UTF-8, without a line end).
using TLogSink = TCallback<void(std::string_view line)>;

// Writes `text` as one line; an empty text is one empty line. Never fails.
void Log(std::string_view text);
// Formats the arguments into `format` (Format's printf-like language, so a format that does not
// fit its arguments raises Format's EConvertError) and logs the result.
void Log(std::string_view format, std::initializer_list<FormatArg> args);

// Installs `sink` (an empty callback restores standard error) and returns the previous one.
// Calls to the sink are serialised, so a sink needs no lock of its own.
TLogSink SetLogSink(TLogSink sink);

}  // namespace dral
