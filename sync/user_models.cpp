// Reading and writing of the sign-in and user models.
#include "sync/user_models.h"

#include "sync/wire_model.h"

namespace dral {

DRAL_WIRE_MODEL_JSON(TQDEModel_TokenRequestCredentials)
DRAL_WIRE_MODEL_JSON(TQDEModel_Token)
DRAL_WIRE_MODEL_JSON(TQDEModel_User)

}  // namespace dral
