// The shared steps of the resource clients.
#include "sync/resource_call.h"

namespace dral {

bool GetJsonReply(TQDEToken& session, std::string resource, TQueryParameters parameters, JsonKind kind,
                  TransportErrorText text, int& responseCode, std::string& errorString, nlohmann::json& value) {
    errorString.clear();
    // "accessToken" is added before the call's own parameters, so it is always first in the query.
    session.PrepareRequest(RestMethod::Get, std::move(resource));
    session.AddAccessToken();
    for (const auto& [name, parameter] : parameters) session.restRequest->AddParameter(name, parameter);
    if (!session.Send(responseCode, errorString, text)) return false;
    ServiceReply reply = session.Reply(kind);
    // A 200 reply of the wrong JSON kind fails here too, with the status text for 200.
    if (reply.outcome != ServiceReply::Outcome::Json) {
        errorString = CommonStatusText(reply.status);
        return false;
    }
    // `value` is written only on success.
    value = std::move(reply.value);
    return true;
}

bool SendJsonBody(TQDEToken& session, RestMethod method, std::string resource, std::string body,
                  TransportErrorText text, int& responseCode, std::string& errorString) {
    errorString.clear();
    session.PrepareRequest(method, std::move(resource));
    session.SetBody(std::move(body));
    // The result is kept so that the body is cleared whether or not the send succeeded; the next
    // call on the shared request then starts without it.
    const bool replied = session.Send(responseCode, errorString, text);
    session.restRequest->ClearBody();
    return replied;
}

}  // namespace dral
