// What start-up pays for the class mappings: rebuilding both registries from 200 stored class
// mappings of 50 properties each (target 20 ms), also with the mappings read from the database
// file through a fresh object manager, and hashing 1,000 mapped area items (target 10 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/scratch_data.h"
#include "localdb/class_mapping_rebuild.h"
#include "localdb/local_database.h"
#include "model/area_item.h"
#include "platform/log.h"
#include "serialization/class_mappings.h"
#include "serialization/content_hash.h"
#include "tests/fixtures/stored_mappings.h"

namespace dral {
namespace {

// The 40 value lists are shared by the text properties of every mapping.
constexpr int kMappings = 200;
constexpr int kPropertiesPerMapping = 50;
constexpr int kValueLists = 40;

// The log lines (one item name per hash) would measure the terminal, not the hash.
struct SilentLog {
    // Puts in a sink whose Drop discards each line and keeps the sink that SetLogSink returns. The
    // destructor puts that sink back when the benchmark's scope ends.
    SilentLog() : previous(SetLogSink(MakeCallback<&SilentLog::Drop>(this))) {}
    ~SilentLog() { SetLogSink(previous); }
    void Drop(std::string_view) {}
    TLogSink previous;
};

// Property i of a mapping: a text, real, integer or flag slot, with the data types and value
// lists the service sends.
testing::PropertyRow Row(int i) {
    // Each group of four rows shares one number, i / 4 + 1. For i = 9 that gives 9 % 4 = 1, so the
    // row is "Real3" on slot F3.
    const std::string n = std::to_string(i / 4 + 1);
    switch (i % 4) {
    // Text rows fall at i = 0, 4, …, 48 and take VL_(i % 40). Rows 40, 44 and 48 therefore reuse
    // VL_0, VL_4 and VL_8.
    case 0: return testing::PropertyRow("Text" + n, "S100_" + n, "string").ValueList("VL_" + std::to_string(i % kValueLists));
    case 1: return testing::PropertyRow("Real" + n, "F" + n, "double");
    case 2: return testing::PropertyRow("Count" + n, "I" + n, "int32");
    default: return testing::PropertyRow("Flag" + n, "B" + n, "boolean");
    }
}

// The template lets one builder fill both in-memory stored mappings and mappings owned by the
// database's object manager.
template <class Owner>
void BuildMappings(testing::BasicStoredMappings<Owner>& stored) {
    // The value lists are created before any row names them.
    for (int v = 0; v < kValueLists; ++v) stored.ValueList("VL_" + std::to_string(v), "StringValue", "string");
    std::vector<testing::PropertyRow> rows;
    for (int i = 0; i < kPropertiesPerMapping; ++i) rows.push_back(Row(i));
    for (int m = 0; m < kMappings; ++m) {
        // A new module starts at every 20th mapping, which makes 10 modules. Mapping 0 always
        // creates Module0, so back() is never called on an empty list.
        auto* module = m % 20 == 0 ? stored.Module("Module" + std::to_string(m / 20)) : stored.modules.back();
        // All 200 mappings get the same 50 rows and the same display groups, one of which is
        // quoted because it contains a space.
        stored.Mapping(module, "Class" + std::to_string(m), NullableString("ZAV_AreaItem"), rows)
            ->SetDisplayGroups("General,\"Deemed Savings\",Energy");
    }
}

void BM_RebuildRegistriesFrom200MappingsOf50Properties(benchmark::State& state) {
    SilentLog silent;
    testing::StoredMappings stored;
    BuildMappings(stored);
    TValueListClassMappings valueLists;
    TAreaItemClassMappings areaItems(valueLists);
    for (auto _ : state) {
        // Initialize runs again on every iteration over the same stored data, so each pass
        // measures a full rebuild.
        valueLists.Initialize(stored.valueLists);
        areaItems.Initialize(stored.modules);
        benchmark::DoNotOptimize(areaItems.GetMapping("Class0"));
    }
}
BENCHMARK(BM_RebuildRegistriesFrom200MappingsOf50Properties)->Unit(benchmark::kMillisecond);

void BM_RebuildRegistriesFromTheDatabase(benchmark::State& state) {
    SilentLog silent;
    ScratchData data;
    TLocalDatabase database;
    {
        testing::BasicStoredMappings<testing::ManagerOwner<TStrelbyObjectManager>> stored(
            testing::ManagerOwner(database.ObjectManager()));
        BuildMappings(stored);
        for (auto* mapping : stored.valueLists) database.ObjectManager().Save(*mapping);
        for (auto* module : stored.modules) database.ObjectManager().Save(*module);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed, so every timed rebuild starts from an empty object manager.
        database.ClearObjectManager();
        state.ResumeTiming();
        RebuildClassMappingRegistries(database.ObjectManager());
        // The check expects 202 mappings, two more than BuildMappings saves.
        if (areaItemClassMappings.GetMappings().size() != kMappings + 2) state.SkipWithError("mappings missing");
    }
}
BENCHMARK(BM_RebuildRegistriesFromTheDatabase)->Unit(benchmark::kMillisecond);

void BM_Hash1000MappedItems(benchmark::State& state) {
    SilentLog silent;
    testing::StoredMappings stored;
    BuildMappings(stored);
    TValueListClassMappings valueLists;
    TAreaItemClassMappings areaItems(valueLists);
    valueLists.Initialize(stored.valueLists);
    areaItems.Initialize(stored.modules);
    // Every mapped slot holds a value.
    std::vector<std::unique_ptr<TIBF_AreaItem>> items;
    for (int i = 0; i < 1000; ++i) {
        auto& item = *items.emplace_back(std::make_unique<TIBF_AreaItem>());
        // Items are spread over all 200 classes. The slots are filled from Class0's properties,
        // which every mapping shares because all of them were built from the same rows.
        item.SetClassIdentifier("Class" + std::to_string(i % kMappings));
        item.SetName("Item " + std::to_string(i));
        for (const auto& property : areaItems.GetMapping("Class0")->GetProperties()) {
            const rt::Property& slot = *property->RTTIProperty();
            rt::Value value;
            // The first letter of the property name picks the value type: Text, Real, Count, or a
            // flag otherwise. For i = 3, each real slot gets 3703.7034.
            switch (property->Name()[0]) {
            case 'T': value.set(NullableString("value " + std::to_string(i))); break;
            case 'R': value.set(NullableDouble(1234.5678 * i)); break;
            case 'C': value.set(NullableInteger(i)); break;
            default: value.set(NullableBoolean(i % 2 == 0)); break;
            }
            slot.set(slot.instanceOf(item), value);
        }
    }
    for (auto _ : state)
        for (const auto& item : items) benchmark::DoNotOptimize(GetObjectHash(item.get(), areaItems));
}
BENCHMARK(BM_Hash1000MappedItems)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
