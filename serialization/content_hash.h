// The content hash of area items: the MD5 digest of the text forms of an item's mapped values
// (in the order of its class mapping), its class identifier and its name. The hash travels with
// the item to the data-exchange service; the workbench never compares it.
#pragma once

#include <string>

#include "platform/rt/object.h"

namespace dral {

class TAreaItemClassMappings;

// 32 upper-case hexadecimal digits; the empty text for an area. An area item is hashed through
// the registry's mapping of its class identifier ("No mapping for classidentifier %s" and the
// digest of empty input without one; its name and one "Property excluded from hash: %s for
// classidentifier %s" line per property left out go to the diagnostic log); any other object
// through all its hashable properties, silently. Raises nothing of its own.
std::string GetObjectHash(const rt::Object* object);
std::string GetObjectHash(const rt::Object* object, const TAreaItemClassMappings& registry);

// Makes TIBF_AreaItem::OnSaving hash through GetObjectHash and the global registry (the model
// cannot call up into this layer itself). Called once at program start.
void InstallObjectHash();

}  // namespace dral
