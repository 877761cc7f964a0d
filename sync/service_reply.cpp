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

bool ReadReplyArray(std::string_view body, const std::function<void(const nlohmann::json&)>& element) {
    // Elements are only told apart from the members of an object when the whole body is an
    // array, so the first character decides before anything is read.
    const size_t first = body.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || body[first] != '[') return false;
    using Event = nlohmann::json::parse_event_t;
    // The callback's depth is that of the value: the array is 0, its elements 1. Returning false
    // drops the element from the tree once it has been read.
    const nlohmann::json::parser_callback_t callback = [&element](int depth, Event event, nlohmann::json& value) {
        if (depth != 1 || (event != Event::object_end && event != Event::array_end && event != Event::value)) {
            return true;
        }
        element(value);
        return false;
    };
    const nlohmann::json rest = nlohmann::json::parse(body, callback, /*allow_exceptions=*/false);
    return rest.is_array();
}

std::string CommonStatusText(int status) { return status == 401 ? kInvalidCredentialsText : std::string(); }

}  // namespace dral
