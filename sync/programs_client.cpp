// The program resources.
#include "sync/programs_client.h"

#include "sync/resource_call.h"

namespace dral {

bool TQDEPrograms::GetAllPrograms(int& responseCode, std::string& errorString) {
    return GetDescriptors("Programs", TransportErrorText::Message, responseCode, errorString);
}

bool TQDEPrograms::GetAssignedPrograms(int& responseCode, std::string& errorString) {
    return GetDescriptors("Programs/AssignedPrograms", TransportErrorText::MessageAndContent, responseCode,
                          errorString);
}

bool TQDEPrograms::GetProgram(std::string_view id, int& responseCode, std::string& errorString) {
    return AppendProgram("Programs/Program", id, responseCode, errorString);
}

bool TQDEPrograms::GetProgramCompressed(std::string_view id, int& responseCode, std::string& errorString) {
    return AppendProgram("Programs/ProgramCompressed", id, responseCode, errorString);
}

bool TQDEPrograms::GetDescriptors(std::string resource, TransportErrorText text, int& responseCode,
                                  std::string& errorString) {
    // Both lists are emptied before the request goes out, so a failed call leaves them empty
    // rather than holding an earlier call's results.
    programDescriptors.clear();
    programs.clear();
    nlohmann::json reply;
    if (!GetJsonReply(fSession, std::move(resource), {}, JsonKind::Array, text, responseCode, errorString, reply))
        return false;
    // Once a reply has arrived, the call's result is ReadModels' own, so a reply that does not
    // read into descriptors still makes the call return false.
    return ReadModels(reply, programDescriptors);
}

bool TQDEPrograms::AppendProgram(std::string resource, std::string_view id, int& responseCode,
                                 std::string& errorString) {
    nlohmann::json reply;
    // The id becomes the single query parameter, and the reply is expected to be one object rather
    // than an array.
    if (!GetJsonReply(fSession, std::move(resource), {{"id", std::string(id)}}, JsonKind::Object,
                      TransportErrorText::Message, responseCode, errorString, reply))
        return false;
    // Read completely before it joins the list, so a reply that raises leaves nothing half-read.
    TQDEModel_Program program;
    ReadJSON(reply, program);
    // Nothing is cleared here, so repeated calls accumulate programs in call order, and a call
    // that returns false appends nothing.
    programs.push_back(std::move(program));
    return true;
}

}  // namespace dral
