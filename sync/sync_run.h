// TSyncRun: what a synchronisation run hands each of its stages. The engine makes it when the run
// starts, with the session, the application object and the local database it works on (no stage
// reads them from globals), the audit-file lists of the file and upload stages and the e-mail;
// and the stage's working state lives in it: the stage being run, its outcome, the status code
// and error text of the last service call, and the result of the last sign-in. A stage reports
// progress through it; the engine raises the event on the main thread.
#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "platform/callback.h"
#include "sync/qde_sync_thread.h"

namespace dral {

class TLocalDatabase;
class TQOApplication;
class TStartupObject;
class TStrelbyObjectManager;
class TStringList;
class TQDEToken;
class TQDEModel_Email;

// The unwinding of a run that was stopped: no text, no event, no log line.
struct TSyncRunStopped {};

class TSyncRun {
public:
    // Raises the progress event of `stage` and stores `success` as the running stage's outcome.
    using TProgressEvent = TCallback<void(TQDESyncStage stage, const std::string& message, bool success)>;

    struct Parts {
        TQDEToken& token;
        std::string username, pwd;
        // Null when there is none; the stages that need it raise then.
        TQOApplication* application = nullptr;
        TLocalDatabase* database = nullptr;
        TStringList& fileIDs;
        TStringList& fileTypes;
        TStringList& notificationMessages;
        const TQDEModel_Email& emailData;
        double daysAfterToday = 0;
        TProgressEvent progress;
        const std::atomic<bool>& stopped;
    };
    explicit TSyncRun(Parts parts);
    TSyncRun(const TSyncRun&) = delete;
    TSyncRun& operator=(const TSyncRun&) = delete;

    // What the stages work with.
    TQDEToken& token;
    const std::string username, pwd;
    // Identifiers of the audit files the last file stage fetched or uploaded and, at the same
    // index, their file-type names.
    TStringList& fileIDs;
    TStringList& fileTypes;
    // Notes of the upload stages.
    TStringList& notificationMessages;
    const TQDEModel_Email& emailData;
    // Look-ahead filter of the file stages in days; 0 switches it off.
    const double daysAfterToday;

    // The stage's working state.
    TQDESyncStage stage = qdessNone;
    bool isSuccess = false;
    int responseCode = 0;
    std::string errorString;
    bool isConnected = false;

    // The application object, its start-up object and the local database; each raises when the
    // run has none.
    TQOApplication& Application() const;
    TStartupObject& Startup() const;
    TLocalDatabase& Database() const;
    TStrelbyObjectManager& Manager() const;
    // The application object, or nil when the run has none (for the stages that do without).
    TQOApplication* ApplicationOrNil() const { return application_; }

    // A progress text of the running stage; `success` becomes its outcome.
    void Progress(const std::string& message, bool success) { progress_(stage, message, success); }
    // The error text of the last service call as progress; the stage has failed.
    void Report() { Progress(errorString, false); }

    // A service call: clears the error text, calls `method` on `client` with `arguments` and the
    // run's status code and error text, and reports the error text when the call failed.
    // Answers the call's result.
    template <class Client, class... Parameters, class... Arguments>
    [[nodiscard]] bool Call(Client& client, bool (Client::*method)(Parameters...), Arguments&&... arguments) {
        const bool called = CallQuietly(client, method, std::forward<Arguments>(arguments)...);
        if (!called) Report();
        return called;
    }
    // The same without the report: the caller words the failure itself, or has none to show.
    template <class Client, class... Parameters, class... Arguments>
    [[nodiscard]] bool CallQuietly(Client& client, bool (Client::*method)(Parameters...), Arguments&&... arguments) {
        errorString.clear();
        responseCode = 0;
        return (client.*method)(std::forward<Arguments>(arguments)..., responseCode, errorString);
    }

    // Raises TSyncRunStopped once the run was stopped.
    void ThrowIfStopped() const;

private:
    TQOApplication* application_;
    TLocalDatabase* database_;
    TProgressEvent progress_;
    const std::atomic<bool>& stopped_;
};

}  // namespace dral
