// The system library as Pascal scripts see it: routines called by their bare names with
// arguments by value and by reference, errors that reach the scripter, and text files whose
// objects the unit owns.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/error_texts.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/system_library_routines.h"
#include "platform/format_settings.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/scratch_dir.h"

namespace dral {
namespace {

// Stands in for the library object the scripter registers as a default instance.
class TLibraryObject : public rt::Object {};

class SystemLibraryScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripter = TdiRarorezo::Create();
        if (!scripter->Classes()->ClassByName("TdiSystemLibrary")) {
            TdiClass* library = scripter->Classes()->Add();
            library->SetName("TdiSystemLibrary");
            DefineSystemRoutines(*library);
            scripter->DefaultInstances().Add(&libraryObject, "General", "TdiSystemLibrary");
        }
        scripter->DefineMethod("Print", 1, tkNone, nullptr, MakeMachineProc<&SystemLibraryScriptTest::Print>(this),
                               false, 0, "Value");
    }

    void Print(TdiMachineCall& machine) { printed.push_back(VarToStr(machine.GetInputArg(0)).ToUtf8()); }

    // Runs the main block of `source`; the printed lines, or "error: " and the runtime error's
    // own message.
    std::string Run(const std::string& source) {
        printed.clear();
        SetSourceText(*scripter, source);
        try {
            scripter->Compile();
            scripter->ExecuteSubroutine(UString());
        } catch (const EdiRarorezoRuntime& e) {
            return "error: " + e.OriginalMessage().ToUtf8();
        } catch (const Exception& e) {
            return "error: " + e.Message().ToUtf8();
        }
        std::string out;
        for (const std::string& line : printed) out += (out.empty() ? "" : "|") + line;
        return out;
    }

    std::unique_ptr<TdiRarorezo> scripter;
    TLibraryObject libraryObject;
    std::vector<std::string> printed;
    ScopedFormatSettings settings{FormatSettings{}};
};

struct ScriptRow {
    const char* label;
    std::string body;  // statements of the main block; "var a, b, c;" is declared
    std::string expected;
};

TEST_F(SystemLibraryScriptTest, RoutinesByBareName) {
    const std::vector<ScriptRow> rows = {
        {"CopyWithoutCount", "Print(Copy('abcdef', 3));", "cdef"},
        {"CopyPastTheEnd", "Print('[' + Copy('abc', 5, 2) + ']');", "[]"},
        {"RoundTiesToEven", "Print(Round(2.5)); Print(Round(3.5)); Print(Trunc(-2.7));", "2|4|-2"},
        {"ChrAbove255", "Print(Ord(Chr(256)));", "256"},
        {"FormatOverAnArray", "Print(Format('%d-%s', [5, 'x']));", "5-x"},
        {"FormatWithoutAnArray", "Print(Format('%d', 5));",
         std::string("error: ") + error_text::FormatExpectsVector + " when evaluating instruction"},
        {"ArrayOfThreeElements", "a := VarArrayCreate([0, 2], 12); Print(Length(a)); Print(High(a));", "3|2"},
        // The high bound of an element at the top of the 32-bit range is that element's index
        // (its computation must not pass through a value beyond the range).
        {"ArrayAtTheTopOfTheIndexRange",
         "a := VarArrayCreate([2147483646, 2147483647], 12); Print(High(a)); Print(VarArrayHighBound(a, 1));",
         "2147483647|2147483647"},
        {"IncAtTheLimit", "a := 2147483647; Inc(a);", "error: Integer overflow when evaluating instruction"},
        {"DecodeDateWritesBack", "DecodeDate(EncodeDate(2024, 2, 29), a, b, c); Print(a); Print(b); Print(c);",
         "2024|2|29"},
        {"DeleteAndInsert", "a := 'abcdef'; Delete(a, 2, 2); Insert('xy', a, 1); Print(a);", "xyadef"},
        {"AbsAndIntAreFloats", "Print(Abs(-3) / 2); Print(Int(2.7));", "1.5|2"},
    };
    for (const ScriptRow& row : rows) {
        const std::string got = Run("var a, b, c;\nbegin\n" + row.body + "\nend.\n");
        if (row.expected.starts_with("error: "))
            EXPECT_EQ(got.substr(0, row.expected.size()), row.expected) << row.label;
        else
            EXPECT_EQ(got, row.expected) << row.label;
    }
}

TEST_F(SystemLibraryScriptTest, InterpretRunsTextInTheCallingRoutinesFrame) {
    EXPECT_EQ(Run("var g;\n"
                  "procedure P;\nvar x;\nbegin\n"
                  "  x := 1; Interpret('x := 5'); Print(x);\n"
                  "  Interpret('begin x := x + 1; g := 10; end'); Print(x);\n"
                  "end;\n"
                  "begin\nP; Print(g); Interpret('Interpret(''g := g * 2'')'); Print(g);\nend.\n"),
              "5|6|10|20");
    // Errors of the text, at compile time or at run time, reach the script's own handler.
    EXPECT_EQ(Run("var x;\nbegin\n"
                  "try Interpret('x := '); except Print(LastExceptionMessage); end;\n"
                  "try Interpret('x := 1 div 0'); except Print(LastExceptionMessage); end;\n"
                  "end.\n"),
              "Syntax error.\r\nSource position: 2,1|Division by zero");
}

TEST_F(SystemLibraryScriptTest, TextFilesRoundTripAndTheUnitFreesItsFileObjects) {
    const ScratchDir dir("dral_script_files");
    const std::string name = (dir / "lines.txt").string();
    EXPECT_EQ(Run("var f;\nbegin\nAssignFile(f, '" + name + "');\nReadLn(f);\nend.\n").substr(0, 20),
              "error: File not open");
    EXPECT_EQ(Run("var f, g;\nbegin\n"
                  "AssignFile(f, '" + name + "'); Rewrite(f); WriteLn(f, 'one'); Write(f, 2); CloseFile(f);\n"
                  "AssignFile(g, '" + name + "'); Reset(g); Print(ReadLn(g)); Print(ReadLn(g)); Print(EOF(g));\n"
                  "CloseFile(g);\n"
                  "end.\n"),
              "one|2|True");
    EXPECT_EQ(scripter->CurrentScript()->OwnedObjectCount(), 2u) << "compiling again cleared the earlier run's file";
    scripter->Clear();
    EXPECT_EQ(scripter->CurrentScript()->OwnedObjectCount(), 0u);
}

}  // namespace
}  // namespace dral
