// How every service call reads a reply: the texts the calls report, and the classification of a
// reply with a status below 500 (status 200 with a body of the expected JSON kind, 200 with
// anything else, 401, other statuses). Replies of 500 and above never get here: the HTTP layer
// raises them as transport errors.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dral {

inline constexpr char kInvalidCredentialsText[] = "Username or Password is invalid!";
inline constexpr char kUserDataNotFoundText[] = "Username data not found!";
// Starts the error text of a transport error, followed by the error's message.
inline constexpr char kTransportErrorPrefix[] = "Exception: ";

// The JSON kind a call expects of its 200 reply.
enum class JsonKind { Object, Array };

// Whether a call's transport-error text carries the response's content after the message.
enum class TransportErrorText { Message, MessageAndContent };

struct ServiceReply {
    enum class Outcome {
        // Status 200 and the whole body is JSON of the expected kind (in `value`).
        Json,
        // Status 200 with a body that is not JSON or of another kind: False, empty text.
        WrongKind,
        // Status 401: False with kInvalidCredentialsText.
        Unauthorized,
        // Any other status: False with an empty text unless the call names the status.
        OtherStatus,
    };
    Outcome outcome = Outcome::OtherStatus;
    int status = 0;
    nlohmann::json value;
};

// Classifies a reply; the body is parsed only for status 200. Never raises.
ServiceReply ClassifyReply(int status, std::string_view body, JsonKind kind);

// Reads the body of a 200 reply that should be a JSON array one element at a time: `element`
// gets each element in order while only that element is held as a JSON tree. Tearing down the
// tree of a whole 13 MB listing of 10,000 file descriptors costs more than parsing it (about
// 210 ms against 150 ms), so long listings are read this way. True when the whole body is a JSON
// array; false when it is not JSON or another kind, in which case `element` may already have
// been called for the elements before the fault and the caller drops what it read. Whatever
// `element` raises reaches the caller.
bool ReadReplyArray(std::string_view body, const std::function<void(const nlohmann::json&)>& element);

// The error text of the common statuses: kInvalidCredentialsText for 401, else empty.
std::string CommonStatusText(int status);

}  // namespace dral
