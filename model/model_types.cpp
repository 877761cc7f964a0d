// The model layer's registration table.
#include "model/model_types.h"

#include "model/entity_registration.h"

namespace dral {

namespace {

// In this order: the base first, then the entity families, so every class is known before any
// metadata is built; the script documents last.
constexpr void (*kModelRegistrations[])() = {
    RegisterBOBaseObject,
    RegisterAuditFileEntities,
    RegisterFrameworkEntities,
    RegisterProgramEntities,
    RegisterSettingsEntities,
    RegisterScriptDocumentClasses,
};

}  // namespace

void RegisterModelTypes() {
    static const bool opened = [] {
        for (const auto registration : kModelRegistrations) registration();
        return true;
    }();
    (void)opened;
}

}  // namespace dral
