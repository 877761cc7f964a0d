// The item-selection dialog's model without a window: a class's entries of the search index
// (compared lower-cased in the user's locale) and the dictionaries a choice names.
#include "ui/select_item_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "project/project.h"
#include "tests/fixtures/project_data.h"
#include "ui/form_main.h"

namespace dral {
namespace {

using Positions = std::vector<std::size_t>;

// Each class appears in two letter cases; "Boilers" at position 4 is a near miss, and position 5
// has an empty class. The third field is the one the class is matched against.
std::vector<TBOSearchItem> Items() {
    return {{"a", "A", "Boiler", "1"}, {"b", "B", "BOILER", "2"}, {"c", "C", "Ölheizung", "3"},
            {"d", "D", "ÖLHEIZUNG", "4"}, {"e", "E", "Boilers", "5"}, {"f", "F", "", "6"}};
}

TEST(SearchItemsOfClassTest, ComparesBothSidesLowerCased) {
    const std::vector<TBOSearchItem> items = Items();
    // Matching is exact after both sides are lower-cased, so "boiler" finds positions 0 and 1 but
    // not "Boilers" at 4.
    EXPECT_EQ(SearchItemsOfClass(items, "boiler"), (Positions{0, 1}));
    EXPECT_EQ(SearchItemsOfClass(items, "BoIlEr"), (Positions{0, 1}));
    EXPECT_EQ(SearchItemsOfClass(items, "ölheizung"), (Positions{2, 3})) << "letters beyond ASCII too";
    // An empty class answers every position, including position 5, whose own class is empty.
    EXPECT_EQ(SearchItemsOfClass(items, ""), (Positions{0, 1, 2, 3, 4, 5})) << "no class: every entry";
    EXPECT_EQ(SearchItemsOfClass(items, "furnace"), Positions{});
    EXPECT_EQ(SearchItemsOfClass({}, "boiler"), Positions{});
}

// Two projects share one message dialog, so a choice can be resolved against either of them.
TEST(ChosenDictionaryTest, ARecordIsItsShareAScratchDictionaryIsTheProjects) {
    TScreenMessageDialog messages;
    TProject first(messages), second(messages);
    auto record = std::make_shared<PropertyDictionary>();
    record->TryAdd("Internal.Name", testing::TextValue("lamp"));

    // A default choice converts to false and resolves to null in any project.
    const TChosenDictionary none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.In(first), nullptr);

    const TChosenDictionary chosenRecord = TChosenDictionary::Record(record);
    EXPECT_TRUE(chosenRecord);
    EXPECT_TRUE(chosenRecord.IsRecord());
    EXPECT_EQ(chosenRecord.In(second), record.get()) << "the record, whichever project reads it";

    // A scratch choice holds a member pointer, so it resolves to that member of whichever project
    // is passed in, giving a different dictionary for each project.
    const TChosenDictionary scratch = TChosenDictionary::Scratch(&TProject::existingAreaItemTempData);
    EXPECT_TRUE(scratch);
    EXPECT_FALSE(scratch.IsRecord());
    EXPECT_EQ(scratch.In(first), &first.existingAreaItemTempData);
    EXPECT_EQ(scratch.In(second), &second.existingAreaItemTempData);

    // RecordKey finds the GUID a record is stored under by the record's address; in a project that
    // does not hold the record it answers null.
    first.areaItemsData.TryAdd(testing::NumberedGUID(7), record);
    ASSERT_NE(RecordKey(first.areaItemsData, record.get()), nullptr);
    EXPECT_EQ(*RecordKey(first.areaItemsData, record.get()), testing::NumberedGUID(7));
    EXPECT_EQ(RecordKey(second.areaItemsData, record.get()), nullptr);
}

}  // namespace
}  // namespace dral
