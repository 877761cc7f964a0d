// The application object; see application.h.
#include "localdb/application.h"

#include "localdb/local_database.h"
#include "model/audit_file.h"
#include "model/settings.h"
#include "serialization/content_hash.h"

namespace dral {
namespace {

std::string TextOrEmpty(const NullableString& text) { return text.hasValue() ? text.fValue : std::string(); }

}  // namespace

namespace {

// Replaces the global objectStore with a new database and hands back a reference, so the
// constructor can bind database_ before its body runs.
TLocalDatabase& OpenGlobalDatabase() {
    objectStore = std::make_unique<TLocalDatabase>();
    return *objectStore;
}

}  // namespace

TQOApplication::TQOApplication() : database_(OpenGlobalDatabase()) {
    InstallObjectHash();
    FStartupObject = std::make_unique<TStartupObject>(database_);
    // The same callback is removed in the destructor, so the global database, which outlives this
    // object, keeps no listener pointing at it.
    database_.AddResetListener(MakeCallback<&TQOApplication::DropCurrentFile>(this));
}

TQOApplication::~TQOApplication() {
    database_.RemoveResetListener(MakeCallback<&TQOApplication::DropCurrentFile>(this));
}

void TQOApplication::SaveAnchor() {
    TStrelbyObjectManager& manager = database_.ObjectManager();
    // The settings row and then the anchor are queued, and the single Flush writes both.
    if (TQOSettings* settings = FStartupObject->Settings()) manager.SaveOrUpdate(*settings);
    if (rt::Object* anchor = FStartupObject->AnchorObject()) manager.SaveOrUpdate(*anchor);
    manager.Flush();
}

std::string TQOApplication::GetUserID() {
    TQOSettings* settings = FStartupObject->Settings();
    return settings ? TextOrEmpty(settings->GetUserID()) : std::string();
}

std::string TQOApplication::GetUserFullname() {
    TQOSettings* settings = FStartupObject->Settings();
    return settings ? TextOrEmpty(settings->GetFullName()) : std::string();
}

TIBF_File* TQOApplication::CurrentFile() {
    // After a reset, the first call looks the file up by its kept identifier and clears that
    // identifier, so a failed lookup gives nil and is not retried.
    if (!currentFile && !droppedFileId_.IsEmpty()) {
        currentFile = database_.ObjectManager().Find<TIBF_File>(droppedFileId_);
        droppedFileId_ = TGUID{};
    }
    return currentFile;
}

void TQOApplication::SetCurrentFile(TIBF_File* file) {
    currentFile = file;
    // Clearing the identifier keeps a later CurrentFile from bringing back a file dropped by an
    // earlier reset.
    droppedFileId_ = TGUID{};
}

void TQOApplication::DropCurrentFile() {
    // The identifier is kept before the pointer is cleared, because the object itself is about to
    // go.
    if (currentFile) droppedFileId_ = currentFile->GetID();
    currentFile = nullptr;
}

}  // namespace dral
