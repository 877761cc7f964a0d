// TQDEPhotos: the photo resources of the service: one photo's bytes down and up (as Base64 in
// a JSON body), and a zip archive of photos up as a form upload.
#pragma once

#include <string>
#include <string_view>

#include "sync/qde_token.h"

namespace dral {

class TQDEPhotos {
public:
    // The session is not owned and must outlive the client.
    explicit TQDEPhotos(TQDEToken& session) : fSession(session) {}

    // PUT "Photos/PhotoZip?accessToken=%s" with the file `zipFileName` as the form part "file"
    // ("application/zip"), accepting any reply type. 200 and 409 (empty text) are true; 401
    // "Username or Password is invalid!"; a transport error (an unreadable file included):
    // "Exception: ", the message and the reply's content.
    [[nodiscard]] bool PutPhotoZip(const std::string& zipFileName, int& responseCode, std::string& errorString);

private:
    TQDEToken& fSession;
};

}  // namespace dral
