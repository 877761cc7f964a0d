// Host members reached from Pascal scripts through the scripter: properties and methods of a
// host class registered by hand, default arguments, named objects and default instances,
// library routines, default properties, class references, typecasts, "as", with statements,
// late-bound members of values whose class is unknown at compile time, and the compile and
// runtime errors with their positions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/object_handles.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// A host object whose fields are reached from scripts only through the callbacks defined in SetUp.
// items has indexes 0 to 2 for the default property, and child is set to the fixture's button in
// SetUp.
class TPanel : public rt::Object {
    DRAL_RT_CLASS(TPanel)
public:
    std::int64_t size = 1;
    std::vector<std::string> items{"zero", "one", "two"};
    TPanel* child = nullptr;
};

// A subclass of TPanel that lets a TPanel member reach a button. It is the target class in the
// cast tests, where "o as TButton" on a plain panel fails.
class TButton : public TPanel {
    DRAL_RT_CLASS(TButton)
};

// Class of the default instance whose members Twice and Base resolve with no qualifier.
class TCalc : public rt::Object {
    DRAL_RT_CLASS(TCalc)
};

// Class of a second default instance added in one test to show that the newest instance wins.
class TOtherCalc : public rt::Object {
    DRAL_RT_CLASS(TOtherCalc)
};

// A class the host binding defines from its type descriptor.
class TGadget : public rt::Object {
    DRAL_RT_CLASS(TGadget)
public:
    // A published property read and written directly by the binding. With Size 4, Grow(3) makes it
    // 7 and returns 7.
    std::int32_t Size = 1;
    std::int32_t Grow(std::int32_t by) { return Size += by; }
};

// Registers the type descriptors once per process through a function-local static set by a lambda,
// which C++ runs only once. Later calls from each SetUp do nothing. TGadget gets the published
// Size, a public Grow with the parameter name By, and a no-argument constructor named Create.
void RegisterTypes() {
    static const bool done = [] {
        rt::ClassBuilder<TPanel>("TPanel", "UMembersTest");
        rt::ClassBuilder<TButton, TPanel>("TButton", "UMembersTest");
        rt::ClassBuilder<TCalc>("TCalc", "UMembersTest");
        rt::ClassBuilder<TOtherCalc>("TOtherCalc", "UMembersTest");
        rt::ClassBuilder<TGadget>("TGadget", "UMembersTest")
            .visibility(rt::Visibility::Published)
            .property("Size", &TGadget::Size)
            .visibility(rt::Visibility::Public)
            .method("Grow", &TGadget::Grow, {"By"})
            .constructor<>("Create");
        return true;
    }();
    (void)done;
}

// Casts the call's current object to TPanel. Every callback that uses this expects the member to
// be reached on a TPanel or a TButton.
TPanel* Self(TdiMachineCall& m) { return static_cast<TPanel*>(static_cast<rt::Object*>(m.CurrentObject())); }

// Converts a script value to UTF-8 text through VarToStr, so results compare as strings such as
// "42" or "True".
std::string Text(const ScriptValue& v) { return VarToStr(v).ToUtf8(); }

