// External native routines declared by Pascal scripts, called in a shared library the tests
// build (DRAL_NATIVE_TEST_LIBRARY) and in the system's libm: values of every kind there and back,
// by-reference arguments, the refusals, and the "_DLL_" library's methods across recompiles and
// units.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/core/dll_library.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/native_library_calls.h"
#include "engine/languages/scripter_language.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// The test library's path, fixed at build time; WithLibrary substitutes it for LIB in
// declarations.
constexpr const char* kLibrary = DRAL_NATIVE_TEST_LIBRARY;

class TThing : public rt::Object {
    DRAL_RT_CLASS(TThing)
};

// `declaration` with LIB standing for the test library's path.
std::string WithLibrary(std::string_view declaration) {
    // Every LIB is replaced, and each search resumes at the start of the inserted path; e.g.
    // "external 'LIB'" ends up with the path between the quotes.
    std::string text(declaration);
    for (std::size_t at = text.find("LIB"); at != std::string::npos; at = text.find("LIB", at))
        text.replace(at, 3, kLibrary);
    return text;
}

class ExternalRoutinesTest : public ::testing::Test {
protected:
    // Native calls are started once per suite. TThing's registration sits behind a static, so it
    // runs once per process however often the suite is set up.
    static void SetUpTestSuite() {
        StartNativeLibraryCalls();
        static const bool registered = [] {
            rt::ClassBuilder<TThing>("TThing", "ExternalRoutinesTest");
            return true;
        }();
        (void)registered;
    }

    ExternalRoutinesTest() {
        // External calls are refused at run time unless allowed (see
        // RefusedWhileDllCallsAreNotAllowed). Thing becomes a global object every script can name.
        scripter->SetAllowDLLCalls(true);
        scripter->DefineClass(&rt::classOf<TThing>());
        scripter->InternalClass()->AddObject("Thing", &thing);
    }

    // Compiles `declarations` followed by function F returning `expression` in `unit`.
    void CompileF(TdiScript& unit, std::string_view declarations, std::string_view body) {
        // For the body "result := add(2, 3);" the unit reads: the declarations, then "function F;
        // var v, w; begin result := add(2, 3); end;", then an empty main block. v and w give the
        // by-reference rows variables to pass.
        SetSourceText(unit, WithLibrary(declarations) + "\nfunction F; var v, w; begin " + std::string(body) +
                                " end;\nbegin end.");
        unit.Compile();
    }
    // Compiles into the current unit and runs only F, never the main block.
    ScriptValue RunF(std::string_view declarations, std::string_view body) {
        CompileF(*scripter->CurrentScript(), declarations, body);
        return scripter->ExecuteSubroutine(u"F");
    }
    // The result's text, or the message of the error the run raised (without the instruction
    // the machine names after it).
    std::string TextOfF(std::string_view declarations, std::string_view body) {
        std::string text;
        const std::string error = ErrorOf([&] { text = VarToStr(RunF(declarations, body)).ToUtf8(); });
        // If the message has no instruction suffix, find returns npos and substr keeps the whole
        // message.
        return error == "(no exception)" ? text : error.substr(0, error.find(" when evaluating instruction"));
    }

    // Looked up by name on each call, so it always reflects the latest compile.
    TdiClass* DllClass() const { return scripter->ClassByName("TdiDLL"); }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TThing thing;
};

// One row: a declaration using LIB, F's body, and the text of F's result or of the error the call
// raised.
struct ValueRow {
    const char* name;
    const char* declaration;
    const char* body;
    const char* expected;
};
void PrintTo(const ValueRow& row, std::ostream* os) { PrintRow(os, row.name, row.declaration, row.body, row.expected); }

class ExternalValues : public ExternalRoutinesTest, public ::testing::WithParamInterface<ValueRow> {};

// Each row compiles and runs in a fresh fixture, so no row's library methods carry over to the
// next.
TEST_P(ExternalValues, TravelThereAndBack) {
    const ValueRow& row = GetParam();
    EXPECT_EQ(TextOfF(row.declaration, row.body), row.expected);
}

