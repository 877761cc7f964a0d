// Reading and writing of the photo, activity and e-mail models.
#include "sync/exchange_models.h"

#include "sync/wire_model.h"

namespace dral {

DRAL_WIRE_MODEL_JSON(TQDEModel_Photo)
DRAL_WIRE_MODEL_JSON(TQDEModel_ActivityDto)
DRAL_WIRE_MODEL_JSON(TQDEModel_Email)

}  // namespace dral
