// The scripter over units of a small line dialect: construction, forwarding to the current unit
// and machine, compile and runtime errors through the error events, routines by name with and
// without a unit handle, the run state and the compiled code kept for form data.
//
// Line dialect: "routine NAME" opens a routine, "push N" pushes an integer, "call" runs the
// unit's host callback, "ret" returns, "bad" is a syntax error at its first character.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/error_texts.h"
#include "engine/core/scripter.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Converts UTF-8 text to the engine's string type; every name and expected message in these tests
// goes through it.
UString U(std::string_view text) { return UString::FromUtf8(text); }

// Declared ahead because the parser keeps a pointer back to its unit while the unit constructs the
// parser.
class LineScript;

// Parser of the line dialect: the unit fills lines_ as its source text, CheckLanguage rejects any
// line containing "bad", and ScanSyntaxTree appends instructions straight into the unit.
class LineParser : public TdiScriptParser {
public:
    // Set by LineScript's constructor; ScanSyntaxTree dereferences it, so this parser only works
    // when owned by a LineScript.
    LineScript* unit = nullptr;
    TStringList& Strings() override { return lines_; }
    bool CheckLanguage(std::int32_t& maxInputPos) override;
    void ScanSyntaxTree() override;
    // Returns 0 at all times; error positions come from CheckLanguage and instruction positions
    // from vDebugInfo.
    std::int32_t ScanningInputPos() const override { return 0; }

private:
    TStringList lines_;
};

class LineScript : public TdiScript {
public:
    explicit LineScript(TdiScripts& collection) : TdiScript(collection, std::make_unique<LineParser>()) {
        // The base constructor receives the parser as a unique_ptr, so the back pointer can only
        // be set afterwards, through Parser().
        static_cast<LineParser&>(Parser()).unit = this;
    }
    // Factory in the form the scripter's script class hook takes, so the scripter can make
    // LineScripts for new units.
    static std::unique_ptr<TdiScript> Create(TdiScripts& collection) {
        return std::make_unique<LineScript>(collection);
    }

    // Decides per test what a "call" instruction does at run time, such as raising a runtime error
    // or running a routine of another unit.
    std::function<void(TdiMachineCall&)> onCall;

    // Wraps RunCall as the machine procedure that every "call" instruction of this unit carries.
    TMachineProc CallProc() { return MakeMachineProc<&LineScript::RunCall>(this); }

private:
    // With no onCall set, a "call" instruction does nothing.
    void RunCall(TdiMachineCall& machine) {
        if (onCall) onCall(machine);
    }
};

// 1-based text position of column `col` (1-based) of line `line` (0-based).
std::int32_t PositionOf(TStringList& lines, int line, int col) { return lines.LineStarts()[line] + col; }

// Stops at the first line containing "bad" and reports the 1-based column of that text through
// maxInputPos; for "  bad" as the second line the column is 3, which the compile error shows as
// "Source position: 2,3".
bool LineParser::CheckLanguage(std::int32_t& maxInputPos) {
    for (int i = 0; i < lines_.Count(); ++i) {
        std::size_t bad = lines_[i].find(u"bad");
        if (bad != std::u16string::npos) {
            maxInputPos = PositionOf(lines_, i, static_cast<int>(bad) + 1);
            return false;
        }
    }
    return true;
}

