// TQOApplication: the application object. Making it opens the global local database and the
// start-up object on it; the synchronisation stages, the options dialog and the area-item notes
// reach the settings row through the one instance, GApplication.
#pragma once

#include <memory>
#include <string>

#include "localdb/startup_object.h"
#include "platform/guid.h"

namespace dral {

class TIBF_File;
class TLocalDatabase;

class TQOApplication {
public:
    // Opens (building or repairing) the global local database `objectStore`, lets area items
    // hash themselves when saved, and makes the start-up object. Raises what opening raises.
    // There is one application object at a time, and `objectStore` stays until it is gone.
    TQOApplication();
    TQOApplication(const TQOApplication&) = delete;
    TQOApplication& operator=(const TQOApplication&) = delete;
    // Frees the start-up object; the global local database stays.
    ~TQOApplication();

    TStartupObject& StartupObject() { return *FStartupObject; }

    // Save-or-update the start-up object's settings row and anchor (each when there is one),
    // then flush.
    void SaveAnchor();
    // The settings row's UserID and FullName; empty when there is no row or no value.
    std::string GetUserID();
    std::string GetUserFullname();
    // Nothing to do: area items are hashed when saved.
    void RehashFiles() {}

    // The file of a single-file synchronisation (not owned); set by the specific-file stage and
    // cleared by the current-file upload. After a reset of the object manager it is read again
    // by its identifier (nil when it was never stored or is gone).
    TIBF_File* CurrentFile();
    void SetCurrentFile(TIBF_File* file);

private:
    // Reset listener: the manager's objects are about to go.
    void DropCurrentFile();

    TLocalDatabase& database_;
    std::unique_ptr<TStartupObject> FStartupObject;
    TIBF_File* currentFile = nullptr;
    // The identifier of the file dropped by a reset, while it is to be read again.
    TGUID droppedFileId_;
};

// The one application object, made by the main window.
inline std::unique_ptr<TQOApplication> GApplication;

}  // namespace dral
