// Code building on hand-built lists: instruction list, labels and references, member references,
// source positions, compile stacks, linking of jump and call targets, and the listing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "code_assembler.h"
#include "engine/core/code_dump.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/kept_blocks.h"
#include "engine/core/recycling_memory.h"
#include "engine/core/script_code.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/shared_texts.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "platform/utf.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

TEST(InstructionSet, NamesOrdinalsAndShortNames) {
    EXPECT_EQ(kInstructionCount, 83);
    EXPECT_EQ(InstructionName(inPrepare), "inPrepare");
    EXPECT_EQ(InstructionName(inCopyGlobalVar), "inCopyGlobalVar");
    EXPECT_EQ(InstructionShortName(inOperDiv), "OperDiv");
    EXPECT_EQ(InstructionShortName(inSwap2), "Swap2");
    EXPECT_EQ(InfoOf(inOperAdd).Pops, 2);
    EXPECT_EQ(InfoOf(inOperAdd).Pushes, 1);
    EXPECT_EQ(InfoOf(inCall).Pops, kVariableEffect);
}

TEST(SourcePosition, PacksLineAndColumnAndDecodesZeroBased) {
    std::int32_t packed = PackSourcePosition(3, 1);
    EXPECT_EQ(packed, 3 + (1 << 20));
    EXPECT_EQ(LineNumberFromDebugInfo(packed), 2);
    EXPECT_EQ(ColNumberFromDebugInfo(packed), 0);
    TSimplifiedCode code;
    code.vDebugInfo = PackSourcePosition(5, 3);
    EXPECT_EQ(LineNumberFromInstruction(&code), 4);
    EXPECT_EQ(ColNumberFromInstruction(&code), 2);
    EXPECT_EQ(LineNumberFromInstruction(nullptr), -1);
    EXPECT_EQ(ColNumberFromInstruction(nullptr), -1);
    // The largest column still decodes (bits 20-31 read unsigned).
    EXPECT_EQ(ColNumberFromDebugInfo(PackSourcePosition(1, 4095)), 4094);
}

// A line or column past its field stays at the field's largest value: a wrapped one would name
// an early line or column (and a breakpoint there would stop at the far one too).
TEST(SourcePosition, PositionsPastTheirFieldsStayAtTheLargestValue) {
    struct Row {
        const char* label;
        std::int32_t line, column, expectedLine, expectedColumn;  // 1-based
    };
    for (const Row& row : {Row{"Column4096", 7, 4096, 7, 4095}, Row{"ColumnPastTwoFields", 7, 8192 + 5, 7, 4095},
                           Row{"Line2To20", 1 << 20, 3, 0xFFFFF, 3},
                           Row{"LinePastTheField", (1 << 20) + 5, 3, 0xFFFFF, 3}}) {
        const std::int32_t packed = PackSourcePosition(row.line, row.column);
        EXPECT_EQ(LineNumberFromDebugInfo(packed) + 1, row.expectedLine) << row.label;
        EXPECT_EQ(ColNumberFromDebugInfo(packed) + 1, row.expectedColumn) << row.label;
    }
}

TEST(SourcePosition, ExecutableInstructions) {
    ScriptCode script;
    TSimplifiedCode* first = script.AppendInstruction(inGlobalPrepare);
    TSimplifiedCode* prepare = script.AppendInstruction(inPrepare);
    TSimplifiedCode* push = script.AppendInstruction(inPushVar);
    EXPECT_FALSE(InstructionIsExecutable(first, nullptr));
    EXPECT_FALSE(InstructionIsExecutable(first, first));
    EXPECT_FALSE(InstructionIsExecutable(first, prepare));
    EXPECT_TRUE(InstructionIsExecutable(first, push));
}

TEST(OperandCell, SharesEightBytesLikeCompiledCode) {
    TSimplifiedCode code;
    code.SetInteger2(7);
    code.SetInteger3(-1);
    EXPECT_EQ(code.vInteger2(), 7);
    EXPECT_EQ(code.vInteger3(), -1);
    EXPECT_EQ(code.valueUInt64(), 0xFFFFFFFF00000007u);
    code.SetDouble(1.5);
    EXPECT_EQ(code.vDouble(), 1.5);
    code.SetInt64(-2);
    EXPECT_EQ(code.valueUInt64(), 0xFFFFFFFFFFFFFFFEu);
}