class PascalMembersTest : public ::testing::Test {
protected:
    // Types are registered first, then wrapped as scripter classes, then given their members.
    // Panel and Button are published as named objects, calc as the default instance "Calc", and
    // Inc and Echo as library routines. panel.child points at button, so Panel.Child.Size writes
    // Button's size.
    void SetUp() override {
        RegisterTypes();
        TdiClasses& classes = *scripter->Classes();
        panelClass = classes.AddClassByRTTI(&rt::classOf<TPanel>(), "TPanel");
        buttonClass = classes.AddClassByRTTI(&rt::classOf<TButton>(), "TButton");
        calcClass = classes.AddClassByRTTI(&rt::classOf<TCalc>(), "TCalc");
        // Size, ReadOnly and WriteOnly share the same field through the same callbacks. ReadOnly
        // lacks a setter and WriteOnly lacks a getter, which produces the "cannot be written" and
        // "cannot be read" errors.
        panelClass->DefineProp("Size", tkInteger, sizeGet.Proc(), sizeSet.Proc());
        panelClass->DefineProp("ReadOnly", tkInteger, sizeGet.Proc(), {});
        panelClass->DefineProp("WriteOnly", tkInteger, {}, sizeSet.Proc());
        // Child is typed with the TPanel descriptor, so chains such as Panel.Child.Size compile
        // against a known class. Anything returns the same child typed as a variant.
        panelClass->DefineProp("Child", tkClass, childGet.Proc(), childSet.Proc(), &rt::classOf<TPanel>());
        panelClass->DefineProp("Anything", tkVariant, childGet.Proc(), {});
        // Items is a string property with one index and is made the default, so p[2] means
        // p.Items[2], as the row DefaultPropertyOfVariable shows.
        panelClass->SetDefaultProperty(
            panelClass->DefineProp("Items", tkString, itemGet.Proc(), itemSet.Proc(), nullptr, false, 1));
        // The true flag makes Instances a class property. countGet sees a current class there and
        // returns 2, so TPanel.Find(0).Size + TPanel.Instances gives 1 + 2 = 3.
        panelClass->DefineProp("Instances", tkInteger, countGet.Proc(), {}, nullptr, true);
        // Grow takes 3 parameters, 2 of them with defaults, so it accepts 1 to 3 arguments. Pair
        // needs exactly 2. Reset returns nothing. Hollow has no procedure, which yields "was not
        // defined". Find, flagged true, is called on the class itself.
        panelClass->DefineMethod("Grow", 3, tkInteger, nullptr, grow.Proc(), false, 2);
        panelClass->DefineMethod("Pair", 2, tkInteger, nullptr, grow.Proc());
        panelClass->DefineMethod("Reset", 0, tkNone, nullptr, reset.Proc());
        panelClass->DefineMethod("Hollow", 0, tkInteger, nullptr, {});
        panelClass->DefineMethod("Find", 1, tkClass, &rt::classOf<TPanel>(), find.Proc(), true);
        calcClass->DefineMethod("Twice", 1, tkInteger, nullptr, twice.Proc());
        calcClass->DefineProp("Base", tkInteger, baseGet.Proc(), {});
        scripter->InternalClass()->AddObject("Panel", &panel);
        scripter->InternalClass()->AddObject("Button", &button);
        // Members of a default instance resolve without a qualifier: Twice(21) runs on calc, and
        // Base + 1 gives 101.
        scripter->DefaultInstances().Add(&calc, "Calc");
        // Inc has 2 parameters, the second with a default. SetVarArgs({0}) makes the first a
        // variable reference, so Inc(x) writes back into x and Inc(3) is a compile error.
        scripter->DefineMethod("Inc", 2, tkNone, nullptr, inc.Proc(), false, 1)->SetVarArgs({0});
        scripter->DefineMethod("Echo", 1, tkVariant, nullptr, echo.Proc());
        panel.child = &button;
    }

    void SetText(std::string_view text) {
        SetSourceText(*scripter, text);
    }
    // The main block's Result.
    std::string Run(std::string_view text) {
        SetText(text);
        scripter->Compile();
        return Text(scripter->Execute());
    }
    // Returns the text of the EdiCompileError that Compile throws for the source.
    std::string CompileMessage(std::string_view text) {
        SetText(text);
        return MessageOf<EdiCompileError>([&] { scripter->Compile(); });
    }
    // A runtime error yields its original message, which carries the source position. A compile
    // error is prefixed with "compile: " so that a row expecting a runtime error fails visibly. A
    // script that runs clean yields "(no error)".
    std::string RunMessage(std::string_view text) {
        SetText(text);
        try {
            scripter->Compile();
            scripter->Execute();
        } catch (const EdiRarorezoRuntime& e) {
            return e.OriginalMessage().ToUtf8();
        } catch (const EdiCompileError& e) {
            return "compile: " + e.Message().ToUtf8();
        }
        return "(no error)";
    }
    // The main block's listing without source positions.
    std::string Listing(std::string_view text) {
        SetText(text);
        scripter->Compile();
        return ListingWithoutPositions(*scripter->CurrentScript());
    }

    // gtest builds a new fixture for each test, so each test gets a fresh scripter, panel, button
    // and calc, and no sizes carry over.
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TdiClass* panelClass = nullptr;
    TdiClass* buttonClass = nullptr;
    TdiClass* calcClass = nullptr;
    TPanel panel;
    TButton button;
    TCalc calc;
    // Filled by sizeGet and grow in call order. CallbacksSeeTheMemberName checks it.
    std::vector<std::string> seen;

