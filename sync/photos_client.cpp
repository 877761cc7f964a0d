// The photo resources.
#include "sync/photos_client.h"

#include "sync/resource_call.h"

namespace dral {

bool TQDEPhotos::PutPhotoZip(const std::string& zipFileName, int& responseCode, std::string& errorString) {
    errorString.clear();
    fSession.PrepareRequest(RestMethod::Put, fSession.AccessResource("Photos/PhotoZip?accessToken=%s"));
    // The form's settings hold for this request only, also when it fails.
    struct FormSettings {
        TQDEToken& session;
        std::string contentType;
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
    if (responseCode == 200 || responseCode == 409) return true;
    errorString = CommonStatusText(responseCode);
    return false;
}

}  // namespace dral
