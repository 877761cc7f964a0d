// The definition resources.
#include "sync/definitions_clients.h"

#include "sync/resource_call.h"

namespace dral {

bool TQDEValueListTypes::GetValueListTypes(int& responseCode, std::string& errorString) {
    // Emptied before the request, so when GetJsonReply fails the call returns false with no models
    // left over from an earlier call.
    data.clear();
    nlohmann::json reply;
    // The resource takes no query parameters and JsonKind::Array asks for an array reply;
    // GetJsonReply fills responseCode and errorString.
    if (!GetJsonReply(fSession, "ValueListTypes", {}, JsonKind::Array, TransportErrorText::MessageAndContent,
                      responseCode, errorString, reply))
        return false;
    // Past the transport step, the result is whatever ReadModels reports for reading the array
    // into data.
    return ReadModels(reply, data);
}

bool TQDEAreaItemTypes::GetAreaItemTypes(int& responseCode, std::string& errorString) {
    data.clear();
    nlohmann::json reply;
    if (!GetJsonReply(fSession, "AreaItemTypes/MappingGroups", {}, JsonKind::Array,
                      TransportErrorText::MessageAndContent, responseCode, errorString, reply))
        return false;
    return ReadModels(reply, data);
}

bool TQDEValueListItems::GetAllValueListItems(std::string_view classIdentifier, int& responseCode,
                                              std::string& errorString) {
    data.clear();
    nlohmann::json reply;
    // The view is copied into a std::string to serve as the single query parameter,
    // classIdentifier.
    if (!GetJsonReply(fSession, "ValueListItems", {{"classIdentifier", std::string(classIdentifier)}},
                      JsonKind::Array, TransportErrorText::MessageAndContent, responseCode, errorString, reply))
        return false;
    return ReadModels(reply, data);
}

}  // namespace dral
