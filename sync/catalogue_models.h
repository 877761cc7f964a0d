// Wire models of the catalogue queries: the hash of an area-item list, and an area-item type
// with its number of items.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

class TQDEModel_HashID {
public:
    std::string hash;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("hash", &TQDEModel_HashID::hash);
    }
};

class TQDEModel_AreaItemTypeDescriptorWithCount {
public:
    std::string typeName;
    std::string name;
    std::string tag;
    std::string navigationItem;
    int32_t count = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("typeName", &TQDEModel_AreaItemTypeDescriptorWithCount::typeName);
        visit("name", &TQDEModel_AreaItemTypeDescriptorWithCount::name);
        visit("tag", &TQDEModel_AreaItemTypeDescriptorWithCount::tag);
        visit("navigationItem", &TQDEModel_AreaItemTypeDescriptorWithCount::navigationItem);
        visit("count", &TQDEModel_AreaItemTypeDescriptorWithCount::count);
    }
};

}  // namespace dral
