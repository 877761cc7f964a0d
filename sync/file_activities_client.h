// TQDEFileActivities: tells the service that audit files were downloaded or uploaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sync/qde_token.h"

namespace dral {

class TQDEFileActivities {
public:
    // The session is not owned and must outlive the client.
    explicit TQDEFileActivities(TQDEToken& session) : fSession(session) {}

    // PUT "FileActivities/Activity?accessToken=%s" with an activity record: no "ID", the
    // session's user, `fileID`, `fileType`, `activity` (0 downloaded, 1 uploaded) and the
    // clock's local time in UTC. 200 true; 404 "File not on core!"; 401 "Username or Password is
    // invalid!". A transport error fills the text (message and content) and still gives true.
    [[nodiscard]] bool PutActivity(std::string_view fileID, std::string_view fileType, std::int32_t activity,
                                   int& responseCode, std::string& errorString);

private:
    TQDEToken& fSession;
};

}  // namespace dral
