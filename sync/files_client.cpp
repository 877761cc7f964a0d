// The audit-file resources.
#include "sync/files_client.h"

#include "model/audit_file.h"
#include "model/json_document.h"
#include "platform/guid.h"
#include "platform/log.h"
#include "serialization/data_paths.h"
#include "serialization/object_graph_writer.h"
#include "sync/resource_call.h"

namespace dral {
namespace {

// Set on a 409 reply, which SendFile still answers with true.
constexpr char kFileLockedText[] = "File is locked";
constexpr char kUploadFailedText[] = "File upload failed: ";

// Drops the first and last character, so "{X}" becomes "X".
std::string GuidWithoutBraces(const TGUID& id) {
    std::string text = GUIDToString(id);
    return text.substr(1, text.size() - 2);
}

const char* TrueOrFalse(bool value) { return value ? "true" : "false"; }

}  // namespace

void ReadUploadedFileID(std::string_view body, std::string& fileID) {
    // Any JSON reply names the identifier the service keeps the file under, or none.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    // Text that is not JSON is discarded by the non-throwing parse and leaves the caller's ID
    // untouched; in SendFile that ID is the file's own GUID.
    if (reply.is_discarded()) return;
    // Any valid JSON clears the ID first, so a reply like [1] or {"ID":7} ends with an empty ID,
    // while {"ID":"7"} gives "7".
    fileID.clear();
    if (!reply.is_object()) return;
    const auto id = reply.find("ID");
    if (id != reply.end() && id->is_string()) fileID = id->get<std::string>();
}

bool TQDEFiles::GetAssignedFiles(bool onlyOpenFiles, int& responseCode, std::string& errorString) {
    // Both lists are emptied even when the request then fails.
    fileDescriptors.clear();
    files.clear();
    nlohmann::json reply;
    if (!GetJsonReply(fSession, "Files/AssignedFiles", {{"onlyOpenFiles", TrueOrFalse(onlyOpenFiles)}},
                      JsonKind::Array, TransportErrorText::Message, responseCode, errorString, reply))
        return false;
    return ReadModels(reply, fileDescriptors);
}

bool TQDEFiles::GetFile(std::string_view id, int& responseCode, std::string& errorString) {
    nlohmann::json ignored;
    if (!GetJsonReply(fSession, "Files/File", {{"id", std::string(id)}, {"enableMultiInstallerMode", "true"}},
                      JsonKind::Object, TransportErrorText::Message, responseCode, errorString, ignored))
        return false;
    // The parsed reply only proves that the body is an object; the raw response text is what is
    // stored, as the service sent it.
    files.emplace_back(fSession.restResponse->Content());
    return true;
}

bool TQDEFiles::PostOrPutFile(TIBF_File& file, std::string& fileID, int& responseCode, std::string& errorString) {
    return SendFile(Upload::PostOrPut, file, fileID, responseCode, errorString);
}

bool TQDEFiles::PutFailedFile(TIBF_File& file, std::string& fileID, int& responseCode, std::string& errorString) {
    return SendFile(Upload::Failed, file, fileID, responseCode, errorString);
}

bool TQDEFiles::SendFile(Upload upload, TIBF_File& file, std::string& fileID, int& responseCode,
                         std::string& errorString) {
    errorString.clear();
    // Set before the early return, so even an unsent file gives the caller its GUID without
    // braces.
    fileID = GuidWithoutBraces(file.GetID());
    const bool markedAsDone = CaseHelpers::IsFileMarkedAsDone(file);
    const bool changed = CaseHelpers::IsFileMarkedAsChanged(file);
    // With nothing to send, the answer is true, no request is made and responseCode keeps the
    // caller's value.
    if (!markedAsDone && !changed) return true;

    // Must run before ToJson so that the serialised graph already carries the items as active; the
    // failed-file path sends them unchanged.
    if (upload == Upload::PostOrPut) CaseHelpers::ChangeAllItemStatesFromNewlyCreatedToActive(file);
    const std::string resource =
        fSession.AccessResource(upload == Upload::PostOrPut
                                    ? "Files/PostOrPutFile?accessToken=%s&id=%s&markAsDone=%s&isFileChanged=%s"
                                    : "Files/PutFailedFile?accessToken=%s&id=%s&markAsDone=%s&isFileChanged=%s",
                                {fileID, TrueOrFalse(markedAsDone), TrueOrFalse(changed)});
    std::string body = TStrelbyJsonSerializer().ToJson(&file);
    Log(body);
    const TransportErrorText text =
        upload == Upload::PostOrPut ? TransportErrorText::Message : TransportErrorText::MessageAndContent;
    if (!SendJsonBody(fSession, RestMethod::Post, resource, std::move(body), text, responseCode, errorString)) {
        // The plain upload names the layer that failed.
        if (upload == Upload::PostOrPut) errorString.insert(0, "REST ");
        return false;
    }

    // Read before the status is checked, so a 400 or 409 reply with JSON content also replaces the
    // GUID in fileID.
    ReadUploadedFileID(fSession.restResponse->Content(), fileID);

    switch (responseCode) {
        case 200: return true;
        case 400: errorString = kUploadFailedText + fSession.restResponse->StatusText(); return false;
        case 409: errorString = kFileLockedText; return true;
        // Any other status that reaches here fails with whatever text the send left in
        // errorString.
        default: return false;
    }
}

}  // namespace dral
