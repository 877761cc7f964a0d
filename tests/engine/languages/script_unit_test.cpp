// The compile driver of a script unit through a small dialect: a grammar of global declarations
// and assignments whose handlers emit code through the unit's code-building operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/error_texts.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/grammar_script.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Tests the compile driver of a script unit with a test dialect built on the grammar-script base
// class. TestDialectScript loads the grammar in its constructor and binds member handlers to rule
// indexes; during a compile the parser calls these handlers, which declare variables and append
// instructions to the unit being built. CompileDriverTest registers the dialect's factory with a
// TdiScripts collection whose host demands explicit declarations, then adds one unit. The tests
// compile, silently compile, check error messages and positions, walk the emitted instruction
// list, and count calls to the dialect's Clear.
UString U(std::string_view text) { return UString::FromUtf8(text); }

// Rule indexes follow the grammar's lines.
enum Rule { rUnit, rStmt, rDecl, rAssign, rValue, rTarget, rRef, rName, rNumber, rId };

// The order of these lines must match the Rule enum, because Bind reaches each non-terminal
// through NoTerminals()[rule].
const char16_t* const kGrammar[] = {
    u"<unit>:[( <stmt>)] ",
    u"<stmt>:{<decl>|<assign>}",
    u"<decl>:\"var\"~ <name> \";\"",
    u"<assign>:<target> \":=\" <value> \";\"",
    u"<value>:{<number>|<ref>}",
    u"<target>:<id>",
    u"<ref>:<id>",
    u"<name>:<id>",
    u"<number>:#[(#)]",
    u"<id>:{@|_}[({@|#|_})]",
};

// `var x;` declares a global, `x := 1;` and `x := y;` assign; everything runs as global code.
class TestDialectScript : public TdiGrammarScript {
public:
    explicit TestDialectScript(TdiScripts& collection) : TdiGrammarScript(collection) {
        TStringList grammar;
        // SetGrammar has to run before any Bind call, because the non-terminals that Bind indexes
        // exist only once the grammar is set.
        for (const char16_t* line : kGrammar) grammar.Add(line);
        SyntaxParser().SetGrammar(grammar);
        // Only the unit rule has a before handler: the main routine and the global-prepare
        // instruction must exist before any statement handler appends code.
        Bind(rUnit, MakeCallback<&TestDialectScript::BeforeUnit>(this),
             MakeCallback<&TestDialectScript::AfterUnit>(this));
        Bind(rDecl, {}, MakeCallback<&TestDialectScript::AfterDecl>(this));
        Bind(rAssign, {}, MakeCallback<&TestDialectScript::AfterAssign>(this));
        Bind(rTarget, {}, MakeCallback<&TestDialectScript::AfterTarget>(this));
        Bind(rRef, {}, MakeCallback<&TestDialectScript::AfterRef>(this));
        Bind(rNumber, {}, MakeCallback<&TestDialectScript::AfterNumber>(this));
    }

    static std::unique_ptr<TdiScript> Create(TdiScripts& collection) {
        return std::make_unique<TestDialectScript>(collection);
    }

    // For example, "x" and "1" give "x := 1;".
    UString EncodeSingleAssign(const UString& variable, const UString& expression) override {
        return variable + U(" := ") + expression + U(";");
    }

    // Resets the dialect's own state after the unit's.
    void Clear() override {
        // The base state is cleared first; globalPrepare_ pointed into the cleared code, so it is
        // dropped. The clears counter lets a test see that every Clear goes through the dialect.
        TdiScript::Clear();
        globalPrepare_ = nullptr;
        ++clears;
    }

    int clears = 0;

private:
    // An empty callback ({}) leaves that scan event without a handler.
    void Bind(Rule rule, TNodeScanProc before, TNodeScanProc after) {
        SyntaxParser().NoTerminals()[rule]->AssignNodeScanningEvents(before, after);
    }
    static UString Token(TNoTerminalNode& node) { return UString(node.StrToken()); }

