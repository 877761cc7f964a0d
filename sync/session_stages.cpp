// The synchronisation stages of the session and the user: sign-in (also the engine's reconnect
// and the upload stages' retry) and sign-out, the user record and its update, the device
// registration, and the stage without work.
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/settings.h"
#include "sync/qde_token.h"
#include "sync/sync_run.h"
#include "sync/sync_stages.h"

namespace dral {
namespace {

// The user record of the session's user into the settings row.
void StoreUser(TQOSettings& settings, TQDEToken& token) {
    settings.SetUserID(NullableString(token.UserOID()));
    settings.SetFullName(NullableString(token.FullName()));
    const TQDEModel_User* user = token.User();
    TQOUserData* data = settings.GetUserData();
    if (!user || !data) return;
    data->SetFullName(user->fullName);
    data->Setaddress(user->address);
    data->Setzip(user->zip);
    data->Setemail(user->email);
    data->Setphone1(user->phone1);
    data->Setphone2(user->phone2);
    data->Setfax(user->fax);
    data->Setorganization(user->organization);
    data->Setcity(user->city);
    data->Setstate(user->state);
    data->SetorganizationID(user->organizationID);
    data->Setrole(user->role);
    data->SetappContainer(user->appContainer);
    // An identifier the user changed on this device is kept.
    if (!data->GetisExternalSystemUserIDUpdated().valueOr(false))
        data->SetexternalSystemUserID(NullableString(user->ExternalSystemUserID));
}

}  // namespace

void DoNone(TSyncRun& run) { run.isSuccess = false; }

void DoConnect(TSyncRun& run) {
    run.isSuccess = run.CallQuietly(run.token, &TQDEToken::GetToken, run.username, run.pwd);
    run.isConnected = run.isSuccess;
    // An aborted sign-in says nothing about the login: it is not recorded.
    run.ThrowIfStopped();
    TStartupObject& startup = run.Startup();
    startup.ReloadSettings();
    TStrelbyObjectManager& manager = run.Manager();
    if (TQOSettings* settings = startup.Settings()) {
        settings->SetIsUserAndPasswordCorrect(run.isSuccess);
        if (run.isSuccess) {
            settings->SetUserID(NullableString(run.token.UserOID()));
            settings->SetFullName(NullableString(run.token.FullName()));
        }
        manager.SaveOrUpdate(*settings);
    }
    manager.Flush();
}

void DoDisConnect(TSyncRun& run) { run.isSuccess = run.token.DeleteToken(); }

void DoGetUser(TSyncRun& run) {
    DoConnect(run);
    run.isSuccess = run.CallQuietly(run.token, &TQDEToken::GetUser);
    TStartupObject& startup = run.Startup();
    startup.ReloadSettings();
    TStrelbyObjectManager& manager = run.Manager();
    TQOSettings* settings = startup.Settings();
    if (settings && settings->GetSyncState()) settings->GetSyncState()->SetIsUserLoaded(NullableBoolean(run.isSuccess));
    if (!run.isSuccess) {
        run.Report();
    } else if (settings) {
        StoreUser(*settings, run.token);
    }
    if (settings) manager.SaveOrUpdate(*settings);
    manager.Flush();
}

void DoUpdateUser(TSyncRun& run) {
    TStartupObject& startup = run.Startup();
    startup.ReloadSettings();
    TQOSettings* settings = startup.Settings();
    TQOUserData* data = settings ? settings->GetUserData() : nullptr;
    const NullableBoolean updated = data ? data->GetisExternalSystemUserIDUpdated() : NullableBoolean();
    if (!updated.valueOr(false)) {
        run.isSuccess = true;
        return;
    }
    run.isSuccess = run.Call(run.token, &TQDEToken::UpdateUser);
}

void DoRegister(TSyncRun& run) { run.isSuccess = true; }

}  // namespace dral
