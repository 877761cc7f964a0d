// A program's values for one value-list type and its manual-entry override.
#include "serialization/value_list_strings.h"

#include <gtest/gtest.h>

#include "model/json_document.h"
#include "model/program.h"

namespace dral {
namespace {

class ValueListStringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both texts list the same type name twice, with different values and opposite override
        // flags, so the tests can show which entry wins: the first, giving "red","green" and an
        // override of false.
        program.SetValueListValues(R"({"items":[{"ValueListTypeName":"ZAV_VL_Color","Values":["red","green"]},)"
                                   R"({"ValueListTypeName":"ZAV_VL_Color","Values":["later"]}]})");
        program.SetValueListOverrideManualEntries(
            R"({"items":[{"ValueListTypeName":"ZAV_VL_Color","value":false},)"
            R"({"ValueListTypeName":"ZAV_VL_Color","value":true}]})");
    }
    TIBF_Program program;
};

TEST_F(ValueListStringsTest, TakesTheFirstEntryOfTheExactTypeName) {
    // The flag starts true so that the false from the first override entry must actually be
    // written into it; the second entry's true would have left it unchanged.
    bool allowManual = true;
    EXPECT_EQ(GetValueListStrings(&program, "ZAV_VL_Color", allowManual), (std::vector<std::string>{"red", "green"}));
    EXPECT_FALSE(allowManual);
}

TEST_F(ValueListStringsTest, AnotherCaseOrNoProgramGivesNothingAndLeavesTheFlag) {
    // Running both starting values shows that a miss leaves the flag exactly as the caller passed
    // it, whatever that was.
    for (bool flag : {false, true}) {
        bool allowManual = flag;
        // Type names match only with the same letter case, so the lower-case name finds no entry.
        EXPECT_TRUE(GetValueListStrings(&program, "zav_vl_color", allowManual).empty());
        EXPECT_EQ(allowManual, flag);
        EXPECT_TRUE(GetValueListStrings(nullptr, "ZAV_VL_Color", allowManual).empty());
        EXPECT_EQ(allowManual, flag);
    }
}

TEST_F(ValueListStringsTest, EmptyTextsGiveNothingAndBadTextsRaise) {
    TIBF_Program empty;
    bool allowManual = true;
    // A program whose texts were never set gives no values and does not touch the flag.
    EXPECT_TRUE(GetValueListStrings(&empty, "ZAV_VL_Color", allowManual).empty());
    EXPECT_TRUE(allowManual);
    // "[1]" is valid JSON but not an object with items, and that alone raises.
    program.SetValueListOverrideManualEntries("[1]");
    EXPECT_THROW(GetValueListStrings(&program, "ZAV_VL_Color", allowManual), EJsonDocumentError);
    // Clearing the override text means the next throw can only come from the cut-off values text.
    program.SetValueListOverrideManualEntries("");
    program.SetValueListValues("{\"items\":");
    EXPECT_THROW(GetValueListStrings(&program, "ZAV_VL_Color", allowManual), EJsonDocumentError);
}

}  // namespace
}  // namespace dral
