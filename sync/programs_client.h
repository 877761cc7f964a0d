// TQDEPrograms: the program resources of the service: the descriptors of all or of the assigned
// programs, and whole programs one by one, appended in call order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sync/program_models.h"
#include "sync/qde_token.h"

namespace dral {

class TQDEPrograms {
public:
    // The session is not owned and must outlive the client.
    explicit TQDEPrograms(TQDEToken& session) : fSession(session) {}

    std::vector<TQDEModel_ProgramDescriptor> programDescriptors;
    std::vector<TQDEModel_Program> programs;

    // GET "Programs": the descriptors into `programDescriptors`; both lists are emptied first. A
    // transport error reports the message alone.
    [[nodiscard]] bool GetAllPrograms(int& responseCode, std::string& errorString);
    // GET "Programs/AssignedPrograms", as GetAllPrograms; a transport error reports message and
    // content.
    [[nodiscard]] bool GetAssignedPrograms(int& responseCode, std::string& errorString);
    // GET "Programs/Program" ?"id": the program is appended to `programs` (nothing is emptied).
    // A transport error reports the message alone.
    [[nodiscard]] bool GetProgram(std::string_view id, int& responseCode, std::string& errorString);
    // GET "Programs/ProgramCompressed" ?"id", read and kept as GetProgram does.
    [[nodiscard]] bool GetProgramCompressed(std::string_view id, int& responseCode, std::string& errorString);

private:
    bool GetDescriptors(std::string resource, TransportErrorText text, int& responseCode, std::string& errorString);
    bool AppendProgram(std::string resource, std::string_view id, int& responseCode, std::string& errorString);

    TQDEToken& fSession;
};

}  // namespace dral
