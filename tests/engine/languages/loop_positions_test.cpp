// Where a loop's own instructions sit in the source: the test and the jump back of `for`,
// `while`, `repeat ... until` (Pascal) and `for ... next`, `do ... loop`, `while ... end while`
// (Basic) carry the line of the loop's header (the `for`, `while` or `until` word), never the
// line after the body or an empty line after the loop; and the compiled-code stream keeps every
// position as compiled.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/simplified_code.h"
#include "engine/languages/scripter_language.h"
#include "platform/byte_stream.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// One script and where its instructions must sit. jumpLines is a vector, so both the order and the
// number of jumps on each line count; codeLines is a set, so only which lines hold any instruction
// counts.
struct LoopRow {
    const char* name;
    TScriptLanguage language;
    const char* source;
    std::vector<std::int32_t> jumpLines;  // 1-based lines of the jumps, in list order
    std::set<std::int32_t> codeLines;     // every 1-based line that holds an instruction
};
// GoogleTest finds this overload by argument-dependent lookup and prints only the row's name for a
// failing case.
void PrintTo(const LoopRow& row, std::ostream* os) { PrintRow(os, row.name); }

// Only the plain jump and the two conditional jumps count, which is why a Pascal `for` shows two
// jumps in the table and `repeat ... until` shows one.
bool IsJump(TInstruction op) { return op == inJump || op == inJumpIfFalse || op == inJumpIfTrue; }

// Adds one so the result matches the 1-based line numbers written beside the sources in the table.
std::int32_t LineOf(const TSimplifiedCode* code) { return LineNumberFromInstruction(code) + 1; }

class LoopPositionsTest : public ::testing::TestWithParam<LoopRow> {
protected:
    // Everything runs in the constructor, so both tests find the row's script already compiled.
    // The script must be added and made current before CurrentScript can take its text.
    LoopPositionsTest() {
        // The Basic row uses n and i without declaring them.
        scripter->SetOptionExplicit(false);
        scripter->SetCurrentScript(scripter->AddScript(GetParam().language));
        SetSourceText(*scripter->CurrentScript(), GetParam().source);
        scripter->Compile();
    }

    // Initialized before the constructor body runs, so the body can use it.
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
};

TEST_P(LoopPositionsTest, TestsAndJumpsBackCarryTheHeaderLine) {
    std::vector<std::int32_t> jumps;
    std::set<std::int32_t> lines;
    std::ostringstream listing;
    // Walks the compiled instructions in list order until Next is null.
    for (const TSimplifiedCode* code = scripter->CurrentScript()->FirstInstruction(); code; code = code->Next) {
        if (IsJump(code->OpCode)) jumps.push_back(LineOf(code));
        lines.insert(LineOf(code));
        // Each instruction's line and numeric opcode, printed only when an expectation fails.
        listing << LineOf(code) << ' ' << static_cast<int>(code->OpCode) << '\n';
    }
    EXPECT_EQ(jumps, GetParam().jumpLines) << listing.str();
    EXPECT_EQ(lines, GetParam().codeLines) << listing.str();
}

TEST_P(LoopPositionsTest, TheCodeStreamKeepsEveryPosition) {
    // Records each instruction's position, then loads the compiled code stream into a new script
    // of the same scripter and expects the same positions in the same order. The vector comparison
    // also fails if the instruction count differs.
    TdiScript& compiled = *scripter->CurrentScript();
    std::vector<std::int32_t> positions;
    for (const TSimplifiedCode* code = compiled.FirstInstruction(); code; code = code->Next)
        positions.push_back(code->vDebugInfo);
    TdiScript* loaded = scripter->Scripts().Add();
    TMemoryStream stream(compiled.CodeStream().Bytes());
    loaded->LoadCodeFromStream(stream);
    std::vector<std::int32_t> read;
    for (const TSimplifiedCode* code = loaded->FirstInstruction(); code; code = code->Next)
        read.push_back(code->vDebugInfo);
    EXPECT_EQ(read, positions);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LoopPositionsTest,
    ::testing::Values(
        LoopRow{"PascalBodiesOnTheHeaderLine", slPascal,
                "var n, i;\n"                            // 1
                "begin n := 0;\n"                        // 2
                "  for i := 1 to 3 do n := n + i;\n"     // 3
                "\n"                                     // 4
                "  while n < 10 do n := n + 1;\n"        // 5
                "\n"                                     // 6
                "  repeat n := n - 1\n"                  // 7
                "  until n < 5;\n"                       // 8
                "\n"                                     // 9
                "  n := n * 2;\n"                        // 10
                "end.\n",                                // 11
                {3, 3, 5, 5, 8},
                {1, 2, 3, 5, 7, 8, 10, 11}},
        LoopRow{"PascalBodiesOnTheirOwnLines", slPascal,
                "var n, i;\n"                            // 1
                "begin n := 0;\n"                        // 2
                "  for i := 1 to 3 do\n"                 // 3
                "    n := n + i;\n"                      // 4
                "  while n < 10 do\n"                    // 5
                "  begin\n"                              // 6
                "    n := n + 1;\n"                      // 7
                "  end;\n"                               // 8
                "\n"                                     // 9
                "  n := n * 2;\n"                        // 10
                "end.\n",                                // 11
                {3, 3, 5, 5},
                {1, 2, 3, 4, 5, 7, 10, 11}},
        LoopRow{"BasicLoops", slBasic,
                "n = 0\n"                                // 1
                "for i = 1 to 3\n"                       // 2
                "  n = n + i\n"                          // 3
                "next\n"                                 // 4
                "\n"                                     // 5
                "do while n < 10\n"                      // 6
                "  n = n + 1\n"                          // 7
                "loop\n"                                 // 8
                "do\n"                                   // 9
                "  n = n - 1\n"                          // 10
                "loop until n < 5\n"                     // 11
                "while n < 8\n"                          // 12
                "  n = n + 1\n"                          // 13
                "end while\n"                            // 14
                "Main = n\n",                            // 15
                {2, 2, 6, 6, 11, 12, 12},
                {1, 2, 3, 6, 7, 10, 11, 12, 13, 15}}),
    RowName());

}  // namespace
}  // namespace dral
