// The registries rebuilt from the database; see class_mapping_rebuild.h.
#include "localdb/class_mapping_rebuild.h"

#include <exception>

#include "localdb/object_manager.h"
#include "model/class_mapping.h"
#include "serialization/class_mappings.h"

namespace dral {

void RebuildClassMappingRegistries(TStrelbyObjectManager& manager) {
    std::exception_ptr duplicate;
    try {
        valueListClassMappings.Initialize(manager.FindAll<TIBF_ValueListMapping>());
    } catch (const EListError&) {
        // Reported once the area-item registry is complete too.
        duplicate = std::current_exception();
    }
    areaItemClassMappings.Initialize(manager.FindAll<TIBF_AreaItemClassMappingModule>());
    if (duplicate) std::rethrow_exception(duplicate);
}

}  // namespace dral
