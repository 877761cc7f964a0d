// The service session: signing in and out, the user record, and the request and reply
// conventions shared by every service call.
#include "sync/qde_token.h"

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/object_manager.h"
#include "model/json_document.h"
#include "model/settings.h"
#include "sync/url_encoding.h"

namespace dral {

TQDEToken::TQDEToken(std::string url) : baseURL(std::move(url)) {
    serviceURL = baseURL + "/qde/v1/";
    restClient = std::make_unique<RestClient>(serviceURL);
    restClient->ContentType = "application/json";
    restResponse = std::make_unique<RestResponse>();
    // The request holds references to the client and the response, so both are made first; their
    // declaration order also destroys the request before them.
    restRequest = std::make_unique<RestRequest>(*restClient, *restResponse);
    restRequest->ConnectTimeout = 300000;
    restRequest->ReadTimeout = 300000;
}

// Members go in reverse declaration order, so restRequest is destroyed while the client and
// response it refers to still exist.
TQDEToken::~TQDEToken() = default;

void TQDEToken::PrepareRequest(RestMethod method, std::string resource) {
    restRequest->Method = method;
    restRequest->Resource = std::move(resource);
    restRequest->ClearParameters();
    restRequest->ClearBody();
}

void TQDEToken::AddAccessToken() { restRequest->AddParameter("accessToken", fToken); }

// The token fills only the first "%s" and the values fill the ones after it. With
// "Items/%s/Part/%s" and {"7"}, the token goes into the first slot and "7" into the second. A
// format with no "%s" gets only the values and no token.
std::string TQDEToken::AccessResource(std::string_view format, std::initializer_list<std::string_view> values) const {
    // The token fills the first placeholder, the call's own values the rest.
    std::string resource;
    const size_t placeholder = format.find("%s");
    if (placeholder == std::string_view::npos) return FormatResource(format, values);
    resource = FormatResource(format.substr(0, placeholder + 2), {fToken});
    resource += FormatResource(format.substr(placeholder + 2), values);
    return resource;
}

// On failure `responseCode` is left as the caller passed it.
bool TQDEToken::Send(int& responseCode, std::string& errorString, TransportErrorText text) {
    errorString.clear();
    try {
        restRequest->Execute();
    } catch (const ERestClientError& error) {
        errorString = kTransportErrorPrefix;
        errorString += error.what();
        // A failed transfer has already cleared the response, so the content this adds is
        // non-empty only for a reply with status 500 or above.
        if (text == TransportErrorText::MessageAndContent) errorString += restResponse->Content();
        return false;
    }
    responseCode = restResponse->StatusCode();
    return true;
}

ServiceReply TQDEToken::Reply(JsonKind kind) const {
    // Reads the shared response, so it only means something after a Send that returned true.
    return ClassifyReply(restResponse->StatusCode(), restResponse->Content(), kind);
}

bool TQDEToken::GetToken(std::string_view userName, std::string_view password, int& responseCode,
                         std::string& errorString) {
    errorString.clear();
    // The token is cleared before anything is sent, so any failure leaves `Token` empty.
    fToken.clear();
    PrepareRequest(RestMethod::Post, "Tokens/Token");
    TQDEModel_TokenRequestCredentials credentials;
    credentials.userName = userName;
    credentials.passWord = password;
    // The credentials travel in the JSON body, never in the query.
    SetBody(WriteJsonDocument(credentials));
    if (!Send(responseCode, errorString, TransportErrorText::Message)) return false;
    ServiceReply reply = Reply(JsonKind::Object);
    if (reply.outcome != ServiceReply::Outcome::Json) {
        // `responseCode` still holds the reply's status here.
        errorString = CommonStatusText(reply.status);
        return false;
    }
    TQDEModel_Token token;
    ReadJSON(reply.value, token);
    // The identifier and full name are replaced only on success and keep their earlier values
    // after a failed sign-in.
    fToken = std::move(token.token);
    fUserID = std::move(token.userID);
    fFullName = std::move(token.fullName);
    return true;
}

bool TQDEToken::DeleteToken() {
    PrepareRequest(RestMethod::Delete, "Tokens/Token");
    AddAccessToken();
    int responseCode = 0;
    std::string errorString;
    // The transport error text goes to a local and is dropped, so the caller sees only false.
    if (!Send(responseCode, errorString, TransportErrorText::Message)) return false;
    return responseCode == 200;
}

bool TQDEToken::GetUser(int& responseCode, std::string& errorString) {
    errorString.clear();
    PrepareRequest(RestMethod::Get, "Users/User");
    AddAccessToken();
    // The identifier comes from the last successful GetToken and is empty before one.
    restRequest->AddParameter("id", fUserID);
    if (!Send(responseCode, errorString, TransportErrorText::Message)) return false;
    ServiceReply reply = Reply(JsonKind::Object);
    if (reply.outcome == ServiceReply::Outcome::Json) {
        auto user = std::make_unique<TQDEModel_User>();
        ReadJSON(reply.value, *user);
        // The earlier record is replaced only after the new one has been read.
        fUser = std::move(user);
        return true;
    }
    errorString = reply.status == 404 ? kUserDataNotFoundText : CommonStatusText(reply.status);
    return false;
}

bool TQDEToken::UpdateUser(int& responseCode, std::string& errorString) {
    // This success is what makes `fUser` non-null for the assignment below.
    if (!GetUser(responseCode, errorString)) return false;
    TQOUserData* userData = nullptr;
    if (GApplication) {
        if (TQOSettings* settings = GApplication->StartupObject().Settings()) userData = settings->GetUserData();
    }
    // With no application, settings or user data, the identifier sent is an empty string.
    fUser->ExternalSystemUserID =
        userData != nullptr ? userData->GetexternalSystemUserID().valueOr(std::string()) : std::string();

    // PrepareRequest drops GetUser's query parameters, and this body-carrying POST puts the token
    // into the resource text instead.
    PrepareRequest(RestMethod::Post, AccessResource("Users/User?accessToken=%s"));
    SetBody(WriteJsonDocument(*fUser));
    if (!Send(responseCode, errorString, TransportErrorText::Message)) return false;
    // Any other status below 500 counts as failure, and the stored user data stays unchanged.
    if (responseCode != 200) {
        errorString = CommonStatusText(responseCode);
        return false;
    }
    if (userData != nullptr) {
        userData->SetisExternalSystemUserIDUpdated(false);
        TStrelbyObjectManager& manager = objectStore->ObjectManager();
        manager.SaveOrUpdate(*userData);
        manager.Flush();
    }
    return true;
}

}  // namespace dral