    // Logs the property name as the script spelled it: o.SIZE logs "get SIZE".
    Callback sizeGet{[this](TdiMachineCall& m) {
        seen.push_back("get " + m.CurrentPropertyName().ToUtf8());
        m.ReturnOutputArg(ScriptValue::Int64(Self(m)->size));
    }};
    Callback sizeSet{[](TdiMachineCall& m) { Self(m)->size = m.GetInputArgAsInt64(0); }};
    Callback childGet{[](TdiMachineCall& m) { m.ReturnOutputArg(ObjectToVar(Self(m)->child)); }};
    Callback childSet{[](TdiMachineCall& m) {
        Self(m)->child = static_cast<TPanel*>(static_cast<rt::Object*>(VarToObject(m.GetInputArg(0))));
    }};
    // The index comes from the first array index. items.at throws std::out_of_range for an index
    // outside 0 to 2.
    Callback itemGet{[](TdiMachineCall& m) {
        m.ReturnOutputArg(StringToScriptValue(UString::FromUtf8(Self(m)->items.at(VarToInteger(m.GetArrayIndex(0))))));
    }};
    Callback itemSet{[](TdiMachineCall& m) {
        Self(m)->items.at(VarToInteger(m.GetArrayIndex(0))) = m.GetInputArgAsString(0).ToUtf8();
    }};
    // Returns 2 when called with a current class and -1 otherwise, so a result of 2 shows the
    // class path was taken.
    Callback countGet{[](TdiMachineCall& m) {
        m.ReturnOutputArg(ScriptValue::Integer(m.CurrentClass() ? 2 : -1));
    }};
    // The sum of the arguments given; the left-out ones count 10 each.
    Callback grow{[this](TdiMachineCall& m) {
        seen.push_back("call " + m.CurrentMethodName().ToUtf8() + "/" + std::to_string(m.InputArgCount()));
        std::int32_t sum = 0;
        for (std::int32_t i = 0; i < 3; ++i) sum += i < m.InputArgCount() ? m.GetInputArgAsInteger(i) : 10;
        m.ReturnOutputArg(ScriptValue::Integer(sum));
    }};
    Callback reset{[](TdiMachineCall& m) { Self(m)->size = 0; }};
    // Returns panel for 0 and button for any other value, so TPanel.Find(1)[2] reads button's
    // items[2], "two".
    Callback find{[this](TdiMachineCall& m) {
        m.ReturnOutputArg(ObjectToVar(m.GetInputArgAsInteger(0) == 0 ? static_cast<TPanel*>(&panel) : &button));
    }};
    // Returns -1 when no current object is bound, so 42 for Twice(21) shows the call ran on an
    // instance.
    Callback twice{[](TdiMachineCall& m) {
        m.ReturnOutputArg(ScriptValue::Integer(m.CurrentObject() ? 2 * m.GetInputArgAsInteger(0) : -1));
    }};
    Callback baseGet{[](TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(m.CurrentObject() ? 100 : -1)); }};
    // The step defaults to 1. The new value is written back through input argument 0, which only
    // reaches the caller's variable because that parameter is a reference. With x = 5, Inc(x)
    // gives 6 and Inc(x, 10) gives 16.
    Callback inc{[](TdiMachineCall& m) {
        const std::int32_t step = m.InputArgCount() > 1 ? m.GetInputArgAsInteger(1) : 1;
        m.SetInputArg(0, ScriptValue::Integer(m.GetInputArgAsInteger(0) + step));
    }};
    // Returns its argument unchanged. Echo(x) + x gives "aa", which shows the by-value argument is
    // left alone.
    Callback echo{[](TdiMachineCall& m) { m.ReturnOutputArg(m.GetInputArg(0)); }};
};

// One row: the test name, a script, and the expected text of the main block's Result.
struct RunRow {
    const char* name;
    const char* script;
    const char* expected;
};
void PrintTo(const RunRow& row, std::ostream* os) { PrintRow(os, row.name, row.script, row.expected); }

class PascalMembersRun : public PascalMembersTest, public ::testing::WithParamInterface<RunRow> {};

// Compiles and runs the script, then compares its Result as text.
TEST_P(PascalMembersRun, MainResult) { EXPECT_EQ(Run(GetParam().script), GetParam().expected); }

