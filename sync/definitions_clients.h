// The definition resources of the service: the value-list types, the class mappings of the
// area-item types by mapping module, and the items of one value list. Each client reads a JSON
// array into its `data`, which every call empties first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sync/mapping_models.h"
#include "sync/qde_token.h"

namespace dral {

class TQDEValueListTypes {
public:
    // The session is not owned and must outlive the client.
    explicit TQDEValueListTypes(TQDEToken& session) : fSession(session) {}

    std::vector<TQDEModel_ValueListMapping> data;

    // GET "ValueListTypes"; a transport error reports message and content.
    [[nodiscard]] bool GetValueListTypes(int& responseCode, std::string& errorString);

private:
    TQDEToken& fSession;
};

class TQDEAreaItemTypes {
public:
    explicit TQDEAreaItemTypes(TQDEToken& session) : fSession(session) {}

    std::vector<TQDEModel_AreaItemClassMappingModule> data;

    // GET "AreaItemTypes/MappingGroups"; a transport error reports message and content.
    [[nodiscard]] bool GetAreaItemTypes(int& responseCode, std::string& errorString);

private:
    TQDEToken& fSession;
};

class TQDEValueListItems {
public:
    explicit TQDEValueListItems(TQDEToken& session) : fSession(session) {}

    std::vector<TQDEModel_ValueListItem> data;

    // GET "ValueListItems" ?"classIdentifier"; a transport error reports message and content.
    [[nodiscard]] bool GetAllValueListItems(std::string_view classIdentifier, int& responseCode,
                                            std::string& errorString);

private:
    TQDEToken& fSession;
};

}  // namespace dral
