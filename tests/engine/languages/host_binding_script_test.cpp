// Host classes defined from their type descriptors and reached from Pascal scripts the way the
// workbench reaches its host object: a sample class registered with DefineClassByRTTI and an
// instance added as HOST; methods, by-reference arguments, fields, indexed properties, records,
// constructors, redefinition, aliases, load on demand and handle misuse.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/error_texts.h"
#include "engine/core/host_binding.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// A plain record registered as TTally; scripts make zero-filled instances with TTally.Create. For
// example, r.A := 4; r.B := 1 gives r.Total = 5, while a fresh s gives s.Total = 0 and s.A = 0, so
// the row's result is 5 * 10 + 0 + 0 = 50.
struct TTally {
    std::int32_t A = 0;
    std::int32_t B = 0;
    std::int32_t Total() const { return A + B; }
};

// The sample host class: the fixture's probe is reached as HOST, and its counters (touched,
// twiceCalls, lastFlag) let tests check from C++ what a script call did.
class TProbe : public rt::Object {
    DRAL_RT_CLASS(TProbe)
public:
    std::int32_t Count = 7;
    std::int32_t touched = 0;
    std::int32_t twiceCalls = 0;
    bool lastFlag = false;
    UString items[3] = {UString(u"a"), UString(u"b"), UString(u"c")};

    std::int32_t Measure(UString s) { return static_cast<std::int32_t>(s.Length()); }
    // Both Measure overloads are registered under one name, and the rows expect this later one to
    // answer: Measure('four', 3) gives 4 * 3 = 12.
    std::int32_t Measure(UString s, std::int32_t k) { return static_cast<std::int32_t>(s.Length()) * k; }
    // Doubles the caller's variable in place, so scripts must pass a variable: v := 21 becomes 42.
    // The counter goes up even when writing the value back fails afterwards.
    void Twice(std::int32_t& v) {
        v *= 2;
        ++twiceCalls;
    }
    bool Flag(bool b) {
        lastFlag = b;
        return b;
    }
    void Touch() { ++touched; }
    // The index is reduced modulo 3, so with the default items, Items[4] reads items[1], which is
    // 'b'.
    UString Item(std::int32_t i) const { return items[i % 3]; }
    void SetItem(std::int32_t i, UString v) { items[i % 3] = std::move(v); }
    // The Count of another probe; -1 when given none.
    std::int32_t Take(TProbe* other) { return other ? other->Count : -1; }
    // Returned by value as a record; from a script, t.Total gives 3 + 4 = 7.
    TTally Tally() const { return {3, 4}; }
};

// Not registered by the host: reached through load on demand. Its Items can only be written.
class TProbeChild : public TProbe {
    DRAL_RT_CLASS(TProbeChild)
public:
    // Write accessor for the child's Items. It ignores both arguments, so CHILD.Items[0] := 'x'
    // succeeds and changes nothing.
    void SetOnly(std::int32_t, UString) {}
};

// Has a method in its descriptor but is never defined on the scripter. It serves as the wrong
// class for Take and as the class loaded on demand.
class TStranger : public rt::Object {
    DRAL_RT_CLASS(TStranger)
public:
    std::int32_t Answer() const { return 42; }
};

void RegisterProbeTypes() {
    // A function-local static makes the builders run once per process, however many fixtures call
    // this from SetUp.
    static const bool done = [] {
        rt::RecordBuilder<TTally>("TTally", "UHostScriptTest")
            .field("A", &TTally::A)
            .field("B", &TTally::B)
            .method("Total", &TTally::Total);
        rt::ClassBuilder<TProbe>("TProbe", "UHostScriptTest")
            .field("Count", &TProbe::Count)
            .method("Measure", rt::overload<std::int32_t(UString)>(&TProbe::Measure), {"S"})
            .method("Measure", rt::overload<std::int32_t(UString, std::int32_t)>(&TProbe::Measure), {"S", "K"})
            .method("Twice", &TProbe::Twice, {"V"})
            .method("Flag", &TProbe::Flag, {"B"})
            .method("Touch", &TProbe::Touch)
            .method("Take", &TProbe::Take, {"Other"})
            .method("Tally", &TProbe::Tally)
            .property("Items", &TProbe::Item, &TProbe::SetItem)
            .constructor<>("Create");
        // Naming TProbe as the base gives the child TProbe's members, and this replaces Items with
        // one whose reader is null.
        rt::ClassBuilder<TProbeChild, TProbe>("TProbeChild", "UHostScriptTest")
            .property("Items", nullptr, &TProbeChild::SetOnly);
        rt::ClassBuilder<TStranger>("TStranger", "UHostScriptTest").method("Answer", &TStranger::Answer);
        return true;
    }();
    (void)done;
}