TEST(InstructionList, AppendRemoveAndMoveToTheEnd) {
    ScriptCode script;
    EXPECT_EQ(script.CodeLine(), -1);
    TSimplifiedCode* a = script.AppendInstruction(inPushVar);
    TSimplifiedCode* b = script.AppendInstruction(inPushInteger);
    TSimplifiedCode* c = script.AppendInstruction(inOperAdd);
    EXPECT_EQ(script.CodeLine(), 2);
    EXPECT_EQ(b->vInteger, 0);
    EXPECT_EQ(b->Next, c);
    // Move b to the end: remove c, remove b, append c, append b.
    TSimplifiedCode* removedC = script.RemoveLastInstruction();
    TSimplifiedCode* removedB = script.RemoveLastInstruction();
    EXPECT_EQ(removedC, c);
    EXPECT_EQ(removedB, b);
    EXPECT_EQ(script.LastInstruction(), a);
    script.AppendInstruction(removedC);
    removedC->Next = nullptr;
    script.AppendInstruction(removedB);
    removedB->Next = nullptr;
    EXPECT_EQ(script.CodeLine(), 2);
    EXPECT_EQ(a->Next, c);
    EXPECT_EQ(c->Next, b);
    EXPECT_EQ(script.LastInstruction(), b);
    // Records stay where they are while the list grows.
    for (int i = 0; i < 1000; ++i) script.AppendInstruction(inDrop);
    EXPECT_EQ(a->OpCode, inPushVar);
    script.DisposeCode();
    EXPECT_EQ(script.FirstInstruction(), nullptr);
    EXPECT_EQ(script.CodeLine(), -1);
}

// Reset ends every record at once; Recycle ends each as its slot is handed out again, and the
// records the next code leaves over at the next Recycle or Reset. Both hand out default records
// and keep only the chunks the last code filled (LeakSanitizer checks that every text goes).
// Chunks double in size up to the largest, so the records run past that point.
TEST(InstructionList, ArenaRefillsItsChunksWithFreshRecordsAfterAResetOrARecycle) {
    constexpr std::size_t first = InstructionArena::kFirstChunk;
    constexpr std::size_t largest = InstructionArena::kLargestChunk;
    std::size_t growing = 0;  // records in the chunks smaller than the largest
    std::size_t growingChunks = 0;
    for (std::size_t size = first; size < largest; size *= 2, ++growingChunks) growing += size;
    for (const bool recycle : {false, true}) {
        SCOPED_TRACE(recycle ? "Recycle" : "Reset");
        InstructionArena arena;
        const auto startOver = [&] { recycle ? arena.Recycle() : arena.Reset(); };
        const std::size_t manyRecords = growing + largest + 5;
        std::vector<TSimplifiedCode*> records;
        for (std::size_t i = 0; i < manyRecords; ++i) {
            TSimplifiedCode* code = arena.Allocate();
            code->OpCode = inPushString;
            code->vInteger = static_cast<std::int32_t>(i);
            code->vString = U("a name long enough to need a block of its own");
            code->SetString2(U("TSomeClass"));
            code->Literal = ScriptValue::Text(U("literal text"));
            records.push_back(code);
        }
        // No two records share a slot.
        for (std::size_t i = 0; i < manyRecords; ++i) ASSERT_EQ(records[i]->vInteger, static_cast<std::int32_t>(i));
        EXPECT_EQ(arena.ChunkCount(), growingChunks + 2);
        startOver();
        EXPECT_EQ(arena.Size(), 0u);
        EXPECT_EQ(arena.ChunkCount(), growingChunks + 2);  // kept for the next records

        // The reused memory hands out default records, and a smaller list keeps only its chunks.
        const std::size_t fewRecords = first + 1;
        for (std::size_t i = 0; i < fewRecords; ++i) {
            const TSimplifiedCode* code = arena.Allocate();
            EXPECT_EQ(code->OpCode, inPrepare);
            EXPECT_EQ(code->vInteger, 0);
            EXPECT_EQ(code->Next, nullptr);
            EXPECT_TRUE(code->vString.IsEmpty());
            EXPECT_EQ(code->Extra.Get(), nullptr);
            EXPECT_TRUE(code->Literal.IsEmpty());
        }
        EXPECT_EQ(arena.ChunkCount(), growingChunks + 2);
        startOver();
        EXPECT_EQ(arena.ChunkCount(), 2u);
        arena.Allocate()->vString = U("left to the destructor");
    }
}

