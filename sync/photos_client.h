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

    // GET "Photos/Photo" ?"photoURI". `data` is emptied first and on a 200 object reply holds
    // the bytes of its Base64 "data" (line breaks ignored). A transport error reports message and
    // content.
    [[nodiscard]] bool GetPhoto(std::string_view photoURI, std::string& data, int& responseCode,
                                std::string& errorString);
    // PUT "Photos/Photo?accessToken=%s" with {"name": photoURI, "data": the bytes in Base64 with
    // a CR LF after every 76 characters}. 200 and 409 (empty text) are true; 401 "Username or
    // Password is invalid!"; a transport error reports message and content.
    [[nodiscard]] bool PutPhoto(std::string_view photoURI, std::string_view data, int& responseCode,
                                std::string& errorString);

    // PUT "Photos/PhotoZip?accessToken=%s" with the file `zipFileName` as the form part "file"
    // ("application/zip"), accepting any reply type. 200 and 409 (empty text) are true; 401
    // "Username or Password is invalid!"; a transport error (an unreadable file included):
    // "Exception: ", the message and the reply's content.
    [[nodiscard]] bool PutPhotoZip(const std::string& zipFileName, int& responseCode, std::string& errorString);

private:
    TQDEToken& fSession;
};

}  // namespace dral
