// Script units serving other units as libraries: a unit of the scripter named in a uses clause,
// its routines called with and without the unit's name (var arguments coming back), its public
// globals as properties, what is no member, the clearing that unregisters it, and units loaded
// from script files along the search path (compiled before source).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/script_based_library.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/library_startup.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/scratch_dir.h"

namespace dral {
namespace {

// Twice doubles its var argument and returns the doubled value plus 100, so the caller sees both
// the changed variable and the result. Factor is a public global, and Hidden is made private in
// one test.
constexpr const char* kLibSource =
    "var Factor;\n"
    "function Twice(var v); begin v := v * 2; result := v + 100; end;\n"
    "procedure Hidden; begin end;\n"
    "function GetFactor; begin result := Factor; end;\n"
    "begin end.\n";

// Traced: a is 3, and Twice(a) sets a to 6 and r to 106. Lib.Twice(b) sets b to 10 and its result
// is dropped. Writing Lib.Factor reaches the library's own global, so the bare GetFactor returns
// 7, giving "6,10,106,7".
constexpr const char* kUserSource =
    "uses Lib;\n"
    "function Run; var a, b, r; begin a := 3; b := 5;\n"
    "  r := Twice(a); Lib.Twice(b); Lib.Factor := 7;\n"
    "  result := IntToStr(a) + ',' + IntToStr(b) + ',' + IntToStr(r) + ',' + IntToStr(GetFactor);\n"
    "end;\n"
    "begin end.\n";

class ScriptBasedLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartEngineLibraries(); }
    // Each test gets a fresh Lib unit in the scripter's scripts, with its source set but not
    // compiled here.
    void SetUp() override {
        lib = scripter->Scripts().Add();
        lib->SetUnitName(UString(u"Lib"));
        SetSourceText(*lib, kLibSource);
    }
    std::string Run() { return VarToStr(scripter->ExecuteSubroutine(UString(u"Run"))).ToUtf8(); }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TdiScript* lib = nullptr;
};

// Compiling the user unit is enough to register Lib as a library, and the used-unit entry marks it
// as a script.
TEST_F(ScriptBasedLibraryTest, QualifiedAndBareCallsWithVarArguments) {
    SetSourceText(*scripter, kUserSource);
    scripter->Compile();
    EXPECT_EQ(Run(), "6,10,106,7");
    const TdiUsedUnit* used = scripter->CurrentScript()->UsedUnits().FindByName(UString(u"Lib"));
    ASSERT_NE(used, nullptr);
    EXPECT_TRUE(used->IsScript);
    EXPECT_TRUE(lib->IsRegisteredAsLibrary(*scripter));
}

// Registered under the name Lib, the unit becomes the class TdiScriptBasedLibraryLib. Public
// routines become methods and globals become properties, while the private Hidden and the main
// block ___MAIN___ are left out.
TEST_F(ScriptBasedLibraryTest, PrivateRoutinesAndMainBlockAreNoMembers) {
    lib->Compile();
    lib->ScriptInfo().RoutineByName(UString(u"Hidden"))->SetVisibility(rvPrivate);
    lib->SelfRegisterAsLibrary(*scripter, UString(u"Lib"));
    TdiClass* cls = scripter->ClassByName("TdiScriptBasedLibraryLib");
    ASSERT_NE(cls, nullptr);
    EXPECT_GE(cls->Methods().IndexOf("Twice"), 0);
    EXPECT_LT(cls->Methods().IndexOf("Hidden"), 0);
    EXPECT_LT(cls->Methods().IndexOf("___MAIN___"), 0);
    EXPECT_GE(cls->Properties().IndexOf("Factor"), 0);
}