// The table grows through several sizes and refiles the texts it keeps when it drops the others:
// each text is still found as the one string it was.
TEST(InstructionTexts, OneStringPerTextThroughGrowthAndDrops) {
    SharedTexts texts;
    const auto name = [](int i) { return Utf8ToUtf16("Name" + std::to_string(i)); };
    std::vector<UString> held;
    constexpr int kTexts = 5000;
    for (int i = 0; i < kTexts; ++i) {
        UString text = texts.Get(name(i));
        if (i % 3 == 0) held.push_back(text);
    }
    ASSERT_EQ(texts.Count(), static_cast<std::size_t>(kTexts));
    for (int i = 0; i < kTexts; i += 3) ASSERT_EQ(texts.Get(name(i)).Rep(), held[static_cast<std::size_t>(i / 3)].Rep());

    texts.DropUnused();
    ASSERT_EQ(texts.Count(), held.size());
    for (const UString& text : held) ASSERT_EQ(texts.Get(text.View()).Rep(), text.Rep());
    EXPECT_EQ(texts.Count(), held.size());
    EXPECT_EQ(texts.Get(name(1)), U("Name1"));  // dropped: made again
    EXPECT_EQ(texts.Count(), held.size() + 1);
}

TEST(Labels, ReferencesBeforeAndAfterDefinitionWithoutRegardToCase) {
    ScriptCode script;
    script.DefineReferenceAddress(U("Start"));  // before any instruction: index 0
    TSimplifiedCode* back = script.AppendInstruction(inJump);
    EXPECT_EQ(script.RegisterReference(U("START")), 0);
    EXPECT_EQ(back->vInteger, 0);
    TSimplifiedCode* fwd1 = script.AppendInstruction(inJump);
    EXPECT_EQ(script.RegisterReference(U("later")), 0);
    TSimplifiedCode* fwd2 = script.AppendInstruction(inJumpIfFalse);
    script.RegisterReference(U("Later"));
    script.AppendInstruction(inDrop);
    script.DefineReferenceAddress(U("LATER"));
    EXPECT_EQ(fwd1->vInteger, 4);
    EXPECT_EQ(fwd2->vInteger, 4);
    EXPECT_EQ(script.FindLabelSpec(U("later"))->Address, 3);
    EXPECT_TRUE(script.FindLabelSpec(U("later"))->Refs.empty());
    EXPECT_EQ(script.LabelSpecs().size(), 2u);
}

// At the end of a routine its own labels leave the index by name and the list, so that both hold
// one routine's labels rather than the unit's; a label anything may still name stays, in order,
// found by its name where it moved to.
TEST(Labels, ARoutinesResolvedCompilerLabelsLeaveTheIndex) {
    ScriptCode script;
    script.DefineReferenceAddress(U("Outer"));  // made before the routine's first label
    const std::size_t first = script.LabelCount();
    script.AppendInstruction(inJumpIfFalse);
    script.RegisterReference(U("@EndIf1"));
    script.AppendInstruction(inDrop);
    script.DefineReferenceAddress(U("@EndIf1"));
    script.DefineReferenceAddress(U("@Unused2"));
    TSimplifiedCode* pending = script.AppendInstruction(inJump);
    script.RegisterReference(U("@Pending3"));
    script.AppendInstruction(inCall);
    script.RegisterReference(U("Later"));
    script.DefineReferenceAddress(U("Nested"));
    script.ForgetResolvedLabels(first);

    EXPECT_EQ(script.FindLabelSpec(U("@EndIf1")), nullptr);
    EXPECT_EQ(script.FindLabelSpec(U("@unused2")), nullptr);
    for (const char* kept : {"Outer", "@Pending3", "Later", "Nested"}) {
        EXPECT_NE(script.FindLabelSpec(U(kept)), nullptr) << kept;
    }
    ASSERT_EQ(script.LabelSpecs().size(), 4u);
    EXPECT_EQ(script.LabelSpecs()[1].Name, u"@Pending3");
    EXPECT_EQ(script.FindLabelSpec(U("@pending3")), &script.LabelSpecs()[1]);
    EXPECT_EQ(script.FindLabelSpec(U("later")), &script.LabelSpecs()[2]);
    EXPECT_EQ(script.FindLabelSpec(U("nested")), &script.LabelSpecs()[3]);
    // The moved references still resolve into their instructions.
    script.DefineReferenceAddress(U("@Pending3"));
    EXPECT_EQ(pending->vInteger, 4);
    // A call to a routine placed earlier in the routine still resolves at once.
    script.AppendInstruction(inCall);
    EXPECT_EQ(script.RegisterReference(U("nested")), 4);
}