// Appends instructions line by line, skipping blank lines and leading spaces; lines of no known
// form append nothing, and each known line records where its first non-space character stands.
void LineParser::ScanSyntaxTree() {
    for (int i = 0; i < lines_.Count(); ++i) {
        std::u16string_view line = lines_[i];
        const std::size_t first = line.find_first_not_of(u' ');
        if (first == std::u16string_view::npos) continue;
        line.remove_prefix(first);
        // For "    call" on the fourth line, first is 4 and the column 5, which is the "Position:
        // 4, 5" the runtime error test expects.
        const std::int32_t pos = PositionOf(lines_, i, static_cast<int>(first) + 1);
        TSimplifiedCode* code = nullptr;
        if (line.starts_with(u"routine ")) {
            // Everything after "routine " is taken as the name, trailing spaces included.
            UString name(line.substr(8));
            unit->DefineReferenceAddress(name);
            code = unit->AppendInstruction(inPrepare);
            code->vString = name;
            // Registers the routine name with the unit's script info against its prepare
            // instruction; the tests run routines by these names.
            unit->ScriptInfo().DeclareRoutine(name, code, false);
        } else if (line.starts_with(u"push ")) {
            code = unit->AppendInstruction(inPushInteger);
            // std::stoll throws on text that is no number; the sources here only push integer
            // literals.
            code->SetInt64(std::stoll(UString(line.substr(5)).ToUtf8()));
        } else if (line == u"call") {
            // No object: nil goes where a member call's object would be.
            unit->AppendInstruction(inPushConst)->vByte = kConstNull;
            code = unit->AppendInstruction(inCallProc);
            code->vInteger = -1;
            code->vSmallInt = 1;
            // The instruction carries this unit's own CallProc, so a call reaches the onCall of
            // the unit it was compiled in even when another unit is current.
            code->SetProc(unit->CallProc());
            code->vString = U("Call");
        } else if (line == u"ret") {
            code = unit->AppendInstruction(inRet);
        }
        // Only the instruction that was kept in code gets the position; for a "call" line that is
        // the call, not the pushed nil before it.
        if (code) code->vDebugInfo = pos;
    }
}

// Replaces the unit's whole source with the given lines, one entry per line.
void SetSource(TdiScript& unit, std::initializer_list<const char16_t*> lines) {
    TStringList text;
    for (const char16_t* line : lines) text.Add(line);
    unit.SetSourceCode(text);
}

// A scripter whose units are line scripts.
class LineScripter : public TdiCustomScripter {
public:
    static std::unique_ptr<LineScripter> Make() {
        auto scripter = std::make_unique<LineScripter>();
        // Init is called after the object is complete, so the override of DefaultScriptClass is in
        // effect when the first unit is made; the fixture relies on that unit being a LineScript.
        scripter->Init();
        return scripter;
    }
    // Every unit this scripter creates, including those from Scripts().Add(), is a LineScript.
    TScriptClass DefaultScriptClass() const override { return &LineScript::Create; }
};

class ScripterTest : public ::testing::Test {
protected:
    std::unique_ptr<LineScripter> scripter = LineScripter::Make();
    // Declared after scripter because members initialize in declaration order, and unit is read
    // from the scripter's current script.
    LineScript& unit = static_cast<LineScript&>(*scripter->CurrentScript());
};

TEST_F(ScripterTest, FreshScripterHasOneCurrentUnitAndTheConstantsTrueAndFalse) {
    auto plain = TdiCustomScripter::Create();
    EXPECT_EQ(plain->Scripts().Count(), 1);
    EXPECT_EQ(plain->CurrentScript(), plain->Scripts().GetItem(0));
    EXPECT_EQ(plain->ProductVersion(), U("7.28"));
    EXPECT_FALSE(plain->OptionExplicit());
    EXPECT_FALSE(plain->ShortBooleanEval());
    EXPECT_FALSE(plain->SaveCompiledCode());
    EXPECT_FALSE(plain->Running());
    ASSERT_EQ(plain->LibOptions().SearchPath.Count(), 2);
    EXPECT_EQ(plain->LibOptions().SearchPath[0], u"$(CURDIR)");
    EXPECT_EQ(plain->LibOptions().SearchPath[1], u"$(APPDIR)");

    TdiClass* internal = plain->InternalClass();
    ASSERT_NE(internal, nullptr);
    EXPECT_TRUE(internal->IsInternalObject());
    // Constant names are found regardless of case: "true", "FALSE", "True" and "False" all
    // resolve.
    ASSERT_NE(internal->PropertyByName("true"), nullptr);
    ASSERT_NE(internal->PropertyByName("FALSE"), nullptr);
    EXPECT_TRUE(ScriptValueAsBool(internal->PropertyByName("True")->Value()));
    EXPECT_FALSE(ScriptValueAsBool(internal->PropertyByName("False")->Value()));
    EXPECT_TRUE(plain->HasDefaultInstanceOfClass(*internal));
    // The first unit's machine runs for this scripter.
    ASSERT_NE(plain->CurrentScript()->VirtualMachine(), nullptr);
    // The first unit's machine reports this scripter as its host.
    EXPECT_EQ(plain->CurrentScript()->VirtualMachine()->Host(), plain.get());
}

