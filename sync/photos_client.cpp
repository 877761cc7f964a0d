// The photo resources.
#include "sync/photos_client.h"

#include "model/json_document.h"
#include "platform/base64.h"
#include "sync/exchange_models.h"
#include "sync/resource_call.h"

namespace dral {
namespace {

// A photo upload's reply: a locked photo is no failure.
bool UploadAnswer(int responseCode, std::string& errorString) {
    // A 409 returns true just as a 200 does, so only `responseCode` tells a locked photo from a
    // stored one. Every other code, 401 included, takes its text from CommonStatusText and returns
    // false.
    if (responseCode == 200 || responseCode == 409) return true;
    errorString = CommonStatusText(responseCode);
    return false;
}

}  // namespace

bool TQDEPhotos::GetPhoto(std::string_view photoURI, std::string& data, int& responseCode, std::string& errorString) {
    // `data` is emptied before the request, so every false return leaves it empty.
    data.clear();
    nlohmann::json reply;
    // The reply must be JSON of kind JsonKind::Object. Otherwise false comes back with the code
    // and text that GetJsonReply set.
    if (!GetJsonReply(fSession, "Photos/Photo", {{"photoURI", std::string(photoURI)}}, JsonKind::Object,
                      TransportErrorText::MessageAndContent, responseCode, errorString, reply))
        return false;
    TQDEModel_Photo photo;
    // A "name" or "data" that is neither a string nor null throws here, and `data` is still empty
    // at that point.
    photo.ReadJSON(reply);
    data = DecodeBase64(photo.data);
    return true;
}

bool TQDEPhotos::PutPhoto(std::string_view photoURI, std::string_view data, int& responseCode,
                          std::string& errorString) {
    TQDEModel_Photo photo;
    photo.name = photoURI;
    photo.data = EncodeBase64(data);
    if (!SendJsonBody(fSession, RestMethod::Put, fSession.AccessResource("Photos/Photo?accessToken=%s"),
                      WriteJsonDocument(photo), TransportErrorText::MessageAndContent, responseCode, errorString))
        return false;
    return UploadAnswer(responseCode, errorString);
}

bool TQDEPhotos::PutPhotoZip(const std::string& zipFileName, int& responseCode, std::string& errorString) {
    errorString.clear();
    fSession.PrepareRequest(RestMethod::Put, fSession.AccessResource("Photos/PhotoZip?accessToken=%s"));
    // The form's settings hold for this request only, also when it fails.
    struct FormSettings {
        TQDEToken& session;
        std::string contentType;
        // This runs on every exit, including an exception from Send. It puts back the saved
        // content type and drops the file part and Accept, so the next request on the shared
        // session is not sent as a form.
        ~FormSettings() {
            session.restClient->ContentType = contentType;
            session.restRequest->ClearFilePart();
            session.restRequest->Accept.clear();
        }
    } restore{fSession, fSession.restClient->ContentType};
    fSession.restClient->ContentType = "multipart/form-data";
    fSession.restRequest->Accept = "*/*";
    fSession.restRequest->SetFilePart({"file", zipFileName, "application/zip"});
    if (!fSession.Send(responseCode, errorString, TransportErrorText::MessageAndContent)) return false;
    return UploadAnswer(responseCode, errorString);
}

}  // namespace dral