// Worked rows. Currency is scaled by 10000: 1.23456 becomes 12345.6 and arrives as 12346, while
// 0.00025 and 0.00035 scale to 2.5 and 3.5 and round to the even 2 and 4, giving 2 + 4 * 10 = 42.
// NineArguments adds 1 through 7 and 8 to 100, giving 136. The same text counts 5 UTF-16 units but
// 7 UTF-8 bytes. Refused rows name the argument's index with its type name or raw code.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExternalValues,
    ::testing::Values(
        ValueRow{"Integer", "function add(a, b: Integer): Integer; cdecl; external 'LIB';", "result := add(2, 3);", "5"},
        ValueRow{"ExportNameAndConvention", "function plus(a, b: Longint): Longint; stdcall; external 'LIB' name 'add';",
                 "result := plus(40, 2);", "42"},
        ValueRow{"Boolean", "function is_true(b: Boolean): Boolean; external 'LIB';", "result := is_true(True);", "True"},
        // One-byte and UTF-16 character codes read a number only from its 32-bit kinds (an integer
        // literal is a 64-bit one and reads as #0); a text gives its first character.
        ValueRow{"Byte", "function next_byte(b: Byte): Byte; external 'LIB';", "result := next_byte('A');", "66"},
        ValueRow{"ByteWraps", "function next_byte(b: Byte): Byte; external 'LIB';", "result := next_byte(#255);", "0"},
        ValueRow{"ShortInt", "function negate_shortint(b: ShortInt): ShortInt; external 'LIB';",
                 "result := negate_shortint('d');", "-100"},
        ValueRow{"Word", "function next_wide_char(c: Word): Word; external 'LIB';", "result := next_wide_char('a');", "98"},
        ValueRow{"WideChar", "function next_wide_char(c: WideChar): WideChar; external 'LIB';",
                 "result := next_wide_char('a');", "b"},
        ValueRow{"SmallInt", "function negate_smallint(v: SmallInt): SmallInt; external 'LIB';",
                 "result := negate_smallint('d');", "-100"},
        ValueRow{"Cardinal", "function max_cardinal: Cardinal; external 'LIB';", "result := max_cardinal;", "4294967295"},
        ValueRow{"Double", "function twice_double(x: Double): Double; external 'LIB';", "result := twice_double(1.25);", "2.5"},
        ValueRow{"Extended", "function twice_double(x: Extended): Extended; external 'LIB';", "result := twice_double(-4);", "-8"},
        ValueRow{"Single", "function half_float(x: Single): Single; external 'LIB';", "result := half_float(3);", "1.5"},
        ValueRow{"Int64", "function add_int64(a, b: Int64): Int64; external 'LIB';",
                 "result := add_int64(4000000000, 5);", "4000000005"},
        ValueRow{"CurrencyArrivesScaled", "function currency_raw(c: Currency): Int64; external 'LIB';",
                 "result := currency_raw(1.23456);", "12346"},
        ValueRow{"CurrencyTiesToEven", "function currency_raw(c: Currency): Int64; external 'LIB';",
                 "result := currency_raw(0.00025) + currency_raw(0.00035) * 10;", "42"},
        ValueRow{"CurrencyResult", "function currency_half(c: Currency): Currency; external 'LIB';",
                 "result := currency_half(5);", "2.5"},
        ValueRow{"Comp", "function comp_twice(c: Comp): Comp; external 'LIB';", "result := comp_twice(21);", "42"},
        ValueRow{"Utf16Result", "function greeting_utf16: PWideChar; external 'LIB';", "result := greeting_utf16;",
                 "Gr\xc3\xbc\xc3\x9f" "e"},
        ValueRow{"NullUtf16ResultIsEmpty", "function no_text: PWideChar; external 'LIB';", "result := '[' + no_text + ']';",
                 "[]"},
        ValueRow{"OneByteResultIsUtf8", "function greeting_utf8: PAnsiChar; external 'LIB';", "result := greeting_utf8;",
                 "Gr\xc3\xbc\xc3\x9f" "e"},
        ValueRow{"TextResultReadsTheOneByteText", "function greeting_utf8: string; external 'LIB';",
                 "result := greeting_utf8;", "Gr\xc3\xbc\xc3\x9f" "e"},
        ValueRow{"NullTextResultIsEmpty", "function no_text: string; external 'LIB';", "result := '[' + no_text + ']';",
                 "[]"},
        ValueRow{"TextArgumentIsUtf16", "function utf16_length(s: string): Integer; external 'LIB';",
                 "result := utf16_length('Gr\xc3\xbc\xc3\x9f" "e');", "5"},
        ValueRow{"WideTextArgument", "function utf16_length(s: PWideChar): Integer; external 'LIB';",
                 "result := utf16_length('abc');", "3"},
        ValueRow{"AnsiTextArgumentIsUtf8", "function utf8_length(s: AnsiString): Integer; external 'LIB';",
                 "result := utf8_length('Gr\xc3\xbc\xc3\x9f" "e');", "7"},
        ValueRow{"ByRefInteger", "procedure set_seven(var x: Integer); external 'LIB';",
                 "v := 1; set_seven(v); result := v;", "7"},
        ValueRow{"NineArguments",
                 "procedure add_into(var t: Integer; a, b, c, d, e, f, g: Integer; h: Double); external 'LIB';",
                 "v := 100; add_into(v, 1, 2, 3, 4, 5, 6, 7, 8); result := v;", "136"},
        ValueRow{"ByRefDouble", "procedure scale_double(var x: Double; by: Double); external 'LIB';",
                 "v := 1.5; scale_double(v, 3); result := v;", "4.5"},
        ValueRow{"ByRefBoolean", "procedure flip(var b: Boolean); external 'LIB';", "v := False; flip(v); result := v;",
                 "True"},
        ValueRow{"ByRefInt64", "procedure set_int64(var x: Int64); external 'LIB';", "v := 0; set_int64(v); result := v;",
                 "5000000000"},
        ValueRow{"ByRefAnsiText", "procedure set_text(var s: AnsiString); external 'LIB';",
                 "v := 'old'; set_text(v); result := v;", "changed"},
        ValueRow{"ByRefText", "procedure append_wide(var s: string); external 'LIB';",
                 "v := 'hey'; append_wide(v); result := v;", "hey!"},
        ValueRow{"LibmCos", "function cos(x: Double): Double; cdecl; external 'libm.so.6';", "result := cos(0);", "1"},
        ValueRow{"RefusedInterface", "procedure keep_object(x: Interface); external 'LIB';", "keep_object(nil);",
                 "Argument #0 value (vtInterface) not supported"},
        ValueRow{"RefusedUnknownType", "function add(a: Integer; b: TNoSuchType): Integer; external 'LIB';",
                 "result := add(1, 2);", "Argument #1 value (-1) not supported"},
        ValueRow{"RefusedSafecall", "function add(a, b: Integer): Integer; safecall; external 'LIB';",
                 "result := add(1, 2);", "Calling convention safecall is not supported"},
        ValueRow{"MissingLibrary", "function add(a, b: Integer): Integer; external '/no/such/library.so';",
                 "result := add(1, 2);", "Cannot load library /no/such/library.so"},
        ValueRow{"MissingExport", "function nope(a: Integer): Integer; external 'libm.so.6';", "result := nope(1);",
                 "Function nope not found in library libm.so.6"}),
    RowName());