TEST_F(ScripterTest, CompileErrorsNameTheUnitAndEndWithTheSourcePosition) {
    SetSource(unit, {u"routine Main", u"  bad", u"ret"});
    // Row 2 is the 1-based line of "  bad" and column 3 the position of its "b"; without a unit
    // name the message has no unit prefix.
    EXPECT_EQ(MessageOf([&] { scripter->Compile(); }), "Syntax error.\r\nSource position: 2,3");
    unit.SetUnitName(U("U"));
    try {
        scripter->Compile();
        ADD_FAILURE() << "no exception";
    } catch (const EdiCompileError& e) {
        EXPECT_EQ(e.Message().ToUtf8(), "Unit U: Syntax error.\r\nSource position: 2,3");
    }
}

// The handler gets the message with the unit prefix and without the final period, plus row and
// column apart; whatever text it leaves is thrown with the period and position added again, and
// clearing showException turns the error into EAbort.
TEST_F(ScripterTest, CompileErrorHandlerMayRewriteTheMessageOrCancelQuietly) {
    SetSource(unit, {u"routine Main", u"  bad"});
    unit.SetUnitName(U("U"));
    struct Seen {
        std::string msg;
        std::int32_t row = 0, col = 0;
        bool show = true;
        void Handle(TdiCustomScripter&, UString& msg_, std::int32_t row_, std::int32_t col_, bool& showException) {
            msg = msg_.ToUtf8();
            row = row_;
            col = col_;
            msg_ = U("Rewritten");
            showException = show;
        }
    } seen;
    scripter->OnCompileError = MakeCallback<&Seen::Handle>(&seen);
    EXPECT_EQ(MessageOf([&] { scripter->Compile(); }), "Rewritten.\r\nSource position: 2,3");
    EXPECT_EQ(seen.msg, "Unit U: Syntax error");
    EXPECT_EQ(seen.row, 2);
    EXPECT_EQ(seen.col, 3);

    seen.show = false;
    // The EdiCompileError catch comes first, so the test fails if the aborting exception is also a
    // compile error.
    EXPECT_THROW(scripter->Compile(), EAbort);
    try {
        scripter->Compile();
    } catch (const EdiCompileError&) {
        ADD_FAILURE() << "a cancelled error must not reach the host as a compile error";
    } catch (const EAbort&) {
    }

    // A debug unit never reaches the handler, so it cannot cancel the error.
    unit.SetIsDebugScript(true);
    // Emptied so that any call of the handler by the debug unit would show up.
    seen.msg.clear();
    EXPECT_THROW(scripter->Compile(), EdiCompileError);
    EXPECT_TRUE(seen.msg.empty());
}