// DefineRecordByRTTI takes a record descriptor, so the generic type descriptor of TTally is cast
// to RecordType.
const rt::RecordType& TallyType() { return static_cast<const rt::RecordType&>(rt::typeOf<TTally>()); }

class HostBindingScriptTest : public ::testing::Test {
protected:
    // Types must be registered before DefineClassByRTTI reads TProbe's descriptor. The returned
    // class is kept so that redefinition can be checked to return the same object.
    void SetUp() override {
        RegisterProbeTypes();
        probeClass = scripter->DefineClassByRTTI(&rt::classOf<TProbe>(), "", kPublicAndPublished, false, roNone);
        scripter->DefineRecordByRTTI(&TallyType());
        // Objects added to the scripter's internal class are global, so scripts name them
        // unqualified as HOST and STRANGER.
        scripter->InternalClass()->AddObject("HOST", &probe);
        scripter->InternalClass()->AddObject("STRANGER", &stranger);
    }

    void SetText(std::string_view text) {
        SetSourceText(*scripter, text);
    }
    // The main block's Result as text; a compile or runtime error as its message.
    std::string Run(std::string_view text) {
        try {
            SetText(text);
            scripter->Compile();
            return VarToStr(scripter->Execute()).ToUtf8();
        } catch (const EdiCompileError& e) {
            std::string message = e.Message().ToUtf8();
            // Compile messages end with ".\r\n" followed by the source position; cutting at that
            // point leaves only the text that the error tables produce.
            if (std::size_t at = message.find(".\r\n"); at != std::string::npos) message.erase(at);
            return "compile error: " + message;
        } catch (const EdiRarorezoRuntime& e) {
            // Without the position and the instruction the machine adds to a callback's error.
            std::string message = e.OriginalMessage().ToUtf8();
            // Each tail is cut at its first occurrence, in this order. For example,
            // "X.\r\nSource…" becomes "X".
            for (const char* tail : {".\r\n", "\r\n", " when evaluating instruction"})
                if (std::size_t at = message.find(tail); at != std::string::npos) message.erase(at);
            return "runtime error: " + message;
        }
    }
    // The binding tracks the wrappers behind records and objects that scripts create;
    // ScriptObjectCount reports how many are alive.
    TdiHostBinding& Binding() const { return scripter->HostBinding(); }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TdiClass* probeClass = nullptr;
    TProbe probe;
    TStranger stranger;
};

// Builds the expected text for a runtime error, with the same prefix that Run adds.
std::string Runtime(std::string_view pattern, std::initializer_list<std::string_view> args = {}) {
    return "runtime error: " + FillPlaceholders(pattern, args);
}

struct ScriptRow {
    const char* name;
    const char* script;
    std::string expected;
};
// Lets gtest print a failing row's name, script and expected result.
void PrintTo(const ScriptRow& row, std::ostream* os) { PrintRow(os, row.name, row.script, row.expected); }

class HostBindingScriptRun : public HostBindingScriptTest, public ::testing::WithParamInterface<ScriptRow> {};

TEST_P(HostBindingScriptRun, MainResult) { EXPECT_EQ(Run(GetParam().script), GetParam().expected); }

