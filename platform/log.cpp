// The diagnostic log sink.
#include "platform/log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/utf.h"

namespace dral {

namespace {

void WriteToStandardError(void*, std::string_view line) {
    // One write of the line with its end, so lines of other processes sharing the stream are not
    // split either.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line).push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}

constexpr TLogSink kStandardError{&WriteToStandardError, nullptr};

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

TLogSink& CurrentSink() {
    static TLogSink sink = kStandardError;
    return sink;
}

}  // namespace

void Log(std::string_view text) {
    std::lock_guard<std::mutex> guard(SinkLock());
    try {
        CurrentSink()(text);
    } catch (...) {
        // Logging never fails its caller, whatever a sink does.
    }
}

void Log(std::string_view format, std::initializer_list<FormatArg> args) {
    const std::u16string wide = Utf8ToUtf16(format);
    Log(Format(wide, std::span<const FormatArg>(args.begin(), args.size())).ToUtf8());
}

TLogSink SetLogSink(TLogSink sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    TLogSink previous = CurrentSink();
    CurrentSink() = sink ? sink : kStandardError;
    return previous;
}

}  // namespace dral
