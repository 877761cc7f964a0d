// The utilities test object and its sample rows.
#include "project/data_accessor_utilities.h"

#include <memory>

#include "project/data_accessor.h"

namespace dral {

// Appends without clearing, so rows already present stay; calling twice gives ten rows, each
// sample twice.
void AppendSampleUtilities(TDataAccessorUtilities& utilities) {
    static constexpr const char* kSamples[][2] = {
        {"Electricityco", "Electricity"}, {"Gasco", "Gas"}, {"Oilco", "Oil"}, {"Waterco", "Water"},
        {"Propaneco", "Propane"}};
    for (const auto& [name, fuelType] : kSamples) {
        auto utility = std::make_unique<TDataAccessorUtility>();
        utility->Name = name;
        utility->FuelType = fuelType;
        utility->Cost = 100.0;
        utility->Usage = 100.0;
        utility->CostPeak = 200.0;
        utility->UsagePeak = 200.0;
        utility->AccountNumber = "12345";
        utility->UnitCost = 1.0;
        utility->UnitCostPeak = 1.0;
        // Add takes ownership of the row. Each row's index is its position in kSamples plus the
        // number of rows present before the call.
        utilities.items.Add(std::move(utility));
    }
}

}  // namespace dral
