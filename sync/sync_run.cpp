// The run a synchronisation engine hands its stages; see sync_run.h.
#include "sync/sync_run.h"

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "platform/exception.h"

namespace dral {

// The token, the three string lists, the e-mail and the stop flag are held by reference, so they
// must outlive the run. The user name and password are moved in.
TSyncRun::TSyncRun(Parts parts)
    : token(parts.token),
      username(std::move(parts.username)),
      pwd(std::move(parts.pwd)),
      fileIDs(parts.fileIDs),
      fileTypes(parts.fileTypes),
      notificationMessages(parts.notificationMessages),
      emailData(parts.emailData),
      daysAfterToday(parts.daysAfterToday),
      application_(parts.application),
      database_(parts.database),
      progress_(parts.progress),
      stopped_(parts.stopped) {}

// Raises when the run was made with a null application; Startup goes through here, so it raises
// the same way.
TQOApplication& TSyncRun::Application() const {
    if (!application_) throw Exception("The application object is gone");
    return *application_;
}

TStartupObject& TSyncRun::Startup() const { return Application().StartupObject(); }

// Raises when the run was made without a database; Manager goes through here.
TLocalDatabase& TSyncRun::Database() const {
    if (!database_) throw Exception("The local database is not open");
    return *database_;
}

TStrelbyObjectManager& TSyncRun::Manager() const { return Database().ObjectManager(); }

// Reads the atomic flag on each call, so a stop shows at the next check a stage makes.
void TSyncRun::ThrowIfStopped() const {
    if (stopped_) throw TSyncRunStopped{};
}

}  // namespace dral
