// Classification of service replies.
#include "sync/service_reply.h"

namespace dral {

ServiceReply ClassifyReply(int status, std::string_view body, JsonKind kind) {
    ServiceReply reply;
    reply.status = status;
    if (status == 401) {
        reply.outcome = ServiceReply::Outcome::Unauthorized;
        return reply;
    }
    if (status != 200) {
        reply.outcome = ServiceReply::Outcome::OtherStatus;
        return reply;
    }
    nlohmann::json value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    const bool expected = kind == JsonKind::Object ? value.is_object() : value.is_array();
    if (!expected) {
        reply.outcome = ServiceReply::Outcome::WrongKind;
        return reply;
    }
    reply.outcome = ServiceReply::Outcome::Json;
    reply.value = std::move(value);
    return reply;
}

std::string CommonStatusText(int status) { return status == 401 ? kInvalidCredentialsText : std::string(); }

}  // namespace dral
