// The service's value-list documents of a funding program, kept as JSON text in the program's
// `ValueListValues` and `ValueListOverrideManualEntries` columns: the values a program allows
// per value-list type, and per type whether manual entries are allowed. The service sends them
// as parts of its program reply; the program's columns hold them on their own.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

class TQDEModel_ValueListValue {
public:
    std::string ValueListTypeName;
    std::vector<std::string> Values;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("ValueListTypeName", &TQDEModel_ValueListValue::ValueListTypeName);
        visit("Values", &TQDEModel_ValueListValue::Values);
    }
};

class TQDEModel_ValueListValues {
public:
    std::vector<TQDEModel_ValueListValue> items;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("items", &TQDEModel_ValueListValues::items);
    }
};

class TQDEModel_ValueListOverrideManualEntry {
public:
    std::string ValueListTypeName;
    // Manual entries are allowed.
    bool value = false;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("ValueListTypeName", &TQDEModel_ValueListOverrideManualEntry::ValueListTypeName);
        visit("value", &TQDEModel_ValueListOverrideManualEntry::value);
    }
};

class TQDEModel_ValueListOverrideManualEntries {
public:
    std::vector<TQDEModel_ValueListOverrideManualEntry> items;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("items", &TQDEModel_ValueListOverrideManualEntries::items);
    }
};

}  // namespace dral
