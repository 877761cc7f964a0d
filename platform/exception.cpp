// The platform's exception base.
#include "platform/exception.h"

namespace dral {

Exception::Exception(UString message, int help_context)
    : message_(std::move(message)), utf8_(message_.ToUtf8()), help_context_(help_context) {}

}  // namespace dral
