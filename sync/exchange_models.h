// Wire models of photos, file activities and e-mail.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

class TQDEModel_Photo {
public:
    // The photo's URI.
    std::string name;
    // The image bytes in Base64.
    std::string data;

    // Pairs each JSON key with a pointer to the member it maps to; the visitor is called once for
    // each pair, in the order listed.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("name", &TQDEModel_Photo::name);
        visit("data", &TQDEModel_Photo::data);
    }
};

// Filled by TQDEFileActivities::PutActivity from the session's user, the given file and the clock,
// then written as the body of its PUT.
class TQDEModel_ActivityDto {
public:
    // Sent empty.
    std::string ID;
    std::string userID;
    std::string fileID;
    // UTC; written as "2023-03-03T14:05:09.250Z".
    JsonDateTime ActivityDateTime;
    // 0 audit files downloaded, 1 audit files uploaded.
    int32_t activity = 0;
    std::string fileType;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("ID", &TQDEModel_ActivityDto::ID);
        visit("userID", &TQDEModel_ActivityDto::userID);
        visit("fileID", &TQDEModel_ActivityDto::fileID);
        // The keys are the exact text written, including their mixed case ("ID" and
        // "ActivityDateTime" beside "userID"), so renaming a key changes the record the service
        // receives.
        visit("ActivityDateTime", &TQDEModel_ActivityDto::ActivityDateTime);
        visit("activity", &TQDEModel_ActivityDto::activity);
        visit("fileType", &TQDEModel_ActivityDto::fileType);
    }
};

// Built by TQDEEmails::PutEmail, one member for each of its text parameters.
class TQDEModel_Email {
public:
    std::string sendTo;
    std::string subject;
    std::string body;
    std::string attachment;
    std::string attachmentType;
    std::string attachmentFilename;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("sendTo", &TQDEModel_Email::sendTo);
        visit("subject", &TQDEModel_Email::subject);
        visit("body", &TQDEModel_Email::body);
        visit("attachment", &TQDEModel_Email::attachment);
        visit("attachmentType", &TQDEModel_Email::attachmentType);
        visit("attachmentFilename", &TQDEModel_Email::attachmentFilename);
    }
};

}  // namespace dral
