// The quick form of linked code against the plain steps: the same Pascal programs run with it on
// and off give the same results, error texts (with their stack content) and positions; a
// breakpoint set or a pause asked for from the yield hook while a loop runs quick stops there.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/breakpoints.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "platform/exception.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/scripted_screen.h"

namespace dral {
namespace {

// What a run shows: the result's text or the error's text and position.
struct Outcome {
    std::string result;
    std::string error;
    std::int32_t line = 0;
    std::int32_t col = 0;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{result '" << o.result << "', error '" << o.error << "' @" << o.line << ":" << o.col << "}";
}

Outcome RunF(const char* source, bool quick) {
    auto scripter = TdiRarorezo::Create();
    SetSourceText(*scripter, source);
    scripter->Compile();
    TdiVirtualMachine& machine = *scripter->CurrentScript()->VirtualMachine();
    machine.SetQuickForm(quick);
    Outcome outcome;
    try {
        outcome.result = VarToStr(scripter->ExecuteSubroutine(u"F")).ToUtf8();
    } catch (const Exception& e) {
        outcome.error = e.Message().ToUtf8();
        outcome.line = machine.LastExceptionLine();
        outcome.col = machine.LastExceptionCol();
    }
    return outcome;
}

struct Program {
    const char* name;
    const char* source;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class QuickFormEquivalenceTest : public ::testing::TestWithParam<Program> {};

TEST_P(QuickFormEquivalenceTest, SameOutcomeWithAndWithoutTheQuickForm) {
    const Outcome plain = RunF(GetParam().source, false);
    const Outcome quick = RunF(GetParam().source, true);
    EXPECT_EQ(quick, plain);
}

const Program kPrograms[] = {
    {"IntegerLoopWithModAndStores",
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 1000 do s := (s + i mod 7) mod 1003;\n"
     " Result := s;\nend;\nbegin end."},
    {"SumLeavesThirtyTwoBits",
     "function F; var i, s;\nbegin s := 2147483000;\n for i := 1 to 1000 do s := s + i;\n"
     " Result := VarType(s) * 1000000000000 + s;\nend;\nbegin end."},
    {"SixtyFourBitOverflowGoesByTheRules",
     "function F; var a, b;\nbegin a := 9223372036854775807; b := a + 1;\n"
     " Result := VarToStr(b) + ' ' + IntToStr(VarType(b));\nend;\nbegin end."},
    {"ProductOverflow",
     "function F; var a;\nbegin a := 3037000500; a := a * a;\n"
     " Result := VarToStr(a) + ' ' + IntToStr(VarType(a));\nend;\nbegin end."},
    {"ModByZeroIsTheError",
     "function F; var i, s, z;\nbegin s := 0; z := 0;\n for i := 1 to 10 do\n"
     "   s := s + i mod z;\n Result := s;\nend;\nbegin end."},
    {"DivByMinusOne",
     "function F; var a, m;\nbegin a := -2147483648; m := -1;\n a := a div m;\n Result := a;\nend;\nbegin end."},
    {"MixedKindsInTheSameOperator",
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 10 do\n"
     "   if i mod 3 = 0 then s := s + 0.5 else s := s + i;\n Result := s;\nend;\nbegin end."},
    {"TextComparedWithInteger",
     "function F; var a;\nbegin a := 'x';\n if a < 3 then Result := 1 else Result := 2;\nend;\nbegin end."},
    {"ByReferenceArguments",
     "procedure P(var x; n);\nbegin x := x + n;\nend;\n"
     "function F; var i, s;\nbegin s := 0;\n for i := 1 to 5 do P(s, i);\n Result := s;\nend;\nbegin end."},
    {"ErrorThreeCallsDeep",
     "function C(n); var z;\nbegin z := 0;\n Result := n div z;\nend;\n"
     "function B(n);\nbegin Result := C(n + 1) + 1;\nend;\n"
     "function A(n);\nbegin Result := B(n * 2) + 1;\nend;\n"
     "function F;\nbegin Result := A(3);\nend;\nbegin end."},
    {"ForLoopToTheLargestValue",
     "function F; var i, s;\nbegin s := 0;\n for i := 9223372036854775805 to 9223372036854775807 do s := s + 1;\n"
     " Result := s;\nend;\nbegin end."},
    {"RecursionToTheStackLimit",
     "function R(n);\nbegin Result := R(n + 1) + 1;\nend;\n"
     "function F;\nbegin Result := R(0);\nend;\nbegin end."},
    {"RecursionCaught",
     "function R(n);\nbegin Result := R(n + 1) + 1;\nend;\n"
     "function F;\nbegin try Result := R(0); except Result := 'caught'; end;\nend;\nbegin end."},
    {"FibonacciComparisonsAndResults",
     "function Fib(n);\nbegin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\nend;\n"
     "function F;\nbegin Result := Fib(15);\nend;\nbegin end."},
};

INSTANTIATE_TEST_SUITE_P(Programs, QuickFormEquivalenceTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// An endless counting loop on line 3 and the line after it that it never reaches.
constexpr const char* kEndless =
    "var i, j;\n"
    "begin i := 0; j := 0;\n"
    "  while i >= 0 do i := (i + 1) mod 1000;\n"
    "  j := 1;\n"
    "end.\n";

class QuickFormDebugTest : public ::testing::Test {
protected:
    testing::ScriptedScreen screen;
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    std::vector<std::int32_t> pausedAt;
    std::int32_t yields = 0;
    std::function<void(TdiVirtualMachine&)> onYield;

    static void Hook(void* self, TdiVirtualMachine& m) {
        auto* test = static_cast<QuickFormDebugTest*>(self);
        ++test->yields;
        if (test->onYield) test->onYield(m);
    }

    TdiVirtualMachine& Machine() { return *scripter->CurrentScript()->VirtualMachine(); }

    void Load(const char* text) {
        SetSourceText(*scripter->CurrentScript(), text);
        scripter->Compile();
        Machine().SetYieldHook({&Hook, this}, 1000, std::chrono::milliseconds(0));
    }

    // At the pause: note the line, then halt.
    void HaltAtPause() {
        screen.events.push_back([this] {
            pausedAt.push_back(scripter->DebugExecutionLine());
            scripter->Halt();
        });
    }
};

TEST_F(QuickFormDebugTest, BreakpointSetFromTheYieldHookStopsTheQuickLoopOnItsLine) {
    Load(kEndless);
    onYield = [this](TdiVirtualMachine& m) {
        if (yields == 3) m.DebugToggleBreakLine(3);
    };
    HaltAtPause();
    EXPECT_NO_THROW(scripter->Execute());
    ASSERT_EQ(pausedAt.size(), 1u);
    EXPECT_EQ(pausedAt[0], 3);
    EXPECT_EQ(yields, 3);
}

TEST_F(QuickFormDebugTest, PauseFromTheYieldHookStopsAnEndlessQuickLoop) {
    Load(kEndless);
    onYield = [](TdiVirtualMachine& m) { m.SetPaused(true); };
    HaltAtPause();
    EXPECT_NO_THROW(scripter->Execute());
    ASSERT_EQ(pausedAt.size(), 1u);
    EXPECT_EQ(pausedAt[0], 3);
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(VarToInteger(Machine().StackSlot(1)), 0);
}

}  // namespace
}  // namespace dral
