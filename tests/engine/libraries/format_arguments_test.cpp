// Script arrays as Format arguments, and the kind tests of the VarIs* routines.
#include "engine/libraries/format_arguments.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_construction.h"
#include "engine/libraries/value_tests.h"
#include "platform/format_settings.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Builds a script array holding `elements` in order; FormatScriptArgs reads such an array as its
// argument list, and an empty vector still makes an array.
ScriptValue ArrayOf(std::vector<ScriptValue> elements) { return MakeScriptArray(elements); }

// Runs FormatScriptArgs and returns the message of the EdiRuntimeError it raises, so refusals
// compare against the shared error texts.
std::string RuntimeErrorOf(const UString& format, const ScriptValue& args) {
    return MessageOf<EdiRuntimeError>([&] { FormatScriptArgs(format, args); });
}

TEST(FormatScriptArgs, ConvertsEachElementByItsKind) {
    // Pins the default format settings so %f and %m render the same on any host.
    ScopedFormatSettings pinned{FormatSettings{}};
    EXPECT_EQ(FormatScriptArgs(u"%d-%s", ArrayOf({ScriptValue::Integer(5), ScriptValue::Text(u"x")})),
              UString(u"5-x"));
    // One element of each kind: byte, Int64, single, date and scaled currency go to numeric
    // placeholders, and both extra text kinds go to %s.
    ScriptValue mixed = ArrayOf({ScriptValue::Byte(200), ScriptValue::Int64(1LL << 40), ScriptValue::Single(0.5f),
                                 ScriptValue::Date(1.25), ScriptValue::CurrencyScaled(12345),
                                 ScriptValue::Text(u"a", varString), ScriptValue::Text(u"b", varOleStr)});
    // 1LL << 40 prints whole as 1099511627776, not cut to 32 bits; CurrencyScaled(12345) prints as
    // $1.23, so the amount is the payload over ten thousand, 1.2345, shown with two decimals.
    EXPECT_EQ(FormatScriptArgs(u"%d %d %.1f %.2f %m %s%s", mixed), UString(u"200 1099511627776 0.5 1.25 $1.23 ab"));
    ScriptValue cell = ArrayOf({ScriptValue::Integer(7)});
    // A reference to a cell holding the array is followed before the elements are read.
    EXPECT_EQ(FormatScriptArgs(u"%d", CreateReferenceValue(&cell)), UString(u"7"));
}

TEST(FormatScriptArgs, RefusesWhatItCannotPass) {
    // A plain value and an array built from two bound pairs both fail with FormatExpectsVector.
    EXPECT_EQ(RuntimeErrorOf(u"%d", ScriptValue::Integer(5)), error_text::FormatExpectsVector);
    EXPECT_EQ(RuntimeErrorOf(u"%d", MakeScriptArray({{0, 1}, {0, 1}})), error_text::FormatExpectsVector);
    // Inside a proper argument array, Null, Empty, UInt64, error codes and nested arrays each have
    // no format argument; the trace names the failing kind.
    for (const ScriptValue& bad : {ScriptValue::Null(), ScriptValue(), ScriptValue::UInt64(1),
                                   ScriptValue::ErrorCode(3), ArrayOf({ScriptValue::Integer(1)})}) {
        EXPECT_EQ(RuntimeErrorOf(u"%s", ArrayOf({bad})), error_text::IllegalFormatArgument) << bad.Kind();
    }
}

TEST(FormatScriptArgs, MismatchIsTheTextKitsError) {
    // A Boolean under %d escapes as EConvertError from the text formatting, not as the engine's
    // runtime error.
    EXPECT_THROW(FormatScriptArgs(u"%d", ArrayOf({ScriptValue::Boolean(true)})), EConvertError);
}

TEST(ValueTests, KindsOfTheNamedValue) {
    ScriptValue date = ScriptValue::Date(1);
    // A date holds a double yet does not count as a float, while currency does.
    EXPECT_FALSE(math::VarIsFloat(date));
    EXPECT_TRUE(math::VarIsFloat(ScriptValue::CurrencyScaled(1)));
    // Boolean counts as numeric and UInt64 as ordinal; a double is not ordinal.
    EXPECT_TRUE(math::VarIsNumeric(ScriptValue::Boolean(true)));
    EXPECT_TRUE(math::VarIsOrdinal(ScriptValue::UInt64(1)));
    EXPECT_FALSE(math::VarIsOrdinal(ScriptValue::Double(1)));
    EXPECT_TRUE(math::VarIsStr(ScriptValue::Text(u"a", varOleStr)));
    // Empty and Null are told apart, and a nil interface counts as clear.
    EXPECT_TRUE(math::VarIsEmpty(ScriptValue()));
    EXPECT_FALSE(math::VarIsEmpty(ScriptValue::Null()));
    EXPECT_TRUE(math::VarIsClear(ScriptValue::Interface(nullptr)));
    EXPECT_TRUE(math::VarIsArray(ArrayOf({})));
    ScriptValue cell = ScriptValue::Text(u"t");
    // References are followed, so a reference to a text cell tests as a string.
    EXPECT_TRUE(math::VarIsStr(CreateReferenceValue(&cell)));
}

}  // namespace
}  // namespace dral