TEST_F(ScripterTest, RuntimeErrorsNameTheLibraryAndThePosition) {
    SetSource(unit, {u"routine Main", u"ret", u"routine Fail", u"    call", u"ret"});
    unit.onCall = [](TdiMachineCall& machine) { machine.RuntimeError(U("Boom")); };
    unit.SetUnitName(U("U"));
    try {
        scripter->ExecuteSubroutine(U("Fail"));
        ADD_FAILURE() << "no exception";
    } catch (const EdiRarorezoRuntime& e) {
        // The message has three lines: the header, the original message with the library prefix,
        // and the position taken from the call instruction's recorded row and column.
        EXPECT_EQ(e.Message().ToUtf8(), "RUNTIME ERROR\r\nFile library U: Boom\r\nPosition: 4, 5");
        EXPECT_EQ(e.OriginalMessage().ToUtf8(), "File library U: Boom");
        EXPECT_EQ(e.Script(), &unit);
        EXPECT_EQ(e.Row(), 4);
        EXPECT_EQ(e.Col(), 5);
    }

    // This handler cancels every runtime error; the run then ends with EAbort, the handler is
    // called once, and the scripter no longer reports running.
    struct Cancel {
        int calls = 0;
        void Handle(TdiCustomScripter&, UString&, std::int32_t, std::int32_t, bool& showException) {
            ++calls;
            showException = false;
        }
    } cancel;
    scripter->OnRuntimeError = MakeCallback<&Cancel::Handle>(&cancel);
    EXPECT_THROW(scripter->ExecuteSubroutine(U("Fail")), EAbort);
    EXPECT_EQ(cancel.calls, 1);
    EXPECT_FALSE(scripter->Running());

    unit.SetIsDebugScript(true);
    EXPECT_THROW(scripter->ExecuteSubroutine(U("Fail")), EdiRarorezoRuntime);
    // A debug unit bypasses the handler, so the count stays at 1 and the runtime error reaches the
    // caller.
    EXPECT_EQ(cancel.calls, 1);
}

// Unit A's routine calls into unit B through its handle: the scripter is running throughout,
// the running unit is current while it runs, and the host hears one start and one stop.
TEST_F(ScripterTest, RunningChangesOnceForNestedRunsOfSeveralUnits) {
    auto& other = static_cast<LineScript&>(*scripter->Scripts().Add());
    SetSource(unit, {u"routine Main", u"ret", u"routine Outer", u"call", u"ret"});
    SetSource(other, {u"routine Main", u"ret", u"routine Inner", u"push 7", u"call", u"ret"});
    std::vector<bool> runningSeen;
    std::vector<TdiScript*> currentSeen;
    ScriptValue inner;
    unit.onCall = [&](TdiMachineCall&) {
        currentSeen.push_back(scripter->CurrentScript());
        // The name with a handle addresses Inner in the other unit; Inner pushes 7 before its own
        // call, so 7 is what returns here.
        inner = scripter->ExecuteSubroutine(TdiCustomScripter::RoutineNameWithHandle(other, U("Inner")));
        // Changing the compiled state is refused while any run is active, here from inside a
        // nested call.
        EXPECT_EQ(MessageOf([&] { scripter->SetCompiled(false); }),
                  "Cannot change compiled property while script is running.");
    };
    other.onCall = [&](TdiMachineCall&) {
        currentSeen.push_back(scripter->CurrentScript());
        runningSeen.push_back(scripter->Running());
    };
    struct Counter {
        std::vector<TdiVirtualMachine*> senders;
        TdiCustomScripter* scripter = nullptr;
        std::vector<bool> states;
        void Handle(TdiVirtualMachine& sender) {
            senders.push_back(&sender);
            // Records which machine reported the change and whether the scripter says it is
            // running at that moment.
            states.push_back(scripter->Running());
        }
    } counter;
    counter.scripter = scripter.get();
    scripter->OnRunningChanged = MakeCallback<&Counter::Handle>(&counter);

    scripter->ExecuteSubroutine(U("Outer"));
    EXPECT_EQ(VarToInteger(inner), 7);
    EXPECT_EQ(currentSeen, (std::vector<TdiScript*>{&unit, &other}));
    EXPECT_EQ(runningSeen, std::vector<bool>{true});
    ASSERT_EQ(counter.senders.size(), 2u);
    // Only the outer run reports, true on start and false on stop; the nested run in the other
    // unit adds no events.
    EXPECT_EQ(counter.states, (std::vector<bool>{true, false}));
    EXPECT_EQ(counter.senders[0], unit.VirtualMachine());
    EXPECT_EQ(counter.senders[1], unit.VirtualMachine());
    // Once the nested run ends, the unit that started the run is current again.
    EXPECT_EQ(scripter->CurrentScript(), &unit);
    EXPECT_FALSE(scripter->Running());
}