// Worked cases: Flag(2) converts to True. ConstructorThroughTheClass gives Take(o) = 3 plus
// Measure('ab', 2) = 4, which is 7. An unknown or freed handle reaches Take as nil, so the result
// is -1. A freed object on a typed variable fails with HostClassRequired, while on an untyped
// variable it fails with ObjectRequiredForProperty.
INSTANTIATE_TEST_SUITE_P(
    All, HostBindingScriptRun,
    ::testing::Values(
        ScriptRow{"LastDeclaredOverloadIsRegistered", "begin Result := HOST.Measure('four', 3); end.", "12"},
        ScriptRow{"VarArgumentHoldsTheChangedValue", "var v;\nbegin v := 21; HOST.Twice(v); Result := v; end.", "42"},
        ScriptRow{"FieldRead", "begin Result := HOST.Count; end.", "7"},
        ScriptRow{"FieldWrite", "begin HOST.Count := 9; Result := HOST.Count + 1; end.", "10"},
        ScriptRow{"IndexedPropertyReadAndWrite",
                  "begin HOST.Items[2] := 'z'; Result := HOST.Items[1] + HOST.Items[2]; end.", "bz"},
        ScriptRow{"BooleanParameterGivenTwoIsTrue", "begin Result := HOST.Flag(2); end.", "True"},
        ScriptRow{"BooleanParameterGivenZeroIsFalse", "begin Result := HOST.Flag(0); end.", "False"},
        ScriptRow{"RecordsStartZeroFilledAndChangeAlone",
                  "var r, s;\nbegin r := TTally.Create; s := TTally.Create; r.A := 4; r.B := 1;\n"
                  "Result := r.Total * 10 + s.Total + s.A; r.Free; s.Free; end.",
                  "50"},
        ScriptRow{"RecordResultOfAHostMethod", "var t;\nbegin t := HOST.Tally; Result := t.Total; end.", "7"},
        ScriptRow{"ConstructorThroughTheClass",
                  "var o;\nbegin o := TProbe.Create; o.Count := 3; Result := HOST.Take(o) + o.Measure('ab', 2); o.Free; end.",
                  "7"},
        ScriptRow{"UnknownHandleIsNil", "begin Result := HOST.Take(12345); end.", "-1"},
        ScriptRow{"StaleHandleIsNil", "var o;\nbegin o := TProbe.Create; o.Free; Result := HOST.Take(o); end.", "-1"},
        ScriptRow{"MethodOnAStaleHandle", "var o: TProbe;\nbegin o := TProbe.Create; o.Free; o.Touch; end.",
                  Runtime(error_text::HostClassRequired, {"Touch"})},
        ScriptRow{"LateBoundMethodOnAStaleHandle", "var o;\nbegin o := TProbe.Create; o.Free; o.Touch; end.",
                  Runtime(error_text::ObjectRequiredForProperty, {"Touch"})},
        ScriptRow{"HandleOfAnotherClass", "begin Result := HOST.Take(STRANGER); end.",
                  Runtime(error_text::ObjectNotOfExpectedClass, {"TProbe"})},
        ScriptRow{"FreeingTheHostObject", "begin HOST.Free; end.",
                  Runtime(error_text::CannotFreeHostObject, {"TProbe"})},
        ScriptRow{"LiteralForAVarParameter", "begin HOST.Twice(5); end.",
                  "compile error: " + FillPlaceholders(error_text::MethodExpectsVariableReference, {"Twice"})},
        ScriptRow{"RecordMethodOnAnObject", "begin Result := TTally(HOST).Total; end.",
                  Runtime(error_text::RecordMethodWithoutTypeInfo)}),
    RowName());

// Through an untyped variable the call compiles with the literal 5. The method runs, and only then
// does writing argument 0 back fail. With a variable, 4 becomes 8.
TEST_F(HostBindingScriptTest, VarArgumentThroughAnUntypedVariableFailsAfterTheMethodRan) {
    EXPECT_EQ(Run("var o;\nbegin o := HOST; o.Twice(5); end."),
              Runtime(error_text::ArgumentExpectedByReference, {"0"}));
    EXPECT_EQ(probe.twiceCalls, 1);
    EXPECT_EQ(Run("var o, v;\nbegin o := HOST; v := 4; o.Twice(v); Result := v; end."), "8");
}

TEST_F(HostBindingScriptTest, AProcedureWritesNoResult) {
    EXPECT_EQ(Run("begin HOST.Touch; HOST.Touch; Result := 'done'; end."), "done");
    EXPECT_EQ(probe.touched, 2);
}

TEST_F(HostBindingScriptTest, IndexedPropertyWithoutAReadAccessor) {
    TProbeChild child;
    scripter->InternalClass()->AddObject("CHILD", &child);
    // The registry copied the readable Items of TProbe; the child's own Items cannot be read.
    EXPECT_EQ(Run("begin Result := CHILD.Items[0]; end."), Runtime(error_text::IndexedPropertyAccessorMissing));
    // The write goes through SetOnly, so Count keeps its default of 7.
    EXPECT_EQ(Run("begin CHILD.Items[0] := 'x'; Result := CHILD.Count; end."), "7");
}