// WithObject: Size becomes 8, and Grow(8) = 8 + 10 + 10 = 28. WithTwoObjectsInnermostFirst gets 2
// from p, which is Button, rather than 1 from Panel. LateBoundReadWriteAndCall: 4 + Grow(1, 2) =
// 13, plus 6 written into Button through o.Child, totals 23.
INSTANTIATE_TEST_SUITE_P(
    All, PascalMembersRun,
    ::testing::Values(
        RunRow{"PropertyOfNamedObject", "begin Panel.Size := 41; Result := Panel.Size + 1; end.", "42"},
        RunRow{"MethodWithAllArguments", "begin Result := Panel.Grow(1, 2, 3); end.", "6"},
        RunRow{"MethodLeavesOutDefaults", "begin Result := Panel.Grow(1) + Panel.Grow(1, 2); end.", "34"},
        RunRow{"ProcedureAsStatement", "begin Panel.Size := 5; Panel.Reset; Result := Panel.Size; end.", "0"},
        RunRow{"ObjectPropertyChain", "begin Panel.Child.Size := 7; Result := Button.Size; end.", "7"},
        RunRow{"DeclaredClassVariable", "var p: TPanel;\nbegin p := Panel; p.Size := 3; Result := p.Size * 2; end.",
               "6"},
        RunRow{"DefaultInstanceMethod", "begin Result := Twice(21); end.", "42"},
        RunRow{"DefaultInstanceProperty", "begin Result := Base + 1; end.", "101"},
        RunRow{"LibraryRoutineByReference", "var x;\nbegin x := 5; Inc(x); Inc(x, 10); Result := x; end.", "16"},
        RunRow{"ByValueArgumentStaysUnchanged", "var x;\nbegin x := 'a'; Result := Echo(x) + x; end.", "aa"},
        RunRow{"DefaultPropertyOfVariable", "var p: TPanel;\nbegin p := Panel; p[2] := 'TWO'; Result := p[1] + p[2]; end.",
               "oneTWO"},
        RunRow{"DefaultPropertyOfNamedObject", "begin Panel[0] := 'x'; Result := Panel[0] + Panel.Items[1]; end.", "xone"},
        RunRow{"DefaultPropertyAfterMethodResult", "begin Result := TPanel.Find(1)[2]; end.", "two"},
        RunRow{"ClassMethodAndClassProperty", "begin Result := TPanel.Find(0).Size + TPanel.Instances; end.", "3"},
        RunRow{"ClassReferenceValue", "var c;\nbegin c := TPanel; Result := c <> 0; end.", "True"},
        RunRow{"Typecast", "var o;\nbegin o := Button; TPanel(o).Size := 9; Result := TPanel(o).Size; end.", "9"},
        RunRow{"AsCast", "var o;\nbegin o := Button; Result := o as TPanel.Size; end.", "1"},
        RunRow{"WithObject", "begin with Panel do begin Size := 8; Result := Grow(Size); end; end.", "28"},
        RunRow{"WithTwoObjectsInnermostFirst",
               "var p: TPanel;\nbegin p := Button; p.Size := 2;\nwith Panel, p do Result := Size; end.", "2"},
        RunRow{"WithDefaultProperty", "begin with Panel do Result := Items[1] + Child[2]; end.", "onetwo"},
        RunRow{"LateBoundReadWriteAndCall",
               "var o;\nbegin o := Panel; o.Size := 4; o.Child.Size := 6;\nResult := o.Size + o.Grow(1, 2) + Button.Size; end.",
               "23"},
        RunRow{"LateBoundIndexedProperty", "var o;\nbegin o := Panel; o.Items[2] := 'Z'; Result := o.Items[1] + o.Items[2]; end.",
               "oneZ"},
        RunRow{"LateBoundIndexOnAMemberGoesToItsDefaultProperty",
               "var o;\nbegin o := Panel; o.Child[2] := 'W'; Result := o.Child[1] + o.Child[2]; end.", "oneW"},
        RunRow{"LateBoundByReferenceArgument", "var o, x;\nbegin o := Panel; x := 1; Result := o.Pair(x, 2); end.", "13"},
        RunRow{"FunctionResultMember",
               "function First: TPanel;\nbegin Result := Panel; end;\nbegin First.Size := 12; Result := First.Size; end.",
               "12"},
        RunRow{"ConstantsStillResolve", "begin Result := True; end.", "True"}),
    RowName());

