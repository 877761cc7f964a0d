// The compiled-code stream on Pascal units: a saved unit loaded into a fresh unit runs the same
// routines, the header and instruction records sit where the format puts them, classes and
// members that moved in the registry still link by name, and every corrupt stream is refused
// with the loader's error and leaves the unit empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "platform/byte_stream.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/scratch_dir.h"

namespace dral {
namespace {

class TStreamCalc : public rt::Object {
    DRAL_RT_CLASS(TStreamCalc)
};
class TStreamOther : public rt::Object {
    DRAL_RT_CLASS(TStreamOther)
};

void RegisterTypes() {
    static const bool done = [] {
        rt::ClassBuilder<TStreamCalc>("TStreamCalc", "UCodeStreamTest");
        rt::ClassBuilder<TStreamOther>("TStreamOther", "UCodeStreamTest");
        return true;
    }();
    (void)done;
}

std::string Text(const ScriptValue& v) { return VarToStr(v).ToUtf8(); }
UString U(std::string_view text) { return UString::FromUtf8(text); }

constexpr const char* kScript =
    "var Total: Integer;\n"
    "function Square(x: Integer): Integer;\n"
    "begin\n"
    "  Result := x * x;\n"
    "end;\n"
    "procedure AddUp(var acc; n);\n"
    "var i;\n"
    "begin\n"
    "  for i := 1 to n do acc := acc + Square(i);\n"
    "end;\n"
    "function Run;\n"
    "begin\n"
    "  Total := 0;\n"
    "  AddUp(Total, 4);\n"
    "  try\n"
    "    Result := Calc.Twice(Total) div (Total - Total);\n"
    "  except\n"
    "    Result := Calc.Twice(Total);\n"
    "  end;\n"
    "end;\n"
    "begin\n"
    "end.\n";

// A scripter with the host class TStreamCalc (optionally one place later in the registry) and
// the object Calc whose Twice doubles its argument.
struct Host {
    explicit Host(bool shifted = false) {
        RegisterTypes();
        if (shifted) scripter->Classes()->AddClassByRTTI(&rt::classOf<TStreamOther>(), "TStreamOther");
        TdiClass* calcClass = scripter->Classes()->AddClassByRTTI(&rt::classOf<TStreamCalc>(), "TStreamCalc");
        if (shifted) calcClass->DefineMethod("Half", 1, tkInteger, nullptr, twice.Proc());
        calcClass->DefineMethod("Twice", 1, tkInteger, nullptr, twice.Proc());
        scripter->InternalClass()->AddObject("Calc", &calc);
        // The uses-clause name "Classes" resolves to no library object, as a host's handler may.
        scripter->OnLoadLibrary.code = [](void*, TdiCustomScripter&, const UString& name, bool,
                                          TdiRarorezoLibrary*&, bool& handled) { handled = name == U("Classes"); };
    }