TEST_F(HostBindingScriptTest, RedefinitionAndAliases) {
    // Removing Count and emptying the procs of Create and Touch sets up a class that each redefine
    // option then repairs to a different degree.
    probeClass->RemoveProperty("Count");
    // An empty TMachineProc leaves the method without code. Touch then fails to compile as not
    // defined until roOverwrite.
    probeClass->MethodByName("Create")->SetProc(GenericProc(TMachineProc{}));
    probeClass->MethodByName("Touch")->SetProc(GenericProc(TMachineProc{}));
    EXPECT_EQ(scripter->DefineClassByRTTI(&rt::classOf<TProbe>(), roNone), probeClass);
    EXPECT_NE(Run("begin Result := HOST.Count; end."), "7") << "roNone leaves the class as it is";
    EXPECT_EQ(scripter->DefineClassByRTTI(&rt::classOf<TProbe>(), roInclude), probeClass);
    EXPECT_EQ(Run("begin Result := HOST.Count; end."), "7") << "roInclude adds what is missing";
    EXPECT_EQ(Run("var o;\nbegin o := TProbe.Create; Result := o.Count; o.Free; end."), "7")
        << "and defines the first constructor again";
    EXPECT_EQ(Run("begin HOST.Touch; end."), "compile error: " + FillPlaceholders(error_text::MethodNotDefined, {"Touch"}))
        << "but keeps the other members it has";
    EXPECT_EQ(scripter->DefineClassByRTTI(&rt::classOf<TProbe>(), roOverwrite), probeClass);
    // With Touch and Count restored, Measure('abc', 2) = 6 plus Count = 7 gives 13.
    EXPECT_EQ(Run("begin Result := HOST.Measure('abc', 2) + HOST.Count; end."), "13") << "roOverwrite defines again";

    // The alias Probe gets probeClass as its ancestor. Probe.Create then yields a TProbe: Count 7
    // + Measure('x', 2) = 2 gives 9.
    scripter->Classes()->AddClassByRTTI(&rt::classOf<TProbe>(), "Probe");
    EXPECT_EQ(Run("var o;\nbegin o := Probe.Create; Result := o.Count + o.Measure('x', 2); o.Free; end."), "9")
        << "the alias creates objects of its host class";
    EXPECT_EQ(scripter->Classes()->ClassByName("Probe")->Ancestor(), probeClass);
}

TEST_F(HostBindingScriptTest, ClassesLoadedOnDemandFromTheirTypeDescriptor) {
    EXPECT_NE(Run("begin Result := STRANGER.Answer; end."), "42")
        << "loaded from published properties only, a class has no methods";
    // The new scripter has none of the fixture's definitions. With auto load on, only LAZY is
    // added, and its class comes from TStranger's descriptor when it is first met.
    scripter = TdiRarorezo::Create();
    scripter->SetAutoLoadClassUsingRTTI(true);
    scripter->InternalClass()->AddObject("LAZY", &stranger);
    EXPECT_EQ(Run("begin Result := LAZY.Answer; end."), "42")
        << "a class first met as an object's class gets its public methods";
}

TEST_F(HostBindingScriptTest, WhatScriptsMakeIsReleased) {
    SetText("procedure MakeOne;\nvar r, o;\nbegin r := TTally.Create; r.A := 1; o := TProbe.Create; o.Free; end;\n"
            "begin end.");
    scripter->Compile();
    // Fifty runs each make a record and an object, yet the count stays under a fixed bound, so
    // wrappers do not pile up run after run.
    for (int i = 0; i < 50; ++i) scripter->ExecuteSubroutine(UString(u"MakeOne"));
    EXPECT_LE(Binding().ScriptObjectCount(), 3u) << "a wrapper goes with the last value that holds it";
    SetText("var kept;\nprocedure Keep;\nbegin kept := TTally.Create; end;\nbegin end.");
    scripter->Compile();
    scripter->ExecuteSubroutine(UString(u"Keep"));
    // Exactly one wrapper remains after recompiling: the record held by kept, with none left over
    // from the MakeOne runs.
    EXPECT_EQ(Binding().ScriptObjectCount(), 1u) << "a global variable holds its wrapper";
    scripter->CurrentScript()->Clear();
    EXPECT_EQ(Binding().ScriptObjectCount(), 0u) << "clearing the unit releases what its runs made";
}

}  // namespace
}  // namespace dral
