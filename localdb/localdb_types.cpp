// The local database layer's registration table.
#include "localdb/localdb_types.h"

#include "localdb/startup_object.h"

namespace dral {

namespace {

constexpr void (*kLocalDatabaseRegistrations[])() = {
    RegisterStartupObject,
};

}  // namespace

void RegisterLocalDatabaseTypes() {
    static const bool opened = [] {
        for (const auto registration : kLocalDatabaseRegistrations) registration();
        return true;
    }();
    (void)opened;
}

}  // namespace dral
