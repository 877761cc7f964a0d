// The deep copy of a property validator.
#include "sync/program_models.h"

namespace dral {

std::unique_ptr<AreaItemPropertyValidator> AreaItemPropertyValidator::Clone(const AreaItemPropertyValidator* source) {
    if (source == nullptr) return nullptr;
    auto copy = std::make_unique<AreaItemPropertyValidator>();
    copy->validateOnExisting = source->validateOnExisting;
    copy->validateOnRecommended = source->validateOnRecommended;
    // A null source yields null. The expression is copied through Expression's copy constructor,
    // so the copy owns its own. An absent expression stays absent.
    if (source->validator) copy->validator = std::make_unique<Expression>(*source->validator);
    return copy;
}

}  // namespace dral
