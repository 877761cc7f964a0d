// TQDEFiles: the audit-file resources of the service. Downloads read the assigned files'
// descriptors and each file's object-graph JSON as text; uploads send a file's object-graph JSON
// when it is marked as done or changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sync/file_descriptor_models.h"
#include "sync/qde_token.h"

namespace dral {

class TIBF_File;

// The identifier a file upload's reply gives: when `body` is JSON, its text member "ID" or
// empty; any other body leaves `fileID` as it is.
void ReadUploadedFileID(std::string_view body, std::string& fileID);

class TQDEFiles {
public:
    // The session is not owned and must outlive the client.
    explicit TQDEFiles(TQDEToken& session) : fSession(session) {}

    std::vector<TQDEModel_FileDescriptor> fileDescriptors;
    // The JSON text of each audit file downloaded, in call order.
    std::vector<std::string> files;

    // GET "Files/AssignedFiles" ?"onlyOpenFiles" = "true" or "false": the descriptors into
    // `fileDescriptors`; `fileDescriptors` and `files` are emptied first. A transport error
    // reports the message alone.
    [[nodiscard]] bool GetAssignedFiles(bool onlyOpenFiles, int& responseCode, std::string& errorString);

    // GET "Files/File" ?"id", "enableMultiInstallerMode" = "true". On a 200 object reply the
    // whole reply text is appended to `files`. A transport error reports the message alone.
    [[nodiscard]] bool GetFile(std::string_view id, int& responseCode, std::string& errorString);

    // Sends `file` when it is marked as done or changed: POST "Files/PostOrPutFile?accessToken=
    // %s&id=%s&markAsDone=%s&isFileChanged=%s" with the file's object-graph JSON (also written to
    // the diagnostic log). `fileID` is first the file's GUID without braces; a JSON reply sets it
    // to its text member "ID", or empty. Neither mark set: nothing is sent, true. 200: true; 400:
    // "File upload failed: " and the reason phrase, false; 409: "File is locked", true; other
    // statuses below 500 (401 too): false, empty text; a transport error: "REST Exception: " and
    // the message, false.
    [[nodiscard]] bool PostOrPutFile(TIBF_File& file, std::string& fileID, int& responseCode, std::string& errorString);
    // The same to "Files/PutFailedFile?...", without first making the file's new items active;
    // a transport error gives "Exception: ", the message and the reply's content.
    [[nodiscard]] bool PutFailedFile(TIBF_File& file, std::string& fileID, int& responseCode, std::string& errorString);

private:
    enum class Upload { PostOrPut, Failed };
    bool SendFile(Upload upload, TIBF_File& file, std::string& fileID, int& responseCode, std::string& errorString);

    TQDEToken& fSession;
};

}  // namespace dral
