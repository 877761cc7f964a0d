// Reading and writing of the catalogue query models.
#include "sync/catalogue_models.h"

#include "sync/wire_model.h"

namespace dral {

DRAL_WIRE_MODEL_JSON(TQDEModel_HashID)
DRAL_WIRE_MODEL_JSON(TQDEModel_AreaItemTypeDescriptorWithCount)

}  // namespace dral
