// The utilities test object handed to scripts as `Utilities`: sample utility accounts that a
// script reads through `items` and the rows' fields, as it would read the audit's utilities on
// the device.
#pragma once

#include <string>

#include "platform/rt/object.h"
#include "platform/rt/type_of.h"
#include "project/host_object_list.h"

namespace dral {

class TDataAccessorUtility : public rt::Object {
    DRAL_RT_CLASS(TDataAccessorUtility)

public:
    std::string Name;
    std::string FuelType;
    double Cost = 0;
    double Usage = 0;
    double CostPeak = 0;
    double UsagePeak = 0;
    std::string AccountNumber;
    double UnitCost = 0;
    double UnitCostPeak = 0;
};

class TDataAccessorUtilities : public rt::Object {
    DRAL_RT_CLASS(TDataAccessorUtilities)

public:
    THostObjectList<TDataAccessorUtility> items;
    // What scripts read as `items`.
    THostObjectList<TDataAccessorUtility>* ItemList() { return &items; }
};

// Appends the five sample utilities the workbench offers scripts: one per fuel type, each with
// cost and usage 100, peak cost and usage 200, unit costs 1 and the account number "12345".
void AppendSampleUtilities(TDataAccessorUtilities& utilities);

}  // namespace dral
