// Reading and writing of the program models, and the validator's copy.
#include "sync/program_models.h"

#include "sync/wire_model.h"

namespace dral {

std::unique_ptr<AreaItemPropertyValidator> AreaItemPropertyValidator::Clone(const AreaItemPropertyValidator* source) {
    if (source == nullptr) return nullptr;
    auto copy = std::make_unique<AreaItemPropertyValidator>();
    copy->validateOnExisting = source->validateOnExisting;
    copy->validateOnRecommended = source->validateOnRecommended;
    if (source->validator) copy->validator = std::make_unique<Expression>(*source->validator);
    return copy;
}

DRAL_WIRE_MODEL_JSON(TQDEModel_ProgramDescriptor)
DRAL_WIRE_MODEL_JSON(AreaItemPropertyValidator)
DRAL_WIRE_MODEL_JSON(TQDEModel_ProgramAreaItemProperty)
DRAL_WIRE_MODEL_JSON(TQDEModel_ProgramPermissions)
DRAL_WIRE_MODEL_JSON(TQDEModel_FundingSourceCost)
DRAL_WIRE_MODEL_JSON(TQDEModel_FundingSource)
DRAL_WIRE_MODEL_JSON(TQDEModel_TFundingSources)
DRAL_WIRE_MODEL_JSON(TQDEModel_ProgramReport)
DRAL_WIRE_MODEL_JSON(TQDEModel_ProgramReports)
DRAL_WIRE_MODEL_JSON(TQDEModel_ClassIdentifiers)
DRAL_WIRE_MODEL_JSON(TQDEModel_SignableDocument)
DRAL_WIRE_MODEL_JSON(TQDEModel_SignableDocuments)
DRAL_WIRE_MODEL_JSON(TQDEModel_Program)

}  // namespace dral
