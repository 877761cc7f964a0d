// The bulk retrieval result handed to scripts: one row per item found, with the existing and
// recommended values of the asked properties. Scripts read `items` (its Count, its rows by
// index) and the rows' fields by name.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/value.h"
#include "platform/rt/object.h"
#include "platform/rt/type_of.h"
#include "project/host_object_list.h"

namespace dral {

class TDataAccessorBulkResultRow : public rt::Object {
    DRAL_RT_CLASS(TDataAccessorBulkResultRow)

public:
    std::string areaID;
    bool hasExisting = false;
    bool hasRecommendation = false;
    std::string existingOID;
    std::int32_t existingCount = 0;
    std::int32_t recommendedCount = 0;
    ScriptValue recommendedValues;
    ScriptValue existingValues;
    std::int32_t existingInstallationState = 0;
    std::int32_t recommendedInstallationState = 0;
    double unitInstallationCost = 0;
    double unitItemCost = 0;
    double unitInstallationPrice = 0;
    double unitItemPrice = 0;
    double unitMaterialTax = 0;
    double unitInstallationTax = 0;
    bool usedInProposal = false;
};

class TDataAccessorBulkResult : public rt::Object {
    DRAL_RT_CLASS(TDataAccessorBulkResult)

public:
    THostObjectList<TDataAccessorBulkResultRow> items;
    // What scripts read as `items`: the list itself, which they cannot replace.
    THostObjectList<TDataAccessorBulkResultRow>* ItemList() { return &items; }
};

}  // namespace dral