// Every inCallProc compiled for a statically known class must carry a bound member reference and a
// procedure pointer once addressing is solved. There are four of them. Running the script stores
// Grow(1) = 21 into panel.size. The run yields empty text because Result is never assigned.
TEST_F(PascalMembersTest, MembersOfKnownClassesAreBoundByIndex) {
    std::string listing = Listing("begin Panel.Size := Panel.Grow(1); end.");
    EXPECT_NE(listing.find("inCallProc"), std::string::npos) << listing;
    TdiVirtualMachine* machine = scripter->CurrentScript()->VirtualMachine();
    machine->SolveAbsoluteAddressing();
    int bound = 0;
    // Walks the linked list of simplified instructions and checks only the inCallProc ones.
    for (TSimplifiedCode* code = scripter->FirstInstruction(); code; code = code->Next) {
        if (code->OpCode != inCallProc) continue;
        EXPECT_FALSE(MemberRefIsLateBound(code->vSave2())) << code->vString.ToUtf8();
        EXPECT_TRUE(code->vProc().code != nullptr);
        ++bound;
    }
    EXPECT_EQ(bound, 4);  // Panel, Grow, Panel, Size
    EXPECT_EQ(Run("begin Panel.Size := Panel.Grow(1); end."), "");
    EXPECT_EQ(panel.size, 21);
}

// Both listings are compared whole, so any change to the order or operands of the generated code
// shows up here as a string difference.
TEST_F(PascalMembersTest, InstructionShapes) {
    // The index is set aside before the with object is bound, and comes back for Items.
    EXPECT_EQ(Listing("begin with Panel do Result := Child[1]; end."),
              "0000 inPrepare 2 '___MAIN___'\n"
              "0001 inCallProc 0 b0 i1=0 'Panel' property ref=1:2:4 'TdiInternalObject'\n"
              "0002 inPushOutput 0\n"
              "0003 inStoreVar 1 '#With1'\n"
              "0004 inPushInteger 1\n"
              "0005 inSaveStackValue 1\n"
              "0006 inWithObject 1\n"
              "0007 inCallProc -1 b0 i1=0 'Child' property ref=1:3:5 'TPanel'\n"
              "0008 inPushOutput 0\n"
              "0009 inLoadStackValue 1\n"
              "0010 inCallProc -1 b0 i1=1 'Items' property ref=1:5:5 'TPanel'\n"
              "0011 inPushOutput 0\n"
              "0012 inStoreVar 0 'Result'\n"
              "0013 inPushVar 0 'Result'\n"
              "0014 inRet\n");
    // A late-bound call keeps its argument by reference; a class method is called on the class.
    EXPECT_EQ(Listing("var o;\nbegin o.Grow(o); TPanel.Find(0).Size := 1; end."),
              "0000 inGlobalPrepare 1\n"
              "0001 inPrepare 1 '___MAIN___'\n"
              "0002 inPushGlobalVar 0 'o'\n"
              "0003 inPushGlobalVarByRef 0 'o'\n"
              "0004 inCallProc -1 b1 i1=0 'Grow' method ref=3:0:0\n"
              "0005 inPushInteger 1\n"
              "0006 inPushInteger 0\n"
              "0007 inCallClassProc 5 b1 i1=0 'Find' method ref=3:4:5 'TPanel'\n"
              "0008 inPushOutput 0\n"
              "0009 inCallProc -1 b255 i1=0 'Size' property ref=2:0:5 'TPanel'\n"
              "0010 inPushVar 0 'Result'\n"
              "0011 inRet\n");
}

// The member names reach the callbacks as written in the script, case kept, and Pair reports its
// two arguments.
TEST_F(PascalMembersTest, CallbacksSeeTheMemberName) {
    Run("var o;\nbegin o := Panel; Result := o.SIZE + Panel.Pair(1, 2); end.");
    EXPECT_EQ(seen, (std::vector<std::string>{"get SIZE", "call Pair/2"}));
}

// The counter behind the hidden with variables runs on across routines: A gets #With1 and B gets
// #With2, each declared in its own routine.
TEST_F(PascalMembersTest, WithObjectsGetTheirOwnHiddenVariables) {
    Run("procedure A;\nbegin with Panel do Size := 1; end;\n"
        "procedure B;\nbegin with Button do Size := 2; end;\n"
        "begin A; B; end.");
    TdiScriptInfo& info = scripter->ScriptInfo();
    EXPECT_NE(info.RoutineByName(UString::FromLatin1("A"))->VariableByName(UString::FromLatin1("#With1")), nullptr);
    EXPECT_NE(info.RoutineByName(UString::FromLatin1("B"))->VariableByName(UString::FromLatin1("#With2")), nullptr);
    EXPECT_EQ(panel.size, 1);
    EXPECT_EQ(button.size, 2);
}

