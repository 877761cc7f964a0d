// TQDEEmails: has the service send an e-mail.
#pragma once

#include <string>
#include <string_view>

#include "sync/qde_token.h"

namespace dral {

class TQDEEmails {
public:
    // The session is not owned and must outlive the client.
    explicit TQDEEmails(TQDEToken& session) : fSession(session) {}

    // PUT "Email?accessToken=%s" with the six texts as one e-mail record. 200 true; 401
    // "Username or Password is invalid!"; a transport error reports message and content.
    [[nodiscard]] bool PutEmail(std::string_view sendTo, std::string_view subject, std::string_view body,
                                std::string_view attachment, std::string_view attachmentType,
                                std::string_view attachmentFilename, int& responseCode, std::string& errorString);

private:
    TQDEToken& fSession;
};

}  // namespace dral
