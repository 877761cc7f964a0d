// Entity metadata and the object loader: loading a generated audit file of 1,000 items, and
// 1,000,000 property lookups by name on the 245-column area item (hash index against rt's own
// linear lookup).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/area.h"
#include "model/area_item.h"
#include "model/entity_metadata.h"
#include "serialization/object_loader.h"

namespace dral {
namespace {

// Owns the areas and items through unique_ptr, while the file and the areas link to them by raw
// pointer in both directions. Because file is declared first, it is destroyed last.
struct GeneratedFile {
    TIBF_File file;
    std::vector<std::unique_ptr<TIBF_Area>> areas;
    std::vector<std::unique_ptr<TIBF_AreaItem>> items;

    GeneratedFile(int areaCount, int itemsPerArea) {
        for (int a = 0; a < areaCount; ++a) {
            auto& area = *areas.emplace_back(std::make_unique<TIBF_Area>());
            area.Set_File(&file);
            file.GetAreas().push_back(&area);
            for (int i = 0; i < itemsPerArea; ++i) {
                auto& item = *items.emplace_back(std::make_unique<TIBF_AreaItem>());
                item.SetArea(&area);
                area.GetAreaItems().push_back(&item);
            }
        }
    }
};

void BM_LoadAuditFileOf1000Items(benchmark::State& state) {
    // 10 areas × 100 items each make 1,000 items.
    GeneratedFile generated(10, 100);
    for (auto _ : state) {
        // A new loader is built over the same file on every iteration, and its count of loaded
        // objects is kept from being optimized away.
        TObjectLoader loader(&generated.file);
        benchmark::DoNotOptimize(loader.loadedObjects().size());
    }
}
BENCHMARK(BM_LoadAuditFileOf1000Items)->Unit(benchmark::kMillisecond);

// The names come in the order allProperties returns them.
std::vector<std::string> ItemPropertyNames() {
    std::vector<std::string> names;
    for (const rt::Property* property : rt::classOf<TIBF_AreaItem>().allProperties()) names.push_back(property->name());
    return names;
}

void BM_MillionLookupsByName_HashIndex(benchmark::State& state) {
    TIBF_AreaItem item;
    const EntityMetadata& metadata = *MetadataOf(&item);
    const auto names = ItemPropertyNames();
    for (auto _ : state)
        for (int i = 0; i < 1'000'000; ++i) benchmark::DoNotOptimize(metadata.property(names[i % names.size()]));
}
BENCHMARK(BM_MillionLookupsByName_HashIndex)->Unit(benchmark::kMillisecond);

void BM_MillionLookupsByName_LinearRt(benchmark::State& state) {
    TIBF_AreaItem item;
    const rt::ClassType& type = rt::classOf<TIBF_AreaItem>();
    const auto names = ItemPropertyNames();
    for (auto _ : state)
        for (int i = 0; i < 1'000'000; ++i) benchmark::DoNotOptimize(type.propertyByName(names[i % names.size()]));
}
BENCHMARK(BM_MillionLookupsByName_LinearRt)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
