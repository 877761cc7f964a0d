// The start-up object's settings row, anchor and start-up action; see startup_object.h.
#include "localdb/startup_object.h"

#include "localdb/class_mapping_rebuild.h"
#include "localdb/local_database.h"
#include "model/settings.h"
#include "model/user_extension.h"
#include "platform/guid.h"
#include "platform/log.h"
#include "platform/rt/builder.h"
#include "serialization/object_loader.h"
#include "serialization/reflection_helper.h"

namespace dral {

void RegisterStartupObject() { rt::ClassBuilder<TStartupObject, TBOBaseObject>("TStartupObject", "StartupObject"); }

namespace {

// A fresh GUID in its string form.
NullableString NewAppID() { return NullableString(GUIDToString(CreateGUID())); }

// An empty nullable text counts as absent.
bool IsAbsent(const NullableString& text) { return !text.hasValue() || text.fValue.empty(); }

}  // namespace

TStartupObject::TStartupObject(TLocalDatabase& database) : database_(database) {
    // The destructor removes a callback built the same way, so the database stops calling this
    // object once it is gone.
    database_.AddResetListener(MakeCallback<&TStartupObject::DropHeldObjects>(this));
}

TStartupObject::~TStartupObject() {
    database_.RemoveResetListener(MakeCallback<&TStartupObject::DropHeldObjects>(this));
}

TStrelbyObjectManager& TStartupObject::Manager() { return database_.ObjectManager(); }

void TStartupObject::DropHeldObjects() {
    // A row or anchor that was never held is not read back either.
    settingsDropped_ = settingsDropped_ || settingsObject != nullptr;
    anchorDropped_ = anchorDropped_ || anchorObject != nullptr;
    settingsObject = nullptr;
    anchorObject = nullptr;
}

TQOSettings* TStartupObject::Settings() {
    // Reloading goes through CheckSettings, so a reloaded row also gets any missing sync state or
    // user data.
    if (settingsDropped_) CheckSettings();
    return settingsObject;
}

rt::Object* TStartupObject::AnchorObject() {
    if (anchorDropped_) {
        anchorDropped_ = false;
        const rt::ClassType* anchorClass = GetAnchorClass();
        // This reloads the stored anchor but, unlike CheckAnchorObject, never creates one.
        anchorObject = anchorClass ? Manager().FindFirst(*anchorClass) : nullptr;
    }
    return anchorObject;
}

bool TStartupObject::CheckSettings() {
    settingsDropped_ = false;
    // A held row is kept as is; the store is queried only when none is held.
    if (!settingsObject) settingsObject = Manager().FindFirst<TQOSettings>();
    if (!settingsObject) return false;
    if (!settingsObject->GetSyncState()) settingsObject->SetSyncState(&Manager().New<TQOSyncState>());
    if (!settingsObject->GetUserData()) settingsObject->SetUserData(&Manager().New<TQOUserData>());
    return true;
}

void TStartupObject::ReloadSettings() {
    settingsDropped_ = false;
    // Unlike CheckSettings, this always queries and does not fill in missing sync state or user
    // data.
    settingsObject = Manager().FindFirst<TQOSettings>();
}

bool TStartupObject::InitializeSettings() {
    // A held or reloaded row means no new one is made.
    if (Settings()) return true;
    try {
        TStrelbyObjectManager& manager = Manager();
        auto& row = manager.New<TQOSettings>();
        row.SetIsPicklistLibraryDownloadCompleted(false);
        row.SetIsLODownloadCompleted(false);
        row.SetIsAnchorDownloadCompleted(false);
        row.SetUpdateLibraryRequested(false);
        row.SetCurrentPicklistLibraryClass("");
        row.SetAppID(NewAppID());
        row.SetIsUserAndPasswordCorrect(false);
        row.SetSyncState(&manager.New<TQOSyncState>());
        row.SetUserData(&manager.New<TQOUserData>());
        manager.SaveOrUpdate(row);
        manager.Flush();
        // The row is held only after Flush succeeds, so on a failure nothing is held.
        settingsObject = &row;
        return true;
    } catch (const std::exception& failure) {
        // The caller goes on without a row; the line says why there is none.
        Log(std::string("Settings not initialized: ") + failure.what());
        return false;
    }
}

bool TStartupObject::CheckAnchorObject() {
    anchorDropped_ = false;
    TStrelbyObjectManager& manager = Manager();
    const rt::ClassType* anchorClass = GetAnchorClass();
    // This always queries again, even when an anchor is already held.
    anchorObject = anchorClass ? manager.FindFirst(*anchorClass) : nullptr;
    if (!anchorObject) {
        auto& created = manager.New<TIBF_UserExtension>();
        manager.Save(created);
        manager.Flush();
        anchorObject = &created;
    }
    // Reads every lazy association of the anchor's graph now.
    TObjectLoader loader(anchorObject);
    return true;
}

void TStartupObject::StartWorkingAction() {
    // An existing row lacking an AppID gets one and is saved first. The second CheckSettings then
    // only re-checks the held row, and when there is no row at all InitializeSettings makes one
    // without a rebuild.
    if (CheckSettings() && IsAbsent(settingsObject->GetAppID())) {
        settingsObject->SetAppID(NewAppID());
        Manager().SaveOrUpdate(*settingsObject);
        Manager().Flush();
    }
    if (!CheckSettings()) {
        InitializeSettings();
        return;
    }
    // Short-circuiting loads the anchor only for an account whose credentials are correct and
    // whose first sync is done. CheckAnchorObject always returns true, so the rebuild then
    // follows.
    if (settingsObject->GetIsUserAndPasswordCorrect() && settingsObject->GetSyncState()->GetIsFirstSyncDone() &&
        CheckAnchorObject()) {
        RebuildClassMappingRegistries(Manager());
    }
}

void TStartupObject::ClearForAccountChange() {
    settingsObject = nullptr;
    anchorObject = nullptr;
    // Clearing the flags too means Settings() and AnchorObject() return nil without reading until
    // CheckSettings or CheckAnchorObject runs.
    settingsDropped_ = false;
    anchorDropped_ = false;
}

}  // namespace dral