// The labels' memory hands a small piece given back out again for a request of its size class;
// a large piece stays where it is until the memory goes.
TEST(Labels, TheirMemoryReusesSmallPiecesGivenBack) {
    KeptBlocks blocks;
    RecyclingMemory memory(&blocks);
    void* name = memory.allocate(40);
    void* refs = memory.allocate(16);
    memory.deallocate(name, 40);
    memory.deallocate(refs, 16);
    EXPECT_EQ(memory.allocate(33), name);  // 33 to 48 bytes share a class with 40
    EXPECT_EQ(memory.allocate(16), refs);
    EXPECT_NE(memory.allocate(16), refs);
    void* large = memory.allocate(4096);
    memory.deallocate(large, 4096);
    EXPECT_NE(memory.allocate(4096), large);
}

TEST(Labels, UnresolvedCallIsAnUnknownSubroutineCompileError) {
    ScriptCode script;
    script.AppendInstruction(inPrepare);
    TSimplifiedCode* call = script.AppendInstruction(inCall);
    call->vDebugInfo = PackSourcePosition(4, 2);
    script.RegisterReference(U("Missing"));
    script.AppendInstruction(inCall);
    script.RegisterReference(U("Missing"));
    try {
        script.SolveUndefinedReferences();
        ADD_FAILURE() << "no error";
    } catch (const EdiCompileError& e) {
        EXPECT_EQ(e.Message().ToUtf8(),
                  "Unknown method ou subroutine: 'Missing'.\r\nSource position: 4,2");
    }
}

TEST(MemberReference, EncodesKindMemberAndClass) {
    TSimplifiedCode code;
    ScriptCode::SetMemberRef(&code, mrkMethodCall, 5, 9, U("TFoo"));
    EXPECT_EQ(code.vSave2(), 3 + (5 << 2) + (9 << 17));
    EXPECT_EQ(MemberRefKind(code.vSave2()), mrkMethodCall);
    EXPECT_EQ(MemberRefIndex(code.vSave2()), 5);
    EXPECT_EQ(MemberRefClass(code.vSave2()), 9);
    EXPECT_EQ(code.vString2().ToUtf8(), "TFoo");
    EXPECT_FALSE(MemberRefIsLateBound(code.vSave2()));
    ScriptCode::SetLateBoundRef(&code, mrkPropertyRead);
    EXPECT_EQ(code.vSave2(), 1);
    EXPECT_TRUE(MemberRefIsLateBound(code.vSave2()));
    // Index 0 of class 0 encodes as the kind alone, which reads as late-bound.
    EXPECT_TRUE(MemberRefIsLateBound(EncodeMemberRef(mrkPropertyWrite, 0, 0)));
}

// The rarely used fields live in a side record: only a value other than the default makes one,
// a copied instruction (as a breakpoint keeps its original) carries its own copy, and a record
// once made keeps every field it is given.
TEST(InstructionExtraFields, DefaultsMakeNoRecordAndCopiesAreDeep) {
    TSimplifiedCode code;
    code.SetPointer2(nullptr);
    code.SetSave2(0);
    code.SetString2(UString());
    code.SetRoutineTarget(nullptr);
    EXPECT_EQ(code.Extra.Get(), nullptr);
    EXPECT_EQ(code.vPointer2(), nullptr);
    EXPECT_EQ(code.vSave2(), 0);
    EXPECT_TRUE(code.vString2().IsEmpty());
    EXPECT_EQ(code.RoutineTarget(), nullptr);

    TSimplifiedCode target;
    code.SetString2(U("TFoo"));
    code.SetPointer2(&target);
    code.SetRoutineTarget(&target);
    code.SetSave2(7);
    ASSERT_NE(code.Extra.Get(), nullptr);
    TSimplifiedCode copy = code;
    EXPECT_NE(copy.Extra.Get(), code.Extra.Get());
    EXPECT_EQ(copy.vString2().ToUtf8(), "TFoo");
    EXPECT_EQ(copy.vPointer2(), &target);
    EXPECT_EQ(copy.RoutineTarget(), &target);
    EXPECT_EQ(copy.vSave2(), 7);
    // Back to the defaults on the original: the copy keeps its values.
    code.SetPointer2(nullptr);
    code.SetSave2(0);
    EXPECT_EQ(code.vPointer2(), nullptr);
    EXPECT_EQ(code.vSave2(), 0);
    EXPECT_EQ(copy.vPointer2(), &target);
    EXPECT_EQ(copy.vSave2(), 7);
    copy = TSimplifiedCode();
    EXPECT_EQ(copy.Extra.Get(), nullptr);
}

