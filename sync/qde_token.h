// TQDEToken: the session with the data-exchange service for one synchronisation run. It owns the
// HTTP client, the one request and the one response that every call of the run reuses, signs in
// for an access token, keeps the user's identifier, full name and user record, and signs out.
// The resource clients build their requests and read their replies through PrepareRequest,
// AddAccessToken, AccessResource and Send, so every call follows the same conventions.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sync/rest_client.h"
#include "sync/service_reply.h"
#include "sync/user_models.h"

namespace dral {

class TQDEToken {
public:
    // Create: keeps the address, makes the client on `url` + "/qde/v1/", the request and the
    // response; the request's connect and read time-outs are 5 minutes each. Sends nothing.
    explicit TQDEToken(std::string url);
    TQDEToken(const TQDEToken&) = delete;
    TQDEToken& operator=(const TQDEToken&) = delete;
    ~TQDEToken();

    const std::string& Token() const { return fToken; }
    const std::string& UserOID() const { return fUserID; }
    const std::string& FullName() const { return fFullName; }
    // The user record of the last successful GetUser; nil before one.
    const TQDEModel_User* User() const { return fUser.get(); }

    // Signs in: POST "Tokens/Token" with the credentials. True on a 200 object reply, which
    // gives the token, user identifier and full name. `Token` is empty after a failure.
    [[nodiscard]] bool GetToken(std::string_view userName, std::string_view password, int& responseCode,
                                std::string& errorString);
    // Signs out: DELETE "Tokens/Token". True exactly on status 200; never raises for a transport
    // error and keeps the token fields.
    [[nodiscard]] bool DeleteToken();
    // GET "Users/User" ?"id"; on a 200 object reply `User` holds the record. 404 gives
    // "Username data not found!".
    [[nodiscard]] bool GetUser(int& responseCode, std::string& errorString);
    // Fetches the user record, puts the external-system user identifier of the settings row's
    // user data into it and sends it back whole; on 200 the user data is marked as sent and
    // saved.
    [[nodiscard]] bool UpdateUser(int& responseCode, std::string& errorString);

    // --- the conventions every call follows --------------------------------------------------

    // Sets method and resource (relative to `serviceURL`) and removes the parameters and body of
    // the previous call.
    void PrepareRequest(RestMethod method, std::string resource);
    // Adds the token as the query parameter "accessToken" (calls without a body add it first).
    void AddAccessToken();
    // `format` with the token and then `values` put in place of its "%s" in order, each
    // percent-encoded: the resource of a call with a body ("Users/User?accessToken=%s").
    std::string AccessResource(std::string_view format, std::initializer_list<std::string_view> values = {}) const;
    // Sets the body (JSON text) of a POST or PUT.
    void SetBody(std::string json) { restRequest->SetBody(std::move(json)); }
    // Clears `errorString` and sends the prepared request. True when a reply with a status below
    // 500 came: `responseCode` holds its status and `restResponse` the reply. False on a
    // transport error (status 500 and above included): `errorString` is "Exception: " and the
    // error's message, followed by the reply's content when `text` asks for it; `responseCode`
    // keeps its value then.
    [[nodiscard]] bool Send(int& responseCode, std::string& errorString, TransportErrorText text);
    // The sent reply classified for a call expecting `kind`.
    ServiceReply Reply(JsonKind kind) const;

    std::unique_ptr<RestClient> restClient;
    std::unique_ptr<RestResponse> restResponse;
    std::unique_ptr<RestRequest> restRequest;
    std::string baseURL;
    std::string serviceURL;

private:
    std::string fToken;
    std::string fUserID;
    std::string fFullName;
    std::unique_ptr<TQDEModel_User> fUser;
};

}  // namespace dral