// The default instance Other is added after Calc and defines Twice as echo. Twice(21) then gives
// 21 rather than 42, so the newest instance is searched first.
TEST_F(PascalMembersTest, UnitInstancesComeBeforeTheScriptersAndTheNewestWins) {
    TOtherCalc other;
    // Add returns the new instance entry, and Twice is defined on that entry's class, mapped to
    // echo.
    scripter->DefaultInstances().Add(&other, "Other")->diClass()->DefineMethod("Twice", 1, tkInteger, nullptr,
                                                                              echo.Proc());
    EXPECT_EQ(Run("begin Result := Twice(21); end."), "21");
    // The unit's own instance, encoded as -index - 2, is found before any of the scripter's.
    TPanel mine;
    mine.size = 77;
    scripter->CurrentScript()->DefInstances().Add(&mine, "Mine");
    EXPECT_EQ(Run("begin Result := Size; end."), "77");
}

// Both the declared and the untyped variable give 14. g.Size := 4, then Grow(3) makes it 7 and
// returns 7, and the following g.Size reads 7, so 7 + 7 = 14.
TEST_F(PascalMembersTest, ClassDefinedFromItsTypeDescriptor) {
    scripter->DefineClassByRTTI(&rt::classOf<TGadget>());
    EXPECT_EQ(Run("var g: TGadget;\nbegin g := TGadget.Create; g.Size := 4; Result := g.Grow(3) + g.Size; end."), "14");
    EXPECT_EQ(Run("var g;\nbegin g := TGadget.Create; g.Size := 4; Result := g.Grow(3) + g.Size; end."), "14");
}

// One row: the test name, a script, and the full error message including its line, column
// position.
struct ErrorRow {
    const char* name;
    const char* script;
    const char* expected;
};
void PrintTo(const ErrorRow& row, std::ostream* os) { PrintRow(os, row.name, row.script, row.expected); }

class PascalMembersCompileError : public PascalMembersTest, public ::testing::WithParamInterface<ErrorRow> {};

// Compiles only. The message of the compile error is compared whole, including its "Source
// position" line.
TEST_P(PascalMembersCompileError, Message) { EXPECT_EQ(CompileMessage(GetParam().script), GetParam().expected); }

