// Rebuilds the two global class-mapping registries from the mapping entities stored in the
// local database; the start-up object, the definitions stage and the options dialog share it.
#pragma once

namespace dral {

class TStrelbyObjectManager;

// Value-list registry first, from the stored value-list mappings, then the area-item registry
// from the stored modules, each in storage order. A duplicate class identifier in either still
// lets both finish (the first mapping of an identifier wins); the first such error is raised
// afterwards.
void RebuildClassMappingRegistries(TStrelbyObjectManager& manager);

}  // namespace dral