    void BeforeUnit(TNoTerminalNode&) {
        // The main routine is made the current routine, so later DeclareVariable and
        // AppendInstruction calls build into it. The prepare instruction is kept so AfterUnit can
        // patch it.
        TdiRoutineInfo* main = ScriptInfo().DeclareRoutine(U("main"), nullptr, false);
        ScriptInfo().SetMainRoutine(main);
        SetCurrentRoutine(main);
        globalPrepare_ = AppendInstruction(inGlobalPrepare);
    }
    // This runs after every declaration, so the count is final. In the first test, two vars give
    // vInteger 2.
    void AfterUnit(TNoTerminalNode&) { globalPrepare_->vInteger = ScriptInfo().Globals().Count(); }
    void AfterDecl(TNoTerminalNode& node) {
        TNoTerminalNode* name = node.Nodes.FindByNoTerminalName(u"name");
        // The name child's position is passed for error reporting.
        DeclareVariable(Token(*name), -1, moNone, true, name->InputInitialPos());
    }
    // The target's handler runs before the value's pushes are emitted, so the name waits on the
    // identifier stack until AfterAssign pops it.
    void AfterTarget(TNoTerminalNode& node) { StackPush(stIdentifierList, ScriptValue::Text(Token(node))); }
    void AfterRef(TNoTerminalNode& node) {
        TdiVariableInfo* variable = RegisterVariableReference(Token(node));
        // A null result emits no push.
        if (!variable) return;
        // The opcode depends on whether the variable is global. The index, name and input position
        // are stored on the push instruction.
        TSimplifiedCode* push = AppendInstruction(variable->Global() ? inPushGlobalVar : inPushVar);
        push->vInteger = variable->VarIndex();
        push->vString = variable->VarName();
        push->vDebugInfo = node.InputInitialPos();
    }
    void AfterNumber(TNoTerminalNode& node) {
        TSimplifiedCode* push = AppendInstruction(inPushInteger);
        push->SetInt64(std::stoll(Utf16ToUtf8(node.StrToken())));
        push->vDebugInfo = node.InputInitialPos();
    }
    void AfterAssign(TNoTerminalNode&) {
        // By now the value's push instruction is already appended. The store is emitted after it.
        UString name = StackPopAsString(stIdentifierList);
        // A null result emits no store. With the explicit host, an undeclared name is reported as
        // an error, not stored.
        if (TdiVariableInfo* variable = RegisterVariableReference(name)) OptimizeStoreVar(variable, false);
    }

    // Set by BeforeUnit and patched by AfterUnit. It is valid only between those calls and is
    // reset by Clear.
    TSimplifiedCode* globalPrepare_ = nullptr;
};

class ExplicitHost : public TdiScriptHost {
public:
    // This makes names without a var declaration compile errors.
    bool OptionExplicit() const override { return true; }
};

class CompileDriverTest : public ::testing::Test {
protected:
    ExplicitHost host;
    TdiScripts scripts{nullptr, &host};
    TestDialectScript* unit = nullptr;

    void SetUp() override {
        // The factory must be set before Add, so Add creates a TestDialectScript. The static_cast
        // relies on that.
        scripts.SetScriptClass(&TestDialectScript::Create);
        unit = static_cast<TestDialectScript*>(scripts.Add());
    }
    void SetText(std::u16string_view text) {
        TStringList lines;
        lines.SetText(text);
        unit->SetSourceCode(lines);
    }
    // MessageOf runs the compile and returns the text of the EdiCompileError it raises.
    std::string CompileMessage() { return MessageOf<EdiCompileError>([&] { unit->Compile(); }); }
};

TEST_F(CompileDriverTest, CompilesAndRunsGlobalCode) {
    SetText(u"var a;\r\nvar b;\r\na := 5;\r\nb := a;");
    unit->Compile();
    EXPECT_TRUE(unit->Compiled());
    EXPECT_TRUE(unit->SilentCompiled());
    EXPECT_TRUE(unit->ExpandedDebugInfo());
    EXPECT_EQ(unit->ScriptInfo().CodeSize(), unit->CodeLine() + 1);
    // Stores into globals never fold the push before them.
    std::vector<TInstruction> ops;
    // The expected sequence is: prepare, push 5, store a, push a, store b.
    for (TSimplifiedCode* code = unit->FirstInstruction(); code; code = code->Next) ops.push_back(code->OpCode);
    EXPECT_EQ(ops, (std::vector<TInstruction>{inGlobalPrepare, inPushInteger, inStoreGlobalVar,
                                              inPushGlobalVar, inStoreGlobalVar}));
    EXPECT_EQ(unit->FirstInstruction()->vInteger, 2);
    // The name was declared as "b". Looking it up as "B" relies on the lookup ignoring case.
    TdiVariableInfo* b = unit->ScriptInfo().Globals().FindByName(U("B"));
    ASSERT_NE(b, nullptr);
    // Compile alone has run the global code, so b holds a's value 5.
    EXPECT_EQ(VarToInteger(b->GetValue()), 5);
}