// The library keeps the object passed to keep_object and give_object hands it back into v.
// give_address writes an address the engine does not know, and that comes back as nil, read as 0.
TEST_F(ExternalRoutinesTest, ObjectsComeBackAsStoredAndUnknownAddressesAsNil) {
    const std::string declarations =
        "procedure keep_object(o: TObject); external 'LIB';\n"
        "procedure give_object(var o: TObject); external 'LIB';\n"
        "procedure give_address(var o: TObject); external 'LIB';\n";
    EXPECT_EQ(VarToObject(RunF(declarations, "keep_object(Thing); v := nil; give_object(v); result := v;")), &thing);
    const ScriptValue unknown = RunF(declarations, "v := Thing; give_address(v); result := v;");
    EXPECT_EQ(VarToInt64(unknown), 0);
}

// set_seven's library cannot be loaded, so its call fails before any write-back. real_seven does
// load, but called late-bound with a literal 1 it has no variable to write into.
TEST_F(ExternalRoutinesTest, TheFirstErrorWinsOverTheWriteBack) {
    const std::string declarations =
        "procedure set_seven(var x: Integer); external '/no/such/library.so';\n"
        "procedure real_seven(var x: Integer); external 'LIB' name 'set_seven';\n";
    // Called late-bound, the routine gets a value where its write-back needs a variable.
    EXPECT_EQ(TextOfF(declarations, "v := _DLL_; v.real_seven(1);"), "Method expects argument 0 as variable reference");
    EXPECT_EQ(TextOfF(declarations, "v := _DLL_; v.set_seven(1);"), "Cannot load library /no/such/library.so");
}

