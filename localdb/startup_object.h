// TStartupObject: holds the account's one settings row and the anchor object of the local data
// (both belong to the object manager), and runs the start-up action: make sure a settings row
// exists and, for an account synchronised before, rebuild the class-mapping registries from the
// database. When the object manager is reset it drops both and reads them again when next
// asked for them.
#pragma once

#include "model/bo_base_object.h"

namespace dral {

class TLocalDatabase;
class TQOSettings;
class TStrelbyObjectManager;

class TStartupObject : public TBOBaseObject {
    DRAL_RT_CLASS(TStartupObject)

public:
    // Works on `database`'s object manager, which must outlive the start-up object.
    explicit TStartupObject(TLocalDatabase& database);
    TStartupObject(const TStartupObject&) = delete;
    TStartupObject& operator=(const TStartupObject&) = delete;
    ~TStartupObject() override;

    // The settings row as last (re)loaded; nil before the first load and when there is no row.
    TQOSettings* Settings();
    // The anchor object (a TIBF_UserExtension); nil before CheckAnchorObject.
    rt::Object* AnchorObject();

    // Loads the first settings row when none is held; False without one. A held row missing its
    // sync state or user data gets a new one (not saved here).
    bool CheckSettings();
    // Replaces the held row by the first stored one (nil when there is none).
    void ReloadSettings();
    // Creates, saves and holds a new settings row when none is held. False when that failed
    // (nothing is held then).
    bool InitializeSettings();
    // The anchor becomes the first stored object of the anchor class, or a new user extension
    // saved at once; then its whole object graph is loaded. True.
    bool CheckAnchorObject();
    // The start-up action, on the main thread while the main window is made. Raises what the
    // registries' rebuild raises (a duplicate class identifier).
    void StartWorkingAction();
    // Forgets the held row and anchor.
    void ClearForAccountChange();

private:
    TStrelbyObjectManager& Manager();
    // Reset listener: the manager's objects are about to go.
    void DropHeldObjects();

    TLocalDatabase& database_;
    TQOSettings* settingsObject = nullptr;
    rt::Object* anchorObject = nullptr;
    // Set by a reset: the next read loads the object again.
    bool settingsDropped_ = false;
    bool anchorDropped_ = false;
};

// Describes TStartupObject for rt. Only RegisterLocalDatabaseTypes (localdb_types.h) calls it,
// once.
void RegisterStartupObject();

}  // namespace dral
