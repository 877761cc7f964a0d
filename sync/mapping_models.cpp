// Reading and writing of the definition models.
#include "sync/mapping_models.h"

#include "sync/optional_values.h"
#include "sync/wire_model.h"

namespace dral {

DRAL_WIRE_MODEL_JSON(TQDEModel_ValueListMapping)
DRAL_WIRE_MODEL_JSON(TQDEModel_MappingProperty)
DRAL_WIRE_MODEL_JSON(TQDEModel_AreaItemClassMapping)
DRAL_WIRE_MODEL_JSON(TQDEModel_AreaItemClassMappingModule)
DRAL_WIRE_MODEL_JSON(TQDEModel_ValueListItem)

}  // namespace dral
