// A project with a host object over it whose log lines, data-change events and messages are
// recorded: the fixture the host object's tests and the script-level test host share. It owns
// its project and host object, or works over those of a script host.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.h"
#include "project/data_accessor.h"
#include "project/project.h"

namespace dral::testing {

class RecordingMessageDialog : public IMessageDialog {
public:
    void ShowMessage(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

struct DataChange {
    void* sender;
    std::string key;
    ScriptValue value;
};

class HostFixture {
public:
    HostFixture() : HostFixture(std::make_unique<Owned>()) {}
    HostFixture(const HostFixture&) = delete;
    HostFixture& operator=(const HostFixture&) = delete;

    // Adds a value of that type to `dictionary` and returns it (shared, so it can be added to
    // more dictionaries).
    TResultPtr AddDouble(PropertyDictionary& dictionary, std::string key, double value) {
        auto r = std::make_shared<TResult>();
        r->valueDouble = value;
        project.AddKeyValue(dictionary, std::move(key), r, TResultDatatype::rdtDouble);
        return r;
    }
    TResultPtr AddBoolean(PropertyDictionary& dictionary, std::string key, bool value) {
        auto r = std::make_shared<TResult>();
        r->valueBoolean = value;
        project.AddKeyValue(dictionary, std::move(key), r, TResultDatatype::rdtBoolean);
        return r;
    }
    TResultPtr AddString(PropertyDictionary& dictionary, std::string key, std::string value) {
        auto r = std::make_shared<TResult>();
        r->valueString = std::move(value);
        project.AddKeyValue(dictionary, std::move(key), r, TResultDatatype::rdtString);
        return r;
    }
    TResultPtr AddError(PropertyDictionary& dictionary, std::string key, std::string value) {
        auto r = std::make_shared<TResult>();
        r->valueError = std::move(value);
        project.AddKeyValue(dictionary, std::move(key), r, TResultDatatype::rdtError);
        return r;
    }

    // The lines logged since the last call.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    RecordingMessageDialog& messages;
    TProject& project;
    TDataAccessor& accessor;
    std::vector<std::string> log;
    std::vector<void*> logSenders;
    std::vector<DataChange> changes;

protected:
    // Over the project and host object of someone else, who outlives the fixture.
    HostFixture(RecordingMessageDialog& dialog, TProject& hostProject, TDataAccessor& hostObject)
        : messages(dialog), project(hostProject), accessor(hostObject) {
        Hook();
    }

private:
    struct Owned {
        RecordingMessageDialog messages;
        TProject project{messages};
        TDataAccessor accessor;
    };

    explicit HostFixture(std::unique_ptr<Owned> owned)
        : messages(owned->messages), project(owned->project), accessor(owned->accessor), owned_(std::move(owned)) {
        Hook();
    }

    void Hook() {
        project.SetAccessorOwner(accessor);
        project.SetOnLog(MakeCallback<&HostFixture::RecordLine>(this));
        project.SetOnDataChanged(MakeCallback<&HostFixture::RecordChange>(this));
    }
    void RecordLine(void* sender, std::string_view line) {
        log.emplace_back(line);
        logSenders.push_back(sender);
    }
    void RecordChange(void* sender, std::string_view key, const ScriptValue& value) {
        changes.push_back({sender, std::string(key), value});
    }

    std::unique_ptr<Owned> owned_;
};

}  // namespace dral::testing
