// The events through which the project reports to its window: small {function, target} pairs
// (no heap, comparable). `sender` is the object that raises the event, passed for identity only.
#pragma once

#include <string_view>

namespace dral {

// The engine's script value (engine/core/value.h); only passed through by reference here.
class ScriptValue;

// One log line.
struct TProjectLogEvent {
    using Code = void (*)(void* target, void* sender, std::string_view line);
    Code code = nullptr;
    void* target = nullptr;

    explicit operator bool() const { return code != nullptr; }
    void operator()(void* sender, std::string_view line) const { code(target, sender, line); }
    friend bool operator==(const TProjectLogEvent&, const TProjectLogEvent&) = default;
};

// A script has written the property `key`; `value` is the script value it passed in.
struct TProjectDataChangedEvent {
    using Code = void (*)(void* target, void* sender, std::string_view key, const ScriptValue& value);
    Code code = nullptr;
    void* target = nullptr;

    explicit operator bool() const { return code != nullptr; }
    void operator()(void* sender, std::string_view key, const ScriptValue& value) const {
        code(target, sender, key, value);
    }
    friend bool operator==(const TProjectDataChangedEvent&, const TProjectDataChangedEvent&) = default;
};

// Sender only.
struct TNotifyEvent {
    using Code = void (*)(void* target, void* sender);
    Code code = nullptr;
    void* target = nullptr;

    explicit operator bool() const { return code != nullptr; }
    void operator()(void* sender) const { code(target, sender); }
    friend bool operator==(const TNotifyEvent&, const TNotifyEvent&) = default;
};

// Bind a member function of `target` as a handler:
//   MakeLogEvent<&TMainWindow::DoAccessorLogEvent>(window)
template <auto Method, class T>
TProjectLogEvent MakeLogEvent(T* target) {
    return {[](void* self, void* sender, std::string_view line) { (static_cast<T*>(self)->*Method)(sender, line); },
            target};
}

template <auto Method, class T>
TProjectDataChangedEvent MakeDataChangedEvent(T* target) {
    return {[](void* self, void* sender, std::string_view key, const ScriptValue& value) {
                (static_cast<T*>(self)->*Method)(sender, key, value);
            },
            target};
}

template <auto Method, class T>
TNotifyEvent MakeNotifyEvent(T* target) {
    return {[](void* self, void* sender) { (static_cast<T*>(self)->*Method)(sender); }, target};
}

}  // namespace dral
