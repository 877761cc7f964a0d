// The e-mail resource.
#include "sync/emails_client.h"

#include "model/json_document.h"
#include "sync/exchange_models.h"
#include "sync/resource_call.h"

namespace dral {

bool TQDEEmails::PutEmail(std::string_view sendTo, std::string_view subject, std::string_view body,
                          std::string_view attachment, std::string_view attachmentType,
                          std::string_view attachmentFilename, int& responseCode, std::string& errorString) {
    // The six views are copied into one record, which WriteJsonDocument turns into the PUT body.
    TQDEModel_Email email;
    email.sendTo = sendTo;
    email.subject = subject;
    email.body = body;
    email.attachment = attachment;
    email.attachmentType = attachmentType;
    email.attachmentFilename = attachmentFilename;
    // When SendJsonBody fails the call returns false at once, and responseCode and errorString are
    // left as SendJsonBody set them.
    if (!SendJsonBody(fSession, RestMethod::Put, fSession.AccessResource("Email?accessToken=%s"),
                      WriteJsonDocument(email), TransportErrorText::MessageAndContent, responseCode, errorString))
        return false;
    // Only status 200 counts as sent; any other status returns false with CommonStatusText's
    // wording for it in errorString.
    if (responseCode == 200) return true;
    errorString = CommonStatusText(responseCode);
    return false;
}

}  // namespace dral