// Each row triggers one compile-time check on a member of a known class or object: unknown names,
// argument counts against defaults, read or write access, calling or indexing a property, reading
// a procedure, the with and cast operands.
INSTANTIATE_TEST_SUITE_P(
    All, PascalMembersCompileError,
    ::testing::Values(
        ErrorRow{"UnknownMemberOfKnownClass", "var p: TPanel;\nbegin p := Panel;\nResult := p.Nope; end.",
                 "Unknown member identifier: 'Nope'.\r\nSource position: 3,18"},
        ErrorRow{"UnknownMethodOfKnownClass", "begin Panel.Nope(1); end.",
                 "Unknown member method: 'Nope'.\r\nSource position: 1,21"},
        ErrorRow{"MemberOfNonObject", "begin Result := Panel.Size.Value; end.",
                 "Object required to access member: 'Value'.\r\nSource position: 1,34"},
        ErrorRow{"UnknownIdentifier", "begin Result := Nowhere; end.",
                 "Unknown identifier or variable is not declared: 'Nowhere'.\r\nSource position: 1,25"},
        ErrorRow{"IncNeedsVariable", "begin Inc(3); end.", "Method 'Inc' expects variable reference.\r\nSource position: 1,11"},
        ErrorRow{"TooFewWithDefaults", "begin Result := Panel.Grow; end.",
                 "Not enough actual parameters for method 'Grow'. Expected 1 to 3 parameters.\r\nSource position: 1,28"},
        ErrorRow{"TooFew", "begin Result := Panel.Pair(1); end.",
                 "Not enough actual parameters for method 'Pair'. Expected 2 parameters.\r\nSource position: 1,31"},
        ErrorRow{"TooMany", "begin Result := Panel.Pair(1, 2, 3); end.",
                 "Too many parameters for method 'Pair'. Expected 2 parameters.\r\nSource position: 1,37"},
        ErrorRow{"WriteOnlyRead", "begin Result := Panel.WriteOnly; end.",
                 "Property 'WriteOnly' cannot be read.\r\nSource position: 1,33"},
        ErrorRow{"ReadOnlyWrite", "begin Panel.ReadOnly := 1; end.",
                 "Property 'ReadOnly' cannot be written.\r\nSource position: 1,22"},
        ErrorRow{"PropertyCalled", "begin Panel.Size; end.",
                 "Property 'Size' cannot be called as a method.\r\nSource position: 1,18"},
        ErrorRow{"PropertyIndexing", "begin Result := Panel.Size[1]; end.",
                 "Invalid array indexing for property 'Size'. Expected 0 dimensions.\r\nSource position: 1,31"},
        ErrorRow{"ProcedureRead", "begin Result := Panel.Reset; end.",
                 "Method 'Reset' not result any value.\r\nSource position: 1,29"},
        ErrorRow{"MemberOfNonObjectResult", "begin Result := Panel.Pair(1, 2).Size; end.",
                 "Method 'Pair' not result an object.\r\nSource position: 1,34"},
        ErrorRow{"MethodWithoutProcedure", "begin Result := Panel.Hollow; end.",
                 "Method 'Hollow' was not defined.\r\nSource position: 1,30"},
        ErrorRow{"AssignToMethod", "begin Panel.Grow := 1; end.",
                 "Assign to method 'Grow' is not allowed.\r\nSource position: 1,18"},
        ErrorRow{"MethodIndexation", "begin Result := Panel.Pair(1, 2)[0]; end.",
                 "Method indexation as an array is not supported.\r\nSource position: 1,37"},
        // A class name is a value only where a value is read.
        ErrorRow{"ClassAsStatement", "begin TPanel; end.",
                 "Unknown identifier or variable is not declared: 'TPanel'.\r\nSource position: 1,14"},
        ErrorRow{"WithNonObject", "begin with Panel.Size do Result := 1; end.",
                 "Object required in \"with\" clause.\r\nSource position: 1,22"},
        ErrorRow{"WithUnknownClass", "var o;\nbegin with o do Result := 1; end.",
                 "Undefined class in \"with\" clause. \r\nCast the expression to a known class or use a variable that "
                 "was declared with a defined class.\r\nSource position: 2,13"},
        ErrorRow{"MemberOfProcedure", "procedure P;\nbegin end;\nbegin P.Size := 1; end.",
                 "Object required to access member: 'Size'.\r\nSource position: 3,14"},
        ErrorRow{"CastOfNonObject", "begin Result := Panel.Size as TPanel; end.",
                 "Object required to cast to 'TPanel'.\r\nSource position: 1,37"}),
    RowName());

// A method call on an object carries its argument count in one byte whose largest value marks a
// property write: 254 arguments is the most such a call takes; one more is a compile error (read
// as a property write it would take one argument and leave the rest on the stack at every call).
TEST_F(PascalMembersTest, AMethodCallOnAnObjectTakesAtMost254Arguments) {
    // Returns how many arguments actually arrived, so the result shows none were lost or added.
    Callback count{[](TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(m.InputArgCount())); }};
    // All 255 parameters have defaults, so any count up to 255 passes the parameter-count check.
    // The 254 limit therefore comes from the one-byte argument count.
    panelClass->DefineMethod("Wide", 255, tkInteger, nullptr, count.Proc(), false, 255);
    // Builds a script that calls Wide on the given object with that many zero arguments inside a
    // 20-pass loop, then returns the last result.
    const auto program = [](const std::string& object, int arguments) {
        std::string list;
        for (int i = 0; i < arguments; ++i) list += i ? ", 0" : "0";
        return "var o, i, r;\nbegin o := Panel;\nfor i := 1 to 20 do r := " + object + ".Wide(" + list +
               "); Result := r; end.";
    };
    // Both the statically bound call through Panel and the late-bound call through o accept 254
    // arguments.
    EXPECT_EQ(Run(program("Panel", 254)), "254");
    EXPECT_EQ(Run(program("o", 254)), "254");
    for (const char* object : {"Panel", "o"}) {
        const std::string tooLong = program(object, 255);
        // The 1-based column of the 255th argument, the last one.
        const std::size_t column = tooLong.rfind(", 0)") + 2 - tooLong.rfind('\n');
        EXPECT_EQ(CompileMessage(tooLong),
                  "Too many arguments for method 'Wide': a method call on an object takes at most 254.\r\n"
                  "Source position: 3," + std::to_string(column))
            << object;
    }
}

