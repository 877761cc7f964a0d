// The project's dictionaries: property name -> shared typed value, GUID -> per-record property
// dictionary, and the program's lookup tables.
#pragma once

#include <memory>
#include <string>

#include "platform/guid.h"
#include "project/ordered_dictionary.h"
#include "project/result.h"

namespace dral {

// Keys compare exactly, with regard to case. Removing or replacing an entry only drops this
// dictionary's share of the value; other dictionaries holding it keep it alive.
using PropertyDictionary = OrderedDictionary<std::string, TResultPtr, TransparentStringHash>;
using PropertyDictionaryPtr = std::shared_ptr<PropertyDictionary>;

// One dictionary per area or area item, keyed by its identifier; shared with the windows that
// keep references to single records.
using RecordDictionaries = OrderedDictionary<TGUID, PropertyDictionaryPtr, TGUIDHash, std::equal_to<TGUID>>;

// key -> value text; the project stores keys lower-cased, lookups compare exactly.
using LookupTable = OrderedDictionary<std::string, std::string, TransparentStringHash>;
// table name (lower-cased) -> table.
using LookupTables = OrderedDictionary<std::string, LookupTable, TransparentStringHash>;

}  // namespace dral
