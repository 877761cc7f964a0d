// The logos of a funding program: per utility name, the file name of its logo.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

class JSONProgramLogo {
public:
    std::string utilityName;
    std::string logoFilename;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("utilityName", &JSONProgramLogo::utilityName);
        visit("logoFilename", &JSONProgramLogo::logoFilename);
    }
};

class JSONProgramLogos {
public:
    std::vector<JSONProgramLogo> items;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("items", &JSONProgramLogos::items);
    }
};

}  // namespace dral
