// The object manager on a real SQLite file: storing 1,000 area items of 245 columns (every
// flexible slot filled) in one transaction, and loading them back through a fresh manager.
// Target: 50 ms or less for each.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/scratch_data.h"
#include "localdb/local_database.h"
#include "model/area.h"
#include "model/area_item.h"

namespace dral {
namespace {

// One area of 1,000 items with every slot of each item holding a value.
TIBF_Area& FilledArea(TStrelbyObjectManager& manager) {
    // The area and every item are created through the manager passed in, so the save and flush
    // benchmarks below work on objects that this manager holds.
    auto& area = manager.New<TIBF_Area>();
    area.SetName("Bench");
    const EntityMetadata& metadata = *MetadataOf(rt::classOf<TIBF_AreaItem>());
    for (int i = 0; i < 1000; ++i) {
        auto& item = manager.New<TIBF_AreaItem>();
        for (const PersistentMember& member : metadata.members()) {
            // Members without a column, associations and the identity are left as they are; only
            // plain stored values are generated.
            if (!member.hasColumn || member.association || member.isIdentity()) continue;
            const rt::Field& field = *member.field;
            // A value of the field's own type is built first; nullable columns are filled through
            // their Nullable wrapper and the others through the plain setters.
            rt::Value value(*field.type());
            switch (member.column.kind) {
                case ColumnKind::Text:
                    // Nullable text varies per item, for example item 7 gets "text 7", while
                    // non-nullable text is always "text".
                    if (member.column.nullable) value.ref<NullableString>() = NullableString("text " + std::to_string(i));
                    else value.ref<std::string>() = "text";
                    break;
                case ColumnKind::Real:
                    // Item 7 stores 3.5 in every real column, nullable or not.
                    if (member.column.nullable) value.ref<NullableDouble>() = NullableDouble(i * 0.5);
                    else value.setFloat(i * 0.5);
                    break;
                case ColumnKind::Integer:
                    if (member.column.nullable) value.ref<NullableInteger>() = NullableInteger(i);
                    else value.setOrdinal(i);
                    break;
                case ColumnKind::Boolean:
                    // Nullable booleans are true for even items, while plain booleans store i % 2,
                    // so item 7 gets false in the first and 1 in the second.
                    if (member.column.nullable) value.ref<NullableBoolean>() = NullableBoolean(i % 2 == 0);
                    else value.setOrdinal(i % 2);
                    break;
                // Any other column kind skips the field.set call below, so that member keeps its
                // default.
                default: continue;
            }
            field.set(field.instanceOf(item), value);
        }
        // Both sides of the link are set: the item points to its area and the area lists the item.
        item.SetArea(&area);
        area.GetAreaItems().push_back(&item);
    }
    return area;
}

void BM_Save1000AreaItemsInOneTransaction(benchmark::State& state) {
    ScratchData data;
    for (auto _ : state) {
        // Resetting the scratch data and building a fresh database with 1,000 items are untimed;
        // only the Save call is measured.
        state.PauseTiming();
        data.Reset();
        auto database = std::make_unique<TLocalDatabase>();
        TIBF_Area& area = FilledArea(database->ObjectManager());
        state.ResumeTiming();
        database->ObjectManager().Save(area);
        // Destroying the database is also kept out of the timing.
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Save1000AreaItemsInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_Flush1000ChangedAreaItems(benchmark::State& state) {
    ScratchData data;
    TLocalDatabase database;
    TIBF_Area& area = FilledArea(database.ObjectManager());
    // This first save is untimed, so each Flush in the loop only has to write the changes made in
    // that round.
    database.ObjectManager().Save(area);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The counter keeps rising across rounds, so every item always gets a new F1 value: 1 to
        // 1,000 in the first round, 1,001 to 2,000 in the second.
        for (TIBF_AreaItem* item : area.GetAreaItems()) item->SetF1(NullableDouble(++round));
        state.ResumeTiming();
        database.ObjectManager().Flush();
    }
}
BENCHMARK(BM_Flush1000ChangedAreaItems)->Unit(benchmark::kMillisecond);

void BM_Load1000AreaItems(benchmark::State& state) {
    ScratchData data;
    TGUID areaId;
    {
        TLocalDatabase database;
        TIBF_Area& area = FilledArea(database.ObjectManager());
        database.ObjectManager().Save(area);
        areaId = area.GetID();
    }
    TLocalDatabase database;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts from an empty object manager, so Find has to read the area and its
        // items again.
        database.ClearObjectManager();
        state.ResumeTiming();
        TIBF_Area* area = database.ObjectManager().Find<TIBF_Area>(areaId);
        benchmark::DoNotOptimize(area->GetAreaItems().size());
        // If fewer or more than 1,000 items arrive, the run is flagged instead of reporting a load
        // time.
        if (area->GetAreaItems().size() != 1000) state.SkipWithError("not all items were read");
    }
}
BENCHMARK(BM_Load1000AreaItems)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
