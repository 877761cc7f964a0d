// The object loader over an audit-file graph: cycles end, shared objects load once, lazy
// lists are read (and so loaded), an object list is visited but not walked.
#include "serialization/object_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "model/area.h"
#include "model/area_item.h"
#include "model/entity_metadata.h"
#include "platform/rt/builder.h"

namespace dral {
namespace {

// Counts occurrences, so a test can show each object was collected exactly once.
int CountOf(const std::vector<rt::Object*>& objects, const rt::Object* object) {
    return static_cast<int>(std::count(objects.begin(), objects.end(), object));
}

// The graph has cycles (file to area and back, item to area) and lamp is listed under both areas.
// The walk must end and keep five distinct objects, with the root first.
TEST(ObjectLoaderTest, EndsOnCyclesAndLoadsSharedObjectsOnce) {
    TIBF_File file;
    TIBF_Area kitchen, hall;
    TIBF_AreaItem lamp, fan;
    for (TIBF_Area* area : {&kitchen, &hall}) {
        file.GetAreas().push_back(area);
        area->Set_File(&file);
    }
    kitchen.GetAreaItems() = {&lamp, &fan};
    hall.GetAreaItems() = {&lamp};
    lamp.SetArea(&kitchen);
    fan.SetArea(&kitchen);

    // Loading runs in the constructor, and loadedObjects only reports the result.
    TObjectLoader loader(&file);
    const auto& loaded = loader.loadedObjects();
    EXPECT_EQ(loaded.size(), 5u);
    EXPECT_EQ(loaded.front(), &file);
    for (const rt::Object* object : {static_cast<rt::Object*>(&file), static_cast<rt::Object*>(&kitchen),
                                     static_cast<rt::Object*>(&hall), static_cast<rt::Object*>(&lamp),
                                     static_cast<rt::Object*>(&fan)})
        EXPECT_EQ(CountOf(loaded, object), 1);
}

TEST(ObjectLoaderTest, ReadingAListRunsItsLoader) {
    TIBF_Area area;
    TIBF_AreaItem item;
    // The holder access comes from the AreaItems association, the same path the loader uses to
    // reach the list.
    const HolderAccess& access = MetadataOf(&area)->member("AreaItems")->association->access();
    struct Source {
        TIBF_AreaItem* item;
        const HolderAccess* access;
        // A plain function taking a context pointer, so it fits the {function, context} callback
        // pair given to SetLoader.
        static void Load(void* self, LazyBase& holder) {
            auto& source = *static_cast<Source*>(self);
            source.access->setLoaded(holder, {source.item});
        }
    } source{&item, &access};
    access.holder(area).SetLoader({&Source::Load, &source});
    TObjectLoader loader(&area);
    // Constructing the loader reads the list, which runs the callback, so the holder ends loaded
    // and the item is reached through it.
    EXPECT_TRUE(access.holder(area).IsLoaded());
    EXPECT_EQ(CountOf(loader.loadedObjects(), &item), 1);
}

// An owning object list is an object of its own class: visited like any class-typed property,
// never walked item by item.
class TOwnedItems : public rt::Object {
    DRAL_RT_CLASS(TOwnedItems)
public:
    // Items are owned here. Count and GetItem are registered, but the expected result shows they
    // are not used to reach the items.
    std::vector<std::unique_ptr<TIBF_AreaItem>> items;
    int32_t Count() const { return static_cast<int32_t>(items.size()); }
    TIBF_AreaItem* GetItem(int32_t index) const { return items.at(index).get(); }
};

class THolder : public rt::Object {
    DRAL_RT_CLASS(THolder)
public:
    TOwnedItems owned;
    TOwnedItems* GetOwned() { return &owned; }
};

TEST(ObjectLoaderTest, VisitsAnObjectListWithoutWalkingIt) {
    static const bool registered = [] {
        // Registered under an object-list type name so the loader treats this class as an object
        // list.
        rt::ClassBuilder<TOwnedItems>("TObjectList<ZerezaZO.BuildingFoundation.TIBF_AreaItem>", "UObjectLoaderTest")
            .property("Count", &TOwnedItems::Count)
            .method("GetItem", &TOwnedItems::GetItem, {"Index"});
        rt::ClassBuilder<THolder>("THolder", "UObjectLoaderTest").property("Owned", &THolder::GetOwned);
        return true;
    }();
    (void)registered;
    THolder holder;
    holder.owned.items.push_back(std::make_unique<TIBF_AreaItem>());
    TObjectLoader loader(&holder);
    // Only the holder and the list object itself are collected, not the item inside.
    EXPECT_EQ(loader.loadedObjects(), (std::vector<rt::Object*>{&holder, &holder.owned}));
}

TEST(ObjectLoaderTest, NilRootLoadsNothing) {
    // A null root collects nothing and does not fail.
    TObjectLoader loader(nullptr);
    EXPECT_TRUE(loader.loadedObjects().empty());
}

}  // namespace
}  // namespace dral