// Compiling still succeeds; the refusal comes only when F makes the call, and it names the routine
// with an @ before it.
TEST_F(ExternalRoutinesTest, RefusedWhileDllCallsAreNotAllowed) {
    scripter->SetAllowDLLCalls(false);
    EXPECT_NO_THROW(CompileF(*scripter->CurrentScript(), "function add(a, b: Integer): Integer; external 'LIB';", "result := add(2, 3);"));
    EXPECT_EQ(ErrorOf([&] { scripter->ExecuteSubroutine(u"F"); }).rfind(
                  "Cannot call external function \"@add\". DLL calls not allowed in scripter.", 0),
              0u);
}

// RTLD_NOLOAD returns a handle only for a library already in the process, so these checks load
// nothing themselves.
TEST_F(ExternalRoutinesTest, LoadedLibrariesAreFoundAndStayLoaded) {
    // libm is in the process already; the test library is loaded by the first call and stays.
    EXPECT_NE(::dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(TextOfF("function cos(x: Double): Double; external 'libm.so.6';", "result := cos(0);"), "1");
    EXPECT_EQ(TextOfF("function add(a, b: Integer): Integer; external 'LIB';", "result := add(1, 1);"), "2");
    // Destroying the scripter does not unload the test library: it is still found loaded
    // afterwards.
    scripter.reset();
    EXPECT_NE(::dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// Three compiles of the same declaration must leave TdiDLL with a single add method, and the unit
// using _DLL_ exactly once, with declaration position -1.
TEST_F(ExternalRoutinesTest, RecompilingKeepsOneWorkingMethod) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TextOfF("function add(a, b: Integer): Integer; external 'LIB';", "result := add(2, 3);"), "5");
    ASSERT_NE(DllClass(), nullptr);
    EXPECT_EQ(DllClass()->Methods().Count(), 1);
    TdiScript& unit = *scripter->CurrentScript();
    ASSERT_EQ(unit.UsedUnits().Count(), 1);
    EXPECT_EQ(unit.UsedUnits().GetItem(0)->UnitName, u"_DLL_");
    EXPECT_EQ(unit.UsedUnits().GetItem(0)->DeclSourcePos, -1);
}

// The first unit declares add and cos and the second twice_double, giving three methods on the one
// library class.
TEST_F(ExternalRoutinesTest, ClearingAUnitTakesExactlyItsMethodsFromEveryLibraryFile) {
    TdiScript& first = *scripter->CurrentScript();
    CompileF(first,
             "function add(a, b: Integer): Integer; external 'LIB';\n"
             "function cos(x: Double): Double; external 'libm.so.6';",
             "result := add(1, 2) + cos(0);");
    TdiScript& second = *scripter->Scripts().Add();
    CompileF(second, "function twice_double(x: Double): Double; external 'LIB';", "result := twice_double(4);");
    ASSERT_NE(DllClass(), nullptr);
    EXPECT_EQ(DllClass()->Methods().Count(), 3);

    // Recompiling the second unit leaves the first one's routines working, and back.
    CompileF(second, "function twice_double(x: Double): Double; external 'LIB';", "result := twice_double(5);");
    // add(1, 2) + cos(0) is 3 + 1 = 4, so the first unit still runs after the second is
    // recompiled.
    EXPECT_EQ(VarToInteger(first.VirtualMachine()->ExecuteSubroutine(u"F")), 4);
    CompileF(first, "function add(a, b: Integer): Integer; external 'LIB';", "result := add(3, 4);");
    // twice_double(5) is 10. cos, which the recompiled first unit no longer declares, is gone from
    // the class.
    EXPECT_EQ(VarToInteger(second.VirtualMachine()->ExecuteSubroutine(u"F")), 10);
    EXPECT_EQ(DllClass()->MethodByName("cos"), nullptr);

    // Freeing a unit takes its methods; the library goes with the last.
    scripter->Scripts().Delete(scripter->Scripts().IndexOf(&second));
    // Deleting the second unit removes twice_double, while the first unit's add(3, 4) = 7 still
    // runs.
    EXPECT_EQ(DllClass()->MethodByName("twice_double"), nullptr);
    EXPECT_EQ(VarToInteger(first.VirtualMachine()->ExecuteSubroutine(u"F")), 7);
    EXPECT_NE(scripter->FindLibraryByClass(LibraryClassOf<TdiDLL>()), nullptr);
    // Setting new source on the first unit clears its last methods. With them goes the library
    // itself, and the unit no longer reports a loaded one.
    SetSourceText(first, "begin end.");
    EXPECT_EQ(scripter->FindLibraryByClass(LibraryClassOf<TdiDLL>()), nullptr);
    EXPECT_FALSE(first.LoadedDLL());
}

// The second unit declares nothing; add(5, 6) = 11 reaches the first unit's method. Once the first
// unit's source is replaced, the same call fails as an undefined method.
TEST_F(ExternalRoutinesTest, AnotherUnitsCallFindsNothingOnceTheDeclaringUnitIsCleared) {
    TdiScript& first = *scripter->CurrentScript();
    CompileF(first, "function add(a, b: Integer): Integer; external 'LIB';", "result := add(1, 2);");
    // The second unit reaches the routine through the library's default instance.
    TdiScript& second = *scripter->Scripts().Add();
    CompileF(second, "", "result := add(5, 6);");
    EXPECT_EQ(VarToInteger(second.VirtualMachine()->ExecuteSubroutine(u"F")), 11);
    SetSourceText(first, "begin end.");
    EXPECT_EQ(ErrorOf([&] { second.VirtualMachine()->ExecuteSubroutine(u"F"); }).rfind("Method 'add' was not defined", 0),
              0u);
}

// Known codes map to their vt names; any other code, negative ones included, prints as its decimal
// number.
TEST(NativeLibraryCalls, TypeNames) {
    EXPECT_EQ(TypeConst(0), u"vtInteger");
    EXPECT_EQ(TypeConst(14), u"vtInterface");
    EXPECT_EQ(TypeConst(17), u"vtUnicodeString");
    EXPECT_EQ(TypeConst(100), u"100");
    EXPECT_EQ(TypeConst(-1), u"-1");
}

TEST(NativeLibraryCalls, ListsOfDifferentLengthsAreRefused) {
    // Two values but one type: the lengths are compared before the library is touched.
    const TdiNativeArg values[2] = {{.Integer = 1}, {.Integer = 2}};
    const std::int32_t types[1] = {0};
    EXPECT_EQ(MessageOf([&] {
                  CallNativeLibraryFunction(UString::FromUtf8(kLibrary), u"add", values, types, 0, ccCDecl, nullptr);
              }),
              "2 argument values but 1 types");
    // An element that should hold an address but holds none is refused, not read.
    const TdiNativeArg empty[1] = {{.Pointer = nullptr}};
    // 912 serves both as the argument's type and as the result type, and the message names
    // argument #0 with that raw code.
    const std::int32_t doubles[1] = {912};
    EXPECT_EQ(MessageOf([&] {
                  CallNativeLibraryFunction(UString::FromUtf8(kLibrary), u"twice_double", empty, doubles, 912, ccCDecl,
                                            nullptr);
              }),
              "Argument #0 value (912) not supported");
}

}  // namespace
}  // namespace dral
