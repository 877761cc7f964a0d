// The StrUtils library's routines, WordDelimiters and search options called through the machine:
// registration records, argument reading, left-out arguments and result kinds.
#include "engine/libraries/string_utilities_library_routines.h"

#include <gtest/gtest.h>

#include "tests/engine/libraries/library_call.h"

namespace dral {
namespace {

using namespace testing;

// Tests the StrUtils library as its member definitions leave it on a class. SetUp defines the
// routines, the WordDelimiters property and the search-option constants on the fixture's cls. The
// tests then read registration records directly from cls, and they call routines by name through
// the base fixture's Call, Read and ErrorOf. Rows compare results with Identical, and byte-wise
// routines are expected to answer with varString text built by ByteText. Arguments left out take
// their defaults, numbers and Null are converted to text for some routines, and LeftStr raises a
// conversion error on Null.
class StrUtilsLibraryTest : public LibraryCallTest {
protected:
    // The counts and indexes checked below refer to the members this call defines.
    void SetUp() override { DefineStrUtilsLibraryMembers(cls); }
};

// Builds expected results for LeftBStr, MidBStr and RightBStr, tagged varString.
ScriptValue ByteText(std::string_view text) { return ScriptValue::Text(UString::FromUtf8(text), varString); }

// The 29 methods keep their definition order, from ResemblesText first to SoundexProc last. Each
// row fixes the argument count, the number of defaulted arguments and the result kind.
TEST_F(StrUtilsLibraryTest, RegistersEveryRoutinePropertyAndConstant) {
    EXPECT_EQ(cls.Methods().Count(), 29);
    EXPECT_EQ(cls.Methods().GetItem(0)->Name(), "ResemblesText");
    EXPECT_EQ(cls.Methods().GetItem(28)->Name(), "SoundexProc");
    struct Row {
        const char* name;
        int args;
        int defaults;
        TdiTypeKind kind;
    };
    const Row rows[] = {
        {"IfThen", 3, 1, tkVariant},      {"SearchBuf", 6, 1, tkVariant}, {"PosEx", 3, 1, tkInteger},
        {"SoundexInt", 2, 1, tkInteger},  {"SoundexWord", 1, 0, tkInteger}, {"StuffString", 4, 0, tkVariant},
        {"SoundexCompare", 3, 1, tkInteger},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TdiMethod* m = cls.MethodByName(row.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ArgCount(), row.args);
        EXPECT_EQ(m->DefArgCount(), row.defaults);
        EXPECT_EQ(m->ResultDataType(), row.kind);
        // None of the listed routines takes an argument by reference.
        for (int i = 0; i < row.args; ++i) EXPECT_FALSE(m->IsByRefArg(i));
    }
    // WordDelimiters is a read-only integer property.
    const TdiProperty* delimiters = cls.PropertyByName("WordDelimiters");
    ASSERT_NE(delimiters, nullptr);
    EXPECT_EQ(delimiters->DataType(), tkInteger);
    EXPECT_FALSE(delimiters->Writeable());
    // Reads as -1 because byte values 0 to 31 are all delimiters, so all 32 low bits are set.
    EXPECT_TRUE(Identical(Read("WordDelimiters"), I(-1)));
    // The options read as their ordinals 0, 1 and 2, not as bit masks.
    EXPECT_TRUE(Identical(Read("soDown"), ScriptValue::Byte(0)));
    EXPECT_TRUE(Identical(Read("soMatchCase"), ScriptValue::Byte(1)));
    EXPECT_TRUE(Identical(Read("soWholeWord"), ScriptValue::Byte(2)));
}

TEST_F(StrUtilsLibraryTest, RoutinesReadTheirArgumentsAndAnswerByKind) {
    struct Row {
        const char* name;
        const char* routine;
        std::vector<ScriptValue> args;
        ScriptValue expected;
    };
    const ScriptValue null = ScriptValue::Null();
    // soDown and soMatchCase as SetOf builds them.
    const ScriptValue downMatchCase = I(0b011);
    // SearchBuf takes its arguments in this order: buffer, length, selection start, selection
    // length, search text and options. The result runs from the match to the end of the buffer.
    // With start 0 and length 3 the search begins after "one" and finds the second one at index 8,
    // answering "one". When options are left out, the search ignores case.
    const Row rows[] = {
        {"starts, ignoring case", "StartsText", {S("ab"), S("ABC")}, B(true)},
        {"starts, exactly", "StartsStr", {S("ab"), S("ABC")}, B(false)},
        {"ends, exactly", "EndsStr", {S("C"), S("ABC")}, B(true)},
        {"contains, ignoring case", "ContainsText", {S("Hello"), S("LL")}, B(true)},
        {"replace, ignoring case", "ReplaceText", {S("aXbx"), S("x"), S("-")}, S("a-b-")},
        {"replace, exactly", "ReplaceStr", {S("aXbx"), S("x"), S("-")}, S("aXb-")},
        {"a number as text", "ContainsStr", {I(12345), I(34)}, B(true)},
        {"Null as empty text", "DupeString", {null, I(3)}, S("")},
        {"dupe", "DupeString", {S("ab"), I(3)}, S("ababab")},
        {"dupe none", "DupeString", {S("ab"), I(0)}, S("")},
        {"reverse", "ReverseString", {S("abc")}, S("cba")},
        {"stuff", "StuffString", {S("abcdef"), I(2), I(3), S("XY")}, S("aXYef")},
        {"IfThen with two arguments", "IfThen", {B(false), S("yes")}, S("")},
        {"IfThen answers text", "IfThen", {B(true), I(1), I(2)}, S("1")},
        {"left", "LeftStr", {S("abcdef"), I(2)}, S("ab")},
        {"right beyond the length", "RightStr", {S("abc"), I(5)}, S("abc")},
        {"mid", "MidStr", {S("abcdef"), I(2), I(3)}, S("bcd")},
        {"mid with a negative count", "MidStr", {S("abcdef"), I(2), I(-1)}, S("")},
        {"left bytes", "LeftBStr", {S("abc"), I(2)}, ByteText("ab")},
        {"mid bytes of the 8-bit form", "MidBStr", {S("a€b"), I(2), I(1)}, ByteText("€")},
        {"right bytes", "RightBStr", {S("abc"), I(1)}, ByteText("c")},
        {"position from an offset", "PosEx", {S("a"), S("banana"), I(3)}, I(4)},
        {"position from the start", "PosEx", {S("a"), S("banana")}, I(2)},
        {"search from the start", "SearchBuf", {S("one two one"), I(11), I(0), I(0), S("one")}, S("one two one")},
        {"search after the selection", "SearchBuf", {S("one two one"), I(11), I(0), I(3), S("one")}, S("one")},
        {"search matching case", "SearchBuf", {S("one two one"), I(11), I(0), I(0), S("ONE"), downMatchCase}, S("")},
        {"search ignoring case", "SearchBuf", {S("one two one"), I(11), I(0), I(0), S("ONE")}, S("one two one")},
        {"search with a length past the text", "SearchBuf", {S("one"), I(1000), I(0), I(0), S("ne")}, S("ne")},
        {"soundex", "Soundex", {S("Robert")}, S("R163")},
        {"soundex of two", "Soundex", {S("Robert"), I(2)}, S("R1")},
        {"soundex padded", "Soundex", {S("Lee")}, S("L000")},
        {"soundex int round trip", "DecodeSoundexInt", {I(0)}, S("")},
        {"similar", "SoundexSimilar", {S("Robert"), S("Rupert")}, B(true)},
        {"similar by one letter", "SoundexSimilar", {S("Robert"), S("Lee"), I(1)}, B(false)},
        {"compare equal codes", "SoundexCompare", {S("Robert"), S("Rupert")}, I(0)},
        {"resembles", "ResemblesText", {S("Robert"), S("Rupert")}, B(true)},
        {"soundex proc", "SoundexProc", {S("Robert"), S("Lee")}, B(false)},
    };
    // The row name is streamed on failure, so a failing routine can be identified.
    for (const Row& row : rows) EXPECT_TRUE(Identical(Call(row.routine, row.args), row.expected)) << row.name;
}

// SoundexInt answers varInteger. Packing with length 6 and unpacking pads "R163" with zeros to
// "R16300". SoundexWord with the default length decodes "Lee" to "L000".
TEST_F(StrUtilsLibraryTest, SoundexCodesPackAndUnpack) {
    const ScriptValue packed = Call("SoundexInt", {S("Robert")});
    EXPECT_EQ(packed.Kind(), varInteger);
    EXPECT_TRUE(Identical(Call("DecodeSoundexInt", {packed}), S("R163")));
    const ScriptValue packedLong = Call("SoundexInt", {S("Robert"), I(6)});
    EXPECT_TRUE(Identical(Call("DecodeSoundexInt", {packedLong}), S("R16300")));
    const ScriptValue word = Call("SoundexWord", {S("Lee")});
    EXPECT_TRUE(Identical(Call("DecodeSoundexWord", {word}), S("L000")));
}

// LeftStr converts its text argument directly, so Null raises a conversion error, while DupeString
// reads Null as empty text.
TEST_F(StrUtilsLibraryTest, DirectCastRefusesNull) {
    const std::string error = ErrorOf("LeftStr", {ScriptValue::Null(), I(1)});
    EXPECT_TRUE(RaisedWith(error, "Could not convert variant of type (Null) into type (UnicodeString)")) << error;
}

}  // namespace
}  // namespace dral