TEST_F(ScripterTest, BeforeExecuteHearsEveryRoutineRunWithItsName) {
    SetSource(unit, {u"routine Main", u"ret", u"routine Two", u"push 2", u"ret"});
    struct Labels {
        std::vector<std::string> seen;
        void Handle(TdiVirtualMachine&, const UString& label) { seen.push_back(label.ToUtf8()); }
    } labels;
    scripter->OnBeforeExecute = MakeCallback<&Labels::Handle>(&labels);
    EXPECT_EQ(VarToInteger(scripter->ExecuteSubroutine(U("Two"))), 2);
    scripter->Execute();
    // A routine run reports its name, while Execute reports an empty label.
    EXPECT_EQ(labels.seen, (std::vector<std::string>{"Two", ""}));
}

TEST_F(ScripterTest, RoutineNamesWithAUnitHandle) {
    SetSource(unit, {u"routine Main", u"ret", u"routine Seven", u"push 7", u"ret"});
    EXPECT_EQ(VarToInteger(scripter->ExecuteSubroutine(TdiCustomScripter::RoutineNameWithHandle(unit, U("Seven")))), 7);

    struct Row {
        const char* label;
        bool unassigned;
    };
    // Handle 0 and a handle that belongs to no unit both leave the result unassigned instead of
    // raising.
    const Row rows[] = {
        {"[0]Seven", true},
        // Handles of no unit of this scripter (a made-up number, another live object) run nothing.
        {"[4294967296123]Seven", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_TRUE(scripter->ExecuteSubroutine(U(row.label)).IsEmpty());
    }
    TdiInternalObject stranger;
    // The handle of a live object that is no unit also runs nothing.
    EXPECT_TRUE(scripter->ExecuteSubroutine(U("[" + std::to_string(stranger.handle()) + "]Seven")).IsEmpty());

    // A malformed handle prefix raises EConvertError: letters between the brackets, a missing
    // closing bracket, or nothing between them.
    for (const char* bad : {"[abc]Seven", "[Seven", "[]Seven"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(scripter->ExecuteSubroutine(U(bad)), EConvertError);
    }
    UString name = U("[0]Calc");
    TdiVirtualMachine* machine = unit.VirtualMachine();
    // Strips the bracketed handle from the name and replaces the given machine with the one the
    // handle resolves to; handle 0 resolves to none, so the machine becomes null.
    scripter->GetInfoFromRoutineName(name, machine);
    EXPECT_EQ(name, U("Calc"));
    EXPECT_EQ(machine, nullptr);
}

TEST_F(ScripterTest, WithoutACurrentUnitOperationsRaiseExceptCompileAndEventHandlers) {
    scripter->SetCurrentScript(nullptr);
    const std::string expected = "INTERNAL ERROR\r\nDefault script is not available";
    const std::vector<std::pair<const char*, std::function<void()>>> rows = {
        {"Compiled", [&] { (void)scripter->Compiled(); }},
        {"SetCompiled", [&] { scripter->SetCompiled(true); }},
        {"SourceCode", [&] { (void)scripter->SourceCode(); }},
        {"ScriptInfo", [&] { (void)scripter->ScriptInfo(); }},
        {"FirstInstruction", [&] { (void)scripter->FirstInstruction(); }},
        {"Execute", [&] { scripter->Execute(); }},
        {"ExecuteSubroutine", [&] { scripter->ExecuteSubroutine(U("Main")); }},
        {"InputArgCount", [&] { (void)scripter->InputArgCount(); }},
        {"Halt", [&] { scripter->Halt(); }},
        {"Paused", [&] { (void)scripter->Paused(); }},
    };
    for (const auto& [name, action] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MessageOf(action), expected);
    }
    // Compile, SilentCompile and DeclareEventHandler do not raise without a current unit; the last
    // returns 0.
    scripter->Compile();
    scripter->SilentCompile();
    EXPECT_EQ(scripter->DeclareEventHandler(U("Button1Click")), 0);
    // A handle still reaches its unit.
    SetSource(unit, {u"routine Main", u"ret", u"routine One", u"push 1", u"ret"});
    EXPECT_EQ(VarToInteger(scripter->ExecuteSubroutine(TdiCustomScripter::RoutineNameWithHandle(unit, U("One")))), 1);
}

TEST(ScripterMachineClassTest, AUnitWithoutAMachineRunsNothingByNameButRefusesTheRest) {
    // The global machine class is cleared only while this scripter is created and restored right
    // after, so later scripters get machines again.
    const TMachineClass saved = DefaultMachineClass;
    DefaultMachineClass = nullptr;
    auto scripter = TdiCustomScripter::Create();
    DefaultMachineClass = saved;
    ASSERT_EQ(scripter->CurrentScript()->VirtualMachine(), nullptr);
    // Running a routine by name without a machine returns an empty value, whereas Execute and Halt
    // raise internal errors.
    EXPECT_TRUE(scripter->ExecuteSubroutine(U("Calculate")).IsEmpty());
    EXPECT_EQ(MessageOf([&] { scripter->Execute(); }),
              std::string(error_text::InternalErrorHeader) + error_text::NoMachine);
    EXPECT_THROW(scripter->Halt(), EdiInternalError);
}

TEST_F(ScripterTest, PausingFromTheHostWhileIdleSetsEveryMachineWithoutEvents) {
    TdiScript& other = *scripter->Scripts().Add();
    struct Count {
        int calls = 0;
        void Scripter(TdiCustomScripter&) { ++calls; }
        void Machine(TdiMachineCall&) { ++calls; }
    } count;
    scripter->OnSingleDebugHook = MakeCallback<&Count::Scripter>(&count);
    scripter->SetOnPauseChanged(MakeMachineProc<&Count::Machine>(&count));
    scripter->SetPaused(true);
    EXPECT_TRUE(unit.VirtualMachine()->Paused());
    EXPECT_TRUE(other.VirtualMachine()->Paused());
    EXPECT_TRUE(scripter->Paused());
    // Pausing while idle sets each machine directly, and neither the debug hook nor the
    // pause-changed procedure is called.
    EXPECT_EQ(count.calls, 0);
    scripter->SetPaused(false);
    EXPECT_FALSE(other.VirtualMachine()->Paused());
}

TEST_F(ScripterTest, ClearEmptiesEveryUnitAndTheKeptCode) {
    TdiScript& other = *scripter->Scripts().Add();
    SetSource(unit, {u"routine Main", u"ret"});
    SetSource(other, {u"routine Main", u"ret"});
    scripter->Compile();
    other.Compile();
    ASSERT_TRUE(scripter->Compiled());
    scripter->Clear();
    EXPECT_FALSE(unit.Compiled());
    EXPECT_FALSE(other.Compiled());
    // SetCompiled switches the current unit's compiled state on and off again after Clear.
    scripter->SetCompiled(true);
    EXPECT_TRUE(unit.Compiled());
    scripter->SetCompiled(false);
    EXPECT_FALSE(unit.Compiled());
}

TEST_F(ScripterTest, PCodePropertyIsACountAndTheBytesAndIsWrittenOnlyWhenAsked) {
    SetSource(unit, {u"routine Main", u"ret"});
    scripter->Compile();
    // Compiled code is not written until SaveCompiledCode is set.
    EXPECT_FALSE(scripter->ShouldWritePCode(nullptr));
    scripter->SetSaveCompiledCode(true);
    EXPECT_TRUE(scripter->ShouldWritePCode(nullptr));

    // Written: the unit's compiled code, after its 32-bit count.
    std::vector<std::uint8_t> written;
    scripter->WritePCodeProp(written);
    const std::vector<std::uint8_t>& code = unit.CodeStream().Bytes();
    ASSERT_EQ(written.size(), code.size() + 4);
    // The count is read with its low byte first; a code of 300 bytes would start 44, 1, 0, 0.
    EXPECT_EQ(written[0] | written[1] << 8 | written[2] << 16 | written[3] << 24, static_cast<int>(code.size()));
    EXPECT_TRUE(std::equal(code.begin(), code.end(), written.begin() + 4));
    EXPECT_EQ(scripter->PCode(), code);

    // Read back into a cleared unit, which loads exactly the property's bytes (not what
    // follows it in the form data) and is compiled again.
    scripter->Clear();
    std::vector<std::uint8_t> stored = written;
    stored.push_back(99);
    stored.push_back(98);
    std::size_t pos = 0;
    // Reading consumes the count and exactly that many bytes, leaving pos at the end of the
    // property and before the two extra bytes.
    scripter->ReadPCodeProp(stored, pos);
    EXPECT_EQ(pos, written.size());
    EXPECT_TRUE(unit.Compiled());
    EXPECT_EQ(scripter->PCode(), code);
    // An ancestor whose code has the same size is taken as the same code.
    EXPECT_FALSE(scripter->ShouldWritePCode(scripter.get()));

    // Bytes that are no compiled code are the loader's error.
    const std::vector<std::uint8_t> garbage = {3, 0, 0, 0, 'a', 'b', 'c'};
    pos = 0;
    EXPECT_EQ(MessageOf([&] { scripter->ReadPCodeProp(garbage, pos); }),
              "INTERNAL ERROR\r\nUnable to read stream (Stream read error)");
    // A count beyond the data is refused instead of read past its end.
    const std::vector<std::uint8_t> truncated = {9, 0, 0, 0, 'a'};
    pos = 0;
    EXPECT_THROW(scripter->ReadPCodeProp(truncated, pos), EdiRarorezoFatal);
    scripter->Clear();
    // Clear also drops the kept compiled code.
    EXPECT_TRUE(scripter->PCode().empty());
}

TEST(ScripterNamesTest, EventHandlerNamesAndRefusedRegistrations) {
    // A leading "On" is dropped in any letter case and the rest is appended to the component name;
    // a name without it, like "Caption", is appended whole.
    EXPECT_EQ(TdiCustomScripter::BuildEventHandlerName(U("Button1"), U("OnClick")), U("Button1Click"));
    EXPECT_EQ(TdiCustomScripter::BuildEventHandlerName(U("Button1"), U("oNExit")), U("Button1Exit"));
    EXPECT_EQ(TdiCustomScripter::BuildEventHandlerName(U("Form"), U("Caption")), U("FormCaption"));
    auto scripter = TdiCustomScripter::Create();
    // Registering a function with a null procedure is refused with a definition error.
    EXPECT_EQ(MessageOf([&] { scripter->AddFunction("F", nullptr); }), "Definition ERROR\r\nUse SetProc instead");
}

TEST_F(ScripterTest, HaltStopsTheCurrentMachineAndEveryOther) {
    auto& other = static_cast<LineScript&>(*scripter->Scripts().Add());
    SetSource(unit, {u"routine Main", u"ret", u"routine Stop", u"call", u"push 1", u"ret"});
    SetSource(other, {u"routine Main", u"ret", u"routine Inner", u"call", u"ret"});
    bool otherHalted = false;
    other.onCall = [&](TdiMachineCall&) {
        scripter->Halt();
        otherHalted = other.VirtualMachine()->Halted();
    };
    unit.onCall = [&](TdiMachineCall&) {
        scripter->ExecuteSubroutine(TdiCustomScripter::RoutineNameWithHandle(other, U("Inner")));
    };
    // Halt inside the nested call stops both machines, so Stop never reaches "push 1" and its
    // result is null.
    EXPECT_TRUE(scripter->ExecuteSubroutine(U("Stop")).IsNull());
    EXPECT_TRUE(otherHalted);
    EXPECT_FALSE(scripter->Running());
}

}  // namespace
}  // namespace dral
