// The steps the resource clients share on top of the session's request and reply conventions:
// a GET whose 200 reply is JSON of one kind, the reading of a JSON array into models, and a PUT
// or POST with a JSON body carrying the token in its resource text.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/json_document.h"
#include "sync/qde_token.h"

namespace dral {

// A call's own query parameters, sent after "accessToken" in this order.
using TQueryParameters = std::initializer_list<std::pair<const char*, std::string>>;

// Clears `errorString`, then GET `resource` with the token and `parameters`. True when a 200
// reply of `kind` came, which `value` then holds. Otherwise false: "Username or Password is
// invalid!" for 401, an empty text for other statuses and for a 200 reply of another kind, and
// "Exception: " with the message (and the content when `text` asks) for a transport error.
[[nodiscard]] bool GetJsonReply(TQDEToken& session, std::string resource, TQueryParameters parameters, JsonKind kind,
                                TransportErrorText text, int& responseCode, std::string& errorString,
                                nlohmann::json& value);

// Clears `errorString`, then sends `body` (JSON text, "application/json") with `method` to
// `resource`, a resource text that carries the token itself. True when a reply with a status
// below 500 came (its status in `responseCode`); false with the transport-error text otherwise.
// The body is removed from the shared request afterwards.
[[nodiscard]] bool SendJsonBody(TQDEToken& session, RestMethod method, std::string resource, std::string body,
                                TransportErrorText text, int& responseCode, std::string& errorString);

// Appends one model per element of a JSON array, each read by the model's own rules. An array
// with an element that is no JSON object is a reply of the wrong kind: false, nothing appended.
template <class Model>
[[nodiscard]] bool ReadModels(const nlohmann::json& array, std::vector<Model>& models) {
    for (const nlohmann::json& element : array)
        if (!element.is_object()) return false;
    for (const nlohmann::json& element : array) ReadJSON(element, models.emplace_back());
    return true;
}

}  // namespace dral