TEST_F(CompileDriverTest, NamedUnitCompileErrorNamesUnitAndPosition) {
    unit->SetUnitName(U("X"));
    SetText(u"var a;\r\nb := 1;");
    // The handler reports at the end of the assignment: column 7 of "b := 1;".
    EXPECT_EQ(CompileMessage(), "Unit X: Undeclared variable 'b'.\r\nSource position: 2,7");
    EXPECT_FALSE(unit->Compiled());
}

TEST_F(CompileDriverTest, SyntaxErrorAtFurthestPositionMinusOne) {
    SetText(u"var a;\r\na := ;");
    std::int32_t maxInputPos = 0;
    unit->Parser().CheckLanguage(maxInputPos);
    std::int32_t row = 0;
    std::int32_t col = 0;
    // The expected position is the one just before the parser's furthest input position, converted
    // to row and column.
    GetRowColFromStrings(unit->Parser().Strings(), maxInputPos - 1, row, col);
    EXPECT_EQ(CompileMessage(), "Syntax error.\r\nSource position: " + std::to_string(row) + "," +
                                    std::to_string(col));
    EXPECT_EQ(row, 2);
}

TEST_F(CompileDriverTest, SilentCompileOfUndeclaredNameRaisesNothing) {
    SetText(u"b := 1;\r\nthis is no statement");
    EXPECT_NO_THROW(unit->SilentCompile());
    EXPECT_FALSE(unit->Compiled());
    EXPECT_TRUE(unit->SilentCompiled());
    // Once the silent compile has finished, the unit is no longer in silent compilation.
    EXPECT_FALSE(unit->SilentCompilation());
    // The undeclared name became a local of the routine being compiled.
    EXPECT_NE(unit->ScriptInfo().MainRoutine()->VariableByName(U("b")), nullptr);
    // The next run compiles it normally, and so reports the error.
    EXPECT_THROW(unit->VirtualMachine()->Execute(), EdiCompileError);
}

TEST_F(CompileDriverTest, EveryCompileAndSourceChangeClearsThroughTheDialect) {
    const int before = unit->clears;
    SetText(u"var a;");
    // Setting the source clears once, and Compile clears again.
    EXPECT_EQ(unit->clears, before + 1);
    unit->Compile();
    EXPECT_EQ(unit->clears, before + 2);
    EXPECT_EQ(unit->ScriptInfo().Globals().Count(), 1);
}

TEST_F(CompileDriverTest, PositionsBeforeAndAfterExpansionGiveTheSameRow) {
    SetText(u"var a;\r\nvar b;\r\n\r\n  b := 7;");
    unit->SilentCompile();
    TSimplifiedCode* store = unit->LastInstruction();
    std::int32_t rowBefore = 0;
    std::int32_t colBefore = 0;
    unit->GetRowColFromInst(store, rowBefore, colBefore);
    unit->ExpandDebugInfo(false);
    std::int32_t rowAfter = 0;
    std::int32_t colAfter = 0;
    unit->GetRowColFromInst(store, rowAfter, colAfter);
    EXPECT_EQ(rowBefore, 4);
    EXPECT_EQ(rowAfter, 4);
    EXPECT_EQ(colBefore, 9);
    EXPECT_EQ(colAfter, 9);
}

TEST_F(CompileDriverTest, EachUnitsHandlersBuildIntoThatUnit) {
    // Each unit binds its handlers to itself through this, so the second unit's code and globals
    // stay separate from the first unit's.
    auto* other = static_cast<TestDialectScript*>(scripts.Add());
    SetText(u"var a;\r\na := 1;");
    TStringList lines;
    lines.SetText(u"var p;\r\nvar q;\r\nq := 2;");
    other->SetSourceCode(lines);
    unit->Compile();
    other->Compile();
    EXPECT_EQ(unit->ScriptInfo().Globals().Count(), 1);
    EXPECT_EQ(other->ScriptInfo().Globals().Count(), 2);
    EXPECT_EQ(VarToInteger(unit->ScriptInfo().Globals().FindByName(U("a"))->GetValue()), 1);
    EXPECT_EQ(VarToInteger(other->ScriptInfo().Globals().FindByName(U("q"))->GetValue()), 2);
}

TEST_F(CompileDriverTest, FindByUnitNameFoldsCase) {
    unit->SetUnitName(U("MyUnit"));
    // This adds an unnamed unit, so the lookup has more than one unit to search.
    scripts.Add();
    EXPECT_EQ(scripts.FindByUnitName(U("MYUNIT")), unit);
    EXPECT_EQ(scripts.FindByUnitName(U("Other")), nullptr);
}

}  // namespace
}  // namespace dral
