// The quick form's one list of shapes: each shape is found again by its fields (the linker's
// numbering), and each has its own name (the listing's).
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/quick_shapes.h"

namespace dral {
namespace {

TEST(QuickShapesTest, EachShapeIsFoundByItsFields) {
    for (int index = 1; index < kQuickShapeCount; ++index) {
        const auto shape = static_cast<TQuickShape>(index);
        const TQuickShapeInfo& info = QuickShapeInfo(shape);
        SCOPED_TRACE(std::string(info.Name));
        EXPECT_EQ(QuickShapeOf(info.Family, info.Operator, info.Pushes, info.Sink, info.Test), shape);
    }
}

TEST(QuickShapesTest, NamesAreUniqueAndNoneIsFirst) {
    EXPECT_EQ(QuickShapeName(TQuickShape::None), "None");
    std::set<std::string_view> names;
    for (const TQuickShapeInfo& info : kQuickShapes) EXPECT_TRUE(names.insert(info.Name).second) << info.Name;
}

// Fields no line of the list has give no shape, so the linker leaves such code to the plain steps.
TEST(QuickShapesTest, FieldsWithoutAShapeGiveNone) {
    // An arithmetic result cannot take a jump; an operator alone leaves its result pushed as a
    // plain step does; pairs step by addition or subtraction only; pushes stop at 3.
    EXPECT_EQ(QuickShapeOf(TQuickFamily::Operation, TQuickOperator::Add, 2, TQuickSink::Jump), TQuickShape::None);
    EXPECT_EQ(QuickShapeOf(TQuickFamily::Operation, TQuickOperator::Less, 0, TQuickSink::Stack), TQuickShape::None);
    EXPECT_EQ(QuickShapeOf(TQuickFamily::Pair, TQuickOperator::Multiply, 2, TQuickSink::Local, TQuickOperator::Less),
              TQuickShape::None);
    EXPECT_EQ(QuickShapeOf(TQuickFamily::Call, TQuickOperator::None, 4, TQuickSink::Stack), TQuickShape::None);
    EXPECT_EQ(QuickShapeOf(TQuickFamily::Pair, TQuickOperator::Add, 2, TQuickSink::Local, TQuickOperator::Add),
              TQuickShape::None);
    EXPECT_EQ(QuickShapeOf(TQuickFamily::Operation, TQuickOperator::Mod, 3, TQuickSink::Global),
              TQuickShape::Mod3ToGlobal);
}

}  // namespace
}  // namespace dral