    TdiScript& Unit() { return *scripter->CurrentScript(); }
    std::vector<std::uint8_t> Compiled(std::string_view source) {
        SetSourceText(*scripter, source);
        scripter->Compile();
        return Unit().CodeStream().Bytes();
    }
    // Loads `bytes` into a fresh unit, which becomes the current one.
    TdiScript& LoadFresh(const std::vector<std::uint8_t>& bytes) {
        TdiScript* fresh = scripter->Scripts().Add();
        scripter->SetCurrentScript(fresh);
        TMemoryStream stream(bytes);
        fresh->LoadCodeFromStream(stream);
        return *fresh;
    }
    std::string LoadMessage(const std::vector<std::uint8_t>& bytes) {
        return MessageOf([&] { LoadFresh(bytes); });
    }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TStreamCalc calc;
    Callback twice{[](TdiMachineCall& m) { m.ReturnOutputArg(IntToScriptValue(m.GetInputArgAsInteger(0) * 2)); }};
};

std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Offset of the first instruction record of a stream without implicit classes or used units.
std::size_t FirstInstructionAt(const std::vector<std::uint8_t>& bytes) {
    return 92 + static_cast<std::size_t>(Int32At(bytes, 60));
}

TEST(CodeStreamTest, LoadedCodeRunsTheSameRoutinesWithTheSameResults) {
    Host host;
    const std::vector<std::uint8_t> bytes = host.Compiled(kScript);
    const std::string fromSource = Text(host.scripter->ExecuteSubroutine(U("Run")));
    EXPECT_EQ(fromSource, "60");

    TdiScript& loaded = host.LoadFresh(bytes);
    EXPECT_TRUE(loaded.Compiled());
    EXPECT_TRUE(loaded.SilentCompiled());
    EXPECT_TRUE(loaded.ExpandedDebugInfo());
    EXPECT_FALSE(loaded.SolvedAddressing());
    EXPECT_FALSE(loaded.VirtualMachine()->FastSolving());
    EXPECT_TRUE(loaded.SourceCode().Count() == 0);
    TStringList names;
    loaded.ScriptInfo().Routines().GetNames(names);
    TStringList sourceNames;
    host.scripter->Scripts().GetItem(0)->ScriptInfo().Routines().GetNames(sourceNames);
    EXPECT_EQ(names.Text(), sourceNames.Text());
    ASSERT_NE(loaded.ScriptInfo().RoutineByName(U("AddUp")), nullptr);
    EXPECT_TRUE(loaded.ScriptInfo().RoutineByName(U("AddUp"))->IsByRefArg(0));
    EXPECT_NE(loaded.ScriptInfo().RoutineByName(U("AddUp"))->DeclarationInstruction(), nullptr);
    EXPECT_EQ(loaded.ScriptInfo().Globals().Count(), 1);
    EXPECT_EQ(Text(host.scripter->ExecuteSubroutine(U("Run"))), fromSource);
    EXPECT_EQ(Text(host.scripter->ExecuteSubroutine(U("Square"), IntToScriptValue(7))), "49");
    // The load wrote the code again: a second save gives the same bytes.
    EXPECT_EQ(loaded.CodeStream().Bytes(), bytes);
}

TEST(CodeStreamTest, HeaderAndInstructionRecordsSitWhereTheFormatPutsThem) {
    Host host;
    const std::vector<std::uint8_t> bytes = host.Compiled("var g;\nbegin\n  g := 5;\nend.\n");
    const std::u16string signature = u"diVariru Executable File\x1A";
    ASSERT_GE(bytes.size(), 92u);
    for (std::size_t i = 0; i < signature.size(); ++i) {
        EXPECT_EQ(bytes[2 * i] | bytes[2 * i + 1] << 8, signature[i]) << i;
    }
    EXPECT_EQ(bytes[50], 4);
    EXPECT_EQ(Int32At(bytes, 52), 0);
    EXPECT_EQ(Int32At(bytes, 56), 0);
    EXPECT_GT(Int32At(bytes, 60), 0);
    for (std::size_t i = 64; i < 92; ++i) EXPECT_EQ(bytes[i], 0) << i;

    // Instruction records: 40 bytes, then the two strings; every position is a packed line and
    // column although the unit never ran. The store of line 3 sits at column 3.
    std::size_t at = FirstInstructionAt(bytes);
    int count = 0;
    bool foundStore = false;
    while (at + 40 <= bytes.size()) {
        const std::int32_t length = Int32At(bytes, at);
        const std::int32_t length2 = Int32At(bytes, at + 4);
        const std::int32_t debugInfo = Int32At(bytes, at + 12);
        EXPECT_GE(LineNumberFromDebugInfo(debugInfo), 0);
        if (bytes[at + 8] == inStoreVarInteger || bytes[at + 8] == inStoreGlobalVar) {
            foundStore = true;
            EXPECT_EQ(LineNumberFromDebugInfo(debugInfo), 2);
        }
        at += 40 + 2 * static_cast<std::size_t>(length + length2);
        ++count;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_TRUE(foundStore);
    EXPECT_EQ(count, host.Unit().CodeLine() + 1);
}

// The writer gathers fields in a buffer of some kilobytes: a symbol block and a text far larger
// than it still give records where the format puts them, and code that loads and runs alike.
TEST(CodeStreamTest, BlocksAndTextsLargerThanTheWritersBufferKeepTheirPlaces) {
    Host host;
    std::string source = "var g0";
    for (int i = 1; i < 600; ++i) source += ", g" + std::to_string(i);
    const std::string longText(20000, 'x');
    source += ";\nfunction Run;\nbegin\n  g599 := '" + longText + "';\n  Result := g599 + 'y';\nend;\nbegin\nend.\n";
    const std::vector<std::uint8_t> bytes = host.Compiled(source);
    ASSERT_GT(Int32At(bytes, 60), 16 * 1024);
    EXPECT_EQ(Text(host.scripter->ExecuteSubroutine(U("Run"))), longText + "y");

    std::size_t at = FirstInstructionAt(bytes);
    int count = 0;
    bool foundText = false;
    while (at + 40 <= bytes.size()) {
        const std::int32_t length = Int32At(bytes, at);
        if (bytes[at + 8] == inPushString && length == static_cast<std::int32_t>(longText.size())) {
            foundText = true;
            EXPECT_EQ(bytes[at + 40] | bytes[at + 41] << 8, u'x');
            EXPECT_EQ(bytes[at + 40 + 2 * longText.size() - 2], 'x');
        }
        at += 40 + 2 * static_cast<std::size_t>(length + Int32At(bytes, at + 4));
        ++count;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_TRUE(foundText);
    EXPECT_EQ(count, host.Unit().CodeLine() + 1);

    TdiScript& loaded = host.LoadFresh(bytes);
    EXPECT_EQ(loaded.ScriptInfo().Globals().Count(), 600);
    EXPECT_EQ(Text(host.scripter->ExecuteSubroutine(U("Run"))), longText + "y");
    EXPECT_EQ(loaded.CodeStream().Bytes(), bytes);
}

// A unit compiled again writes into the stream memory it kept. Code that outgrows it part way
// (a longer text, more routines) or shrinks gives the bytes a fresh unit gives.
TEST(CodeStreamTest, ACompileAgainGivesTheBytesOfAFreshUnit) {
    const auto source = [](int routines, std::size_t textLength) {
        std::string text = "var g;\n";
        for (int i = 0; i < routines; ++i) {
            text += "function R" + std::to_string(i) + "(a);\nbegin\n  if a > 1 then Result := '" +
                    std::string(textLength, 'x') + "' else Result := a;\nend;\n";
        }
        return text + "begin\n  g := R0(2);\nend.\n";
    };
    const std::vector<std::pair<int, std::size_t>> steps = {
        {20, 10}, {20, 10}, {20, 3000}, {400, 10}, {400, 9000}, {3, 5}, {400, 9000}};
    Host host;
    for (const auto& [routines, textLength] : steps) {
        const std::string text = source(routines, textLength);
        const std::vector<std::uint8_t> again = host.Compiled(text);
        EXPECT_TRUE(host.Unit().ExpandedDebugInfo());
        Host fresh;
        EXPECT_EQ(again, fresh.Compiled(text)) << routines << " routines, texts of " << textLength;
    }
}

// Instruction texts are one string per text, kept for the next compile: compiling the same
// source again gives the instructions the very strings of the code before, and the texts no code
// holds any more leave the table once that code has made room for the next.
TEST(CodeStreamTest, InstructionTextsAreSharedAndOutliveACompile) {
    const std::string first = "var g;\nfunction F(a);\nbegin\n  Result := a + 'one' + 'one';\nend;\nbegin\n  g := F(1);\nend.\n";
    const std::string second = "var h;\nfunction G(b);\nbegin\n  Result := b + 'two' + 'two';\nend;\nbegin\n  h := G(2) + G(3);\nend.\n";
    const auto textsOf = [](TdiScript& unit) {
        std::map<std::u16string, std::set<const UStringRep*>> texts;
        for (TSimplifiedCode* code = unit.FirstInstruction(); code; code = code->Next) {
            if (!code->vString.IsEmpty()) texts[code->vString.ToU16String()].insert(code->vString.Rep());
            if (code == unit.LastInstruction()) break;
        }
        return texts;
    };
    Host host;
    host.Compiled(first);
    host.Compiled(second);
    const auto before = textsOf(host.Unit());
    EXPECT_EQ(before.at(u"two").size(), 1u);
    host.Compiled(second);
    EXPECT_EQ(textsOf(host.Unit()), before);

    Host fresh;
    fresh.Compiled(second);
    EXPECT_EQ(host.Unit().SharedTextCount(), fresh.Unit().SharedTextCount());
}

TEST(CodeStreamTest, ClassesAndMembersThatMovedStillLinkByName) {
    Host writer;
    const std::vector<std::uint8_t> bytes = writer.Compiled(kScript);
    Host reader(/*shifted=*/true);
    ASSERT_NE(reader.scripter->Classes()->IndexOf("TStreamCalc"), writer.scripter->Classes()->IndexOf("TStreamCalc"));
    reader.LoadFresh(bytes);
    EXPECT_EQ(Text(reader.scripter->ExecuteSubroutine(U("Run"))), "60");
}

TEST(CodeStreamTest, FilesCarryTheSameCode) {
    Host host;
    const std::vector<std::uint8_t> bytes = host.Compiled(kScript);
    ScratchDir dir;
    const UString path = UString::FromUtf8((dir.path() / "unit.dxe").string());
    host.Unit().SaveCodeToFile(path);
    TdiScript* fresh = host.scripter->Scripts().Add();
    host.scripter->SetCurrentScript(fresh);
    fresh->LoadCodeFromFile(path);
    EXPECT_EQ(fresh->CodeStream().Bytes(), bytes);
    EXPECT_EQ(Text(host.scripter->ExecuteSubroutine(U("Run"))), "60");

    const UString missing = UString::FromUtf8((dir.path() / "none" / "unit.dxe").string());
    EXPECT_EQ(MessageOf([&] { host.Unit().SaveCodeToFile(missing); }),
              "INTERNAL ERROR\r\nUnable to save file " + missing.ToUtf8());
    EXPECT_NE(MessageOf([&] { fresh->LoadCodeFromFile(missing); }).find("Cannot open file"), std::string::npos);
}

// A change to the bytes of a valid stream and the error it must give.
struct CorruptionRow {
    const char* name;
    void (*change)(std::vector<std::uint8_t>& bytes);
    const char* message;  // exact, or the start when it ends with "("
};
void PrintTo(const CorruptionRow& row, std::ostream* os) { *os << row.name; }

const CorruptionRow kCorruptions[] = {
    {"version3", [](auto& b) { b[50] = 3; }, "INTERNAL ERROR\r\n3 not is a valid executable file version, expected 4"},
    {"signature", [](auto& b) { b[0] = 'X'; }, "INTERNAL ERROR\r\nInvalid executable file signature"},
    {"signatureEnd", [](auto& b) { b[48] = 0; }, "INTERNAL ERROR\r\nInvalid executable file signature"},
    {"shortHeader", [](auto& b) { b.erase(b.begin() + 60, b.end()); }, "INTERNAL ERROR\r\nUnable to read stream (Stream read error)"},
    {"truncatedInstruction", [](auto& b) { b.erase(b.end() - 20, b.end()); },
     "INTERNAL ERROR\r\nUnable to read stream (Stream read error)"},
    {"twoStrayBytes", [](auto& b) { b.push_back(0); b.push_back(0); },
     "INTERNAL ERROR\r\nUnable to read stream (Stream read error)"},
    {"hugeUsedUnitCount", [](auto& b) { b[59] = 0x7F; }, "INTERNAL ERROR\r\nUnable to read stream (Stream read error)"},
    {"negativeClassCount", [](auto& b) { b[55] = 0xFF; }, "INTERNAL ERROR\r\nUnable to read stream (Stream read error)"},
    {"symbolBlockPastEnd", [](auto& b) { b[63] = 0x7F; }, "INTERNAL ERROR\r\nUnable to read stream (Stream read error)"},
    {"hugeRoutineCount", [](auto& b) { b[92 + 3] = 0x7F; }, "INTERNAL ERROR\r\nUnable to read stream (Invalid property value)"},
    {"stringPastEnd", [](auto& b) { b[FirstInstructionAt(b) + 3] = 0x7F; },
     "INTERNAL ERROR\r\nUnable to read stream (Stream read error)"},
    {"opcode", [](auto& b) { b[FirstInstructionAt(b) + 8] = 200; }, "INTERNAL ERROR\r\nInvalid instruction code 200"},
    {"breakpointOpcode", [](auto& b) { b[FirstInstructionAt(b) + 8] = inBreakPoint; },
     "INTERNAL ERROR\r\nInvalid instruction code 71"},
};

class CodeStreamCorruptionTest : public ::testing::TestWithParam<CorruptionRow> {};

TEST_P(CodeStreamCorruptionTest, IsRefusedAndLeavesTheUnitEmpty) {
    Host host;
    std::vector<std::uint8_t> bytes = host.Compiled(kScript);
    GetParam().change(bytes);
    TdiScript* fresh = host.scripter->Scripts().Add();
    TMemoryStream stream(bytes);
    EXPECT_EQ(MessageOf([&] { fresh->LoadCodeFromStream(stream); }), GetParam().message);
    EXPECT_FALSE(fresh->Compiled());
    EXPECT_EQ(fresh->FirstInstruction(), nullptr);
    EXPECT_EQ(fresh->ScriptInfo().Routines().Count(), 0);
    EXPECT_EQ(fresh->UsedUnits().Count(), 0);
    EXPECT_EQ(fresh->CodeStream().Size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, CodeStreamCorruptionTest, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream whose only instruction is `op` with operand `target`.
std::vector<std::uint8_t> OneInstructionStream(const std::vector<std::uint8_t>& valid, TInstruction op,
                                               std::int32_t target) {
    std::vector<std::uint8_t> bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(FirstInstructionAt(valid)));
    TMemoryStream stream(bytes);
    stream.SetPosition(stream.Size());
    stream.WriteInt32(0);
    stream.WriteInt32(0);
    stream.WriteUInt8(op);
    stream.WriteZeros(7);
    stream.WriteInt32(target);
    stream.WriteZeros(20);
    return stream.Bytes();
}

TEST(CodeStreamTest, JumpCallAndTryTargetsMustNameInstructionsOfTheCode) {
    Host host;
    const std::vector<std::uint8_t> valid = host.Compiled("begin end.");
    EXPECT_EQ(host.LoadMessage(OneInstructionStream(valid, inJump, 1)),
              "INTERNAL ERROR\r\nInvalid target 1 of instruction 0");
    EXPECT_EQ(host.LoadMessage(OneInstructionStream(valid, inTryExcept, -1)),
              "INTERNAL ERROR\r\nInvalid target -1 of instruction 0");
    // A call must reach a routine's entry.
    EXPECT_EQ(host.LoadMessage(OneInstructionStream(valid, inCall, 0)),
              "INTERNAL ERROR\r\nInvalid target 0 of instruction 0");
    EXPECT_EQ(host.LoadMessage(OneInstructionStream(valid, inJump, 0)), "(no exception)");
}

TEST(CodeStreamTest, OneStrayByteStillLoads) {
    Host host;
    std::vector<std::uint8_t> bytes = host.Compiled(kScript);
    bytes.push_back(0x55);
    host.LoadFresh(bytes);
    EXPECT_EQ(Text(host.scripter->ExecuteSubroutine(U("Run"))), "60");
}

TEST(CodeStreamTest, LoadingWhileTheUnitRunsIsRefused) {
    Host host;
    std::vector<std::uint8_t> bytes;
    std::string message;
    Callback probe{[&](TdiMachineCall&) {
        TMemoryStream stream(bytes);
        message = MessageOf([&] { host.Unit().LoadCodeFromStream(stream); });
    }};
    host.scripter->DefineMethod("Probe", 0, tkNone, nullptr, probe.Proc());
    bytes = host.Compiled("begin\n  Probe;\nend.\n");
    host.scripter->Execute();
    EXPECT_EQ(message, "Cannot load code from stream while script is running.");
}

TEST(CodeStreamTest, ALibraryTheReaderLacksIsTheLoadsError) {
    Host writer;
    const std::vector<std::uint8_t> bytes = writer.Compiled("uses Classes;\nbegin end.");
    ASSERT_EQ(writer.Unit().UsedUnits().Count(), 1);
    EXPECT_EQ(Int32At(bytes, 56), 1);
    Host reader;
    EXPECT_EQ(reader.LoadMessage(bytes), "(no exception)");
    EXPECT_EQ(reader.Unit().UsedUnits().Count(), 1);
    std::vector<std::uint8_t> renamed = bytes;
    // The unit name's first code unit (after the header and the 12-byte record).
    renamed[92 + 12] = 'X';
    EXPECT_EQ(reader.LoadMessage(renamed), "INTERNAL ERROR\r\nLibrary 'Xlasses' not found");
}

TEST(CodeStreamTest, AMemberGoneFromTheRegistryIsALinkErrorAfterAFailedRun) {
    Host writer;
    const std::vector<std::uint8_t> bytes = writer.Compiled(kScript);
    // A scripter without the object Calc, whose unit stopped at a runtime error before the load:
    // the link error must not report the instruction of the code the load freed.
    auto reader = TdiRarorezo::Create();
    SetSourceText(*reader, "var x;\nbegin\n  x := 1 div 0;\nend.\n");
    reader->Compile();
    EXPECT_NE(MessageOf([&] { reader->Execute(); }), "(no exception)");
    TMemoryStream stream(bytes);
    reader->CurrentScript()->LoadCodeFromStream(stream);
    EXPECT_EQ(ErrorOf([&] { reader->ExecuteSubroutine(U("Run")); }),
              "Error in loaded compiled code: Property \"TdiInternalObject.Calc\" not registered");
}

}  // namespace
}  // namespace dral