TEST(CompileStacks, IndexesDelimitersAndEmptyPops) {
    ScriptCode script;
    script.StackPush(stContext, ScriptValue::Integer(1));
    script.StackPush(stContext, ScriptValue::Integer(2));
    EXPECT_EQ(script.GetStack(stContext)->Index, 1);
    script.StackPush(stContext, ScriptValue::Null());
    EXPECT_EQ(script.GetStack(stContext)->Index, -1);
    EXPECT_TRUE(script.StackDelimitterFound(stContext));
    script.StackPush(stContext, ScriptValue::Integer(3));
    EXPECT_EQ(script.GetStack(stContext)->Index, 0);
    EXPECT_EQ(script.GetStack(stContext)->Previous()->Index, -1);
    EXPECT_EQ(script.StackViewAsInt(stContext), 3);
    EXPECT_EQ(script.StackPopAsInt(stContext), 3);
    script.StackPop(stContext);
    script.StackPushDelimitter(stIdentifierList);
    EXPECT_TRUE(script.StackPop(stIdentifierList).IsNull());
    EXPECT_TRUE(script.EmptyStack(stIdentifierList));
    script.ClearStacks();
    EXPECT_TRUE(script.EmptyStack(stContext));
    try {
        script.StackPop(stContext);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().ToUtf8(),
                  "RUNTIME ERROR\r\nEmpty stack when trying to pop element stContext\r\n"
                  "Position: 0, 0");
    }
}

TEST(Linking, BindsTargetsOnceAndBuildsEntryPoints) {
    ScriptCode script;
    CodeAssembler a(script);
    a.Prepare("Main", 0);
    a.To(inJump, "end");
    a.Op(inJumpIfTrue, 99);  // past the end: no target
    a.Label("end");
    a.Op(inRet);
    a.Prepare("main", 0);  // the second prologue of the same name is not an entry point
    a.Op(inRet);
    a.Finish();
    TdiVirtualMachine machine(script);
    machine.SolveAbsoluteAddressing();
    TSimplifiedCode* jump = script.FirstInstruction()->Next;
    EXPECT_EQ(jump->Target(), jump->Next->Next);
    EXPECT_EQ(jump->Next->Target(), nullptr);
    EXPECT_EQ(machine.EntryPoint(U("MAIN")), script.FirstInstruction());
    // A second link changes nothing.
    jump->vInteger = 0;
    machine.SolveAbsoluteAddressing();
    EXPECT_EQ(jump->Target(), jump->Next->Next);
}

TEST(Listing, OneLinePerInstructionWithItsOperands) {
    ScriptCode script;
    CodeAssembler a(script);
    a.Op(inGlobalPrepare, 2);
    a.Prepare("Main", 1);
    a.Int(5);
    a.Dbl(2.5);
    a.Str("it's\r\n");
    a.To(inJumpIfFalse, "done").vDebugInfo = PackSourcePosition(2, 4);
    a.Op(inCopyVar, 0).SetInteger2(1);
    a.Label("done");
    a.Op(inRet);
    a.Finish();
    script.SetExpandedDebugInfo(true);
    EXPECT_EQ(DumpCode(script),
              "0000 inGlobalPrepare 2\n"
              "0001 inPrepare 1 'Main'\n"
              "0002 inPushInteger 5\n"
              "0003 inPushDouble 2.5\n"
              "0004 inPushString 'it''s\\r\\n'\n"
              "0005 inJumpIfFalse ->7 @2:4\n"
              "0006 inCopyVar 0 i2=1 i3=0 ''\n"
              "0007 inRet\n");
}

}  // namespace
}  // namespace dral