// Clearing the library also removes one library instance, marks the unit that uses it uncompiled
// and takes its routines out of the class.
TEST_F(ScriptBasedLibraryTest, ClearingTheLibraryUnregistersItAndClearsItsUsers) {
    SetSourceText(*scripter, kUserSource);
    scripter->Compile();
    const int libraries = scripter->LibInstanceCount();
    lib->Clear();
    EXPECT_FALSE(lib->IsRegisteredAsLibrary(*scripter));
    EXPECT_EQ(scripter->LibInstanceCount(), libraries - 1);
    EXPECT_FALSE(scripter->Compiled());
    EXPECT_LT(scripter->ClassByName("TdiScriptBasedLibraryLib")->Methods().IndexOf("Twice"), 0);
    // The user compiles again and registers the library again.
    EXPECT_EQ(Run(), "6,10,106,7");
}

// A uses clause naming the unit itself is rejected at compile time with a message naming the unit.
TEST_F(ScriptBasedLibraryTest, UnitNamingItselfIsACircularReference) {
    SetSourceText(*lib, "uses Lib; begin end.");
    EXPECT_NE(MessageOf([&] { lib->Compile(); }).find("Circular reference for unit Lib."), std::string::npos);
}

// The temporary stream writes and closes the file before the statement ends, so the file is
// complete by the next line.
void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

class ScriptFileLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartEngineLibraries(); }
    // Only the scratch directory is searched, since the default path is cleared first, and .dps
    // marks source files. No compiled extension is set here, which one test relies on.
    void SetUp() override {
        TScripterLibraryOptions& options = scripter->LibOptions();
        options.UseScriptFiles = true;
        options.SourceFileExt = UString(u".dps");
        options.SearchPath.Clear();
        options.SearchPath.Add(UString::FromUtf8(dir.path().string()).ToU16String());
    }
    // Compiled code of a unit whose Which answers `which`.
    void WriteCompiled(const std::filesystem::path& path, int which) {
        // A separate scripter produces the code, so the test's scripter holds no unit before
        // RunUser.
        auto other = TdiRarorezo::Create();
        SetSourceText(*other, "function Which; begin result := " + std::to_string(which) + "; end; begin end.");
        other->CurrentScript()->SaveCodeToFile(UString::FromUtf8(path.string()));
    }
    std::string RunUser() {
        SetSourceText(*scripter, "uses FileLib; function Run; begin result := Which; end; begin end.");
        scripter->Compile();
        return VarToStr(scripter->ExecuteSubroutine(UString(u"Run"))).ToUtf8();
    }

    // Members are destroyed in reverse order, so scripter goes before the scratch directory it may
    // have read files from.
    ScratchDir dir;
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
};

// With both FileLib.dcs and FileLib.dps present, the compiled file wins and Which answers 1.
TEST_F(ScriptFileLibraryTest, CompiledFileBeforeSource) {
    scripter->LibOptions().CompiledFileExt = UString(u".dcs");
    WriteCompiled(dir / "FileLib.dcs", 1);
    WriteFile(dir / "FileLib.dps", "function Which; begin result := 2; end; begin end.");
    EXPECT_EQ(RunUser(), "1");
    ASSERT_EQ(scripter->LoadedScripts().size(), 1u);
    // Named again, the unit of that file is the library already registered.
    scripter->Compile();
    EXPECT_EQ(scripter->LoadedScripts().size(), 1u);
}

TEST_F(ScriptFileLibraryTest, WithoutCompiledExtensionAFileWithoutOneIsSource) {
    WriteFile(dir / "FileLib", "function Which; begin result := 3; end; begin end.");
    EXPECT_EQ(RunUser(), "3");
}

// A source file that fails to compile raises an error, and neither Scripts nor LoadedScripts keeps
// a unit from it.
TEST_F(ScriptFileLibraryTest, UnusableFileLeavesNoUnitBehind) {
    WriteFile(dir / "FileLib.dps", "function Which; begin result := ; end.");
    const int units = scripter->Scripts().Count();
    EXPECT_NE(MessageOf([&] { RunUser(); }), "(no exception)");
    EXPECT_EQ(scripter->Scripts().Count(), units);
    EXPECT_TRUE(scripter->LoadedScripts().empty());
}

}  // namespace
}  // namespace dral