// Compiles without error, then expects the run to throw. These rows reach members through an
// untyped variable, so their checks happen during execution.
class PascalMembersRuntimeError : public PascalMembersTest, public ::testing::WithParamInterface<ErrorRow> {};

TEST_P(PascalMembersRuntimeError, MessageWithPosition) { EXPECT_EQ(RunMessage(GetParam().script), GetParam().expected); }

// Late-bound members on a variable of no declared class, at line 2.
INSTANTIATE_TEST_SUITE_P(
    All, PascalMembersRuntimeError,
    ::testing::Values(
        ErrorRow{"UnknownRead", "var o;\nbegin o := Panel; Result := o.Nope; end.",
                 "Unknown property or method: 'Nope'.\r\nSource position: 2,35"},
        ErrorRow{"WriteOnlyRead", "var o;\nbegin o := Panel; Result := o.WriteOnly; end.",
                 "Property 'WriteOnly' cannot be readed.\r\nSource position: 2,40"},
        ErrorRow{"PropertyCalled", "var o;\nbegin o := Panel; o.Size; end.",
                 "Property 'Size' cannot be called as a method.\r\nSource position: 2,25"},
        ErrorRow{"ReadOnlyWrite", "var o;\nbegin o := Panel; o.ReadOnly := 1; end.",
                 "Property 'ReadOnly' cannot be written.\r\nSource position: 2,29"},
        ErrorRow{"AssignToMethod", "var o;\nbegin o := Panel; o.Grow := 1; end.",
                 "Assign to method 'Grow' is not allowed.\r\nSource position: 2,25"},
        ErrorRow{"LateBoundIndexesMissing", "var o;\nbegin o := Panel; Result := o.Items; end.",
                 "Invalid array indexing for property 'Items'. Expected 1 dimensions.\r\nSource position: 2,36"},
        ErrorRow{"LateBoundIndexesWithoutDefaultProperty", "var o;\nbegin o := Panel; o.Size[1] := 2; end.",
                 "Invalid array indexing for property 'Size'. Expected 0 dimensions.\r\nSource position: 2,28"},
        ErrorRow{"UnknownWrite", "var o;\nbegin o := Panel; o.Nope := 1; end.", "Unknown property: 'Nope'.\r\nSource position: 2,25"},
        ErrorRow{"TooFewWithDefaults", "var o;\nbegin o := Panel; o.Grow(); end.",
                 "Not enough actual parameters for method 'Grow'. Expected 1 to 3 parameters.\r\nSource position: 2,27"},
        ErrorRow{"TooFew", "var o;\nbegin o := Panel; o.Pair(1); end.",
                 "Not enough actual parameters for method 'Pair'. Expected 2 parameters.\r\nSource position: 2,28"},
        ErrorRow{"TooMany", "var o;\nbegin o := Panel; o.Pair(1, 2, 3); end.",
                 "Too many parameters for method 'Pair'. Expected 2 parameters.\r\nSource position: 2,34"},
        ErrorRow{"NotDefined", "var o;\nbegin o := Panel; o.Hollow(); end.",
                 "Method 'Hollow' was not defined.\r\nSource position: 2,29"},
        ErrorRow{"UnknownMethod", "var o;\nbegin o := Panel; o.Nope(1); end.", "Unknown method: 'Nope'.\r\nSource position: 2,28"},
        ErrorRow{"ReadOnNull", "var o;\nbegin o := Null; Result := o.Size; end.",
                 "Object or Record required to access property: 'Size'.\r\nSource position: 2,34"},
        ErrorRow{"WriteOnNull", "var o;\nbegin o := Null; o.Size := 1; end.",
                 "Object or Record required to access property: 'Size'.\r\nSource position: 2,24"},
        ErrorRow{"CallOnNull", "var o;\nbegin o := Null; o.Grow(1); end.",
                 "Object or Record required to access method: 'Grow'.\r\nSource position: 2,27"},
        ErrorRow{"WrongCast", "var o;\nbegin o := Panel; Result := o as TButton.Size; end.",
                 "Object is not of expected class 'TButton'.\r\nSource position: 2,40"},
        ErrorRow{"WithNilObject", "var p: TPanel;\nbegin p := Null; with p do Size := 1; end.",
                 "Object or Record required to access property: 'Size'.\r\nSource position: 2,32"}),
    RowName());

}  // namespace
}  // namespace dral
