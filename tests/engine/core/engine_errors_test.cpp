// The engine's raisers, source-position decoding and the object-handle seam.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_proc.h"
#include "engine/core/object_handles.h"
#include "engine/core/simplified_code.h"
#include "engine/core/type_names.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "platform/rt/type_of.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Each MessageOf call names the exception type its raiser must throw and compares the message. The
// script-info, definition and internal raisers put a header line ending in CR LF before the text.
// FatalError and RaiseRuntimeError pass the text through unchanged. The runtime message comes back
// as UTF-8, so the one UTF-16 unit é becomes the two bytes C3 A9.
TEST(EngineErrors, RaisersAddTheirHeaders) {
    EXPECT_EQ(MessageOf<EdiRarorezoFatal>([] { FatalError("boom"); }), "boom");
    // The raiser's own text follows the CR LF directly, with no further separator.
    EXPECT_EQ(MessageOf<EdiScriptInfoError>([] { ScriptInfoError("x"); }), "ScriptInfo ERROR\r\nx");
    EXPECT_EQ(MessageOf<EdiRuntimeError>([] { RaiseRuntimeError(UString(u"r\u00E9")); }), "r\xC3\xA9");
    EXPECT_EQ(MessageOf<EdiDefinitionError>([] { DefinitionError("d"); }), "Definition ERROR\r\nd");
    EXPECT_EQ(MessageOf<EdiInternalError>([] { InternalError("i"); }), "INTERNAL ERROR\r\ni");
    // NoMachineError and NoScriptFormClassError take no text and raise internal errors, so their
    // fixed messages carry the same INTERNAL ERROR header.
    EXPECT_EQ(MessageOf<EdiInternalError>([] { NoMachineError(); }),
              "INTERNAL ERROR\r\nVirtual Machine class not specified. Please add unit \"ScripterInit\" to "
              "the uses clause of your application");
    EXPECT_EQ(MessageOf<EdiInternalError>([] { NoScriptFormClassError(); }),
              "INTERNAL ERROR\r\nDefaultScriptFormClass class not specified. Please add unit "
              "\"ScripterInit\" to the uses clause of your application");
}

// The runtime error is caught through the platform Exception base, so both its class name and its
// UTF-16 message must survive the catch.
TEST(EngineErrors, ClassNamesAndPlatformBase) {
    try {
        RaiseRuntimeError("x");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EdiRuntimeError");
        EXPECT_EQ(e.Message(), u"x");
    }
    // FillPlaceholders fills %s and %d in order from the list and turns %% into one %. A
    // placeholder with no value left stays as it stands, as the trailing %s shows.
    EXPECT_EQ(FillPlaceholders("a %s b %d c %% %s", {"1", "2"}), "a 1 b 2 c % %s");
}

TEST(SourcePosition, DecodesZeroBasedLineAndColumn) {
    std::int32_t info = 5 + 3 * (1 << 20);
    EXPECT_EQ(LineNumberFromDebugInfo(info), 4);
    EXPECT_EQ(ColNumberFromDebugInfo(info), 2);
    // The column fills the top bits: it must decode as unsigned.
    std::int32_t wide_column = static_cast<std::int32_t>(0xFFF00001u);
    // The low bits of 0xFFF00001 are 1, so the line is 0. The top 12 bits are 0xFFF, which is
    // 4095, so the column is 4094. A signed shift would give a negative column.
    EXPECT_EQ(LineNumberFromDebugInfo(wide_column), 0);
    EXPECT_EQ(ColNumberFromDebugInfo(wide_column), 4094);
    // With no instruction to read, both decoders answer -1 rather than a position.
    EXPECT_EQ(LineNumberFromInstruction(nullptr), -1);
    EXPECT_EQ(ColNumberFromInstruction(nullptr), -1);
}

// Counter gives the bound machine procs a real target object, so that two targets of the same
// member can be told apart.
struct Counter {
    int calls = 0;
    void Tick(TdiMachineCall&) { ++calls; }
};

void FreeRoutine(TdiMachineCall&) {}

TEST(MethodPointers, AssignedAndSame) {
    Counter a, b;
    TMachineProc bound = MakeMachineProc<&Counter::Tick>(&a);
    TMachineProc free_routine = MakeMachineProc<&FreeRoutine>();
    EXPECT_TRUE(AssignedMethod(bound));
    // An assigned method needs a routine, not a target, so a free routine with a null target still
    // counts as assigned.
    EXPECT_TRUE(AssignedMethod(free_routine)) << "free routines have no target but are assigned";
    // A default-built TMachineProc has neither routine nor target and is the only unassigned case
    // here.
    EXPECT_FALSE(AssignedMethod(TMachineProc{}));
    EXPECT_TRUE(SameMethod(bound, MakeMachineProc<&Counter::Tick>(&a)));
    // SameMethod compares the target as well as the routine, so the same member bound to b
    // differs.
    EXPECT_FALSE(SameMethod(bound, MakeMachineProc<&Counter::Tick>(&b)));
    // Converting to the generic form keeps the target pointer, and two conversions of one proc
    // compare equal.
    TGenericProc generic = GenericProc(bound);
    EXPECT_EQ(generic.target, &a);
    EXPECT_TRUE(SameMethod(generic, GenericProc(bound)));
    EXPECT_TRUE(AssignedMethod(generic));
}

TEST(TypeNames, DescriptorNamesAsText) {
    // TypeInfoName reads the descriptor's name, and a null descriptor gives empty text instead of
    // failing.
    EXPECT_EQ(TypeInfoName(&rt::typeOf<double>()), u"Double");
    EXPECT_EQ(TypeInfoName(nullptr), u"");
    EXPECT_EQ(PropInfoName(nullptr), u"");
}

// A stand-in live-object table for the seam.
std::map<std::int64_t, void*>& FakeTable() {
    // The table is a function-local static because the lambdas installed as the handle table
    // capture nothing and must still reach it.
    static std::map<std::int64_t, void*> table;
    return table;
}

// SetUp saves the process-wide handle table and TearDown reinstalls it and empties the fake. This
// keeps one test's installed table or entries from leaking into later tests.
class ObjectHandles : public testing::Test {
protected:
    void SetUp() override { saved_ = CurrentObjectHandleTable(); }
    void TearDown() override {
        InstallObjectHandleTable(saved_);
        FakeTable().clear();
    }
    ObjectHandleTable saved_;
    static void InstallFake() {
        InstallObjectHandleTable(
            {[](std::int64_t handle) -> void* {
                 // This resolves a handle to its object, and an unknown handle gives nullptr.
                 auto it = FakeTable().find(handle);
                 return it == FakeTable().end() ? nullptr : it->second;
             },
             [](const void* object) -> std::int64_t {
                 // The reverse lookup scans every entry and answers 0 for an object that has no
                 // handle.
                 for (auto& [handle, live] : FakeTable())
                     if (live == object) return handle;
                 return 0;
             }});
    }
};

TEST_F(ObjectHandles, AnEmptyTableResolvesNothing) {
    // An empty table has no callbacks, so an object converts to the value 0 and no handle
    // resolves.
    InstallObjectHandleTable({});
    int object = 0;
    EXPECT_EQ(VarContent(ObjectToVar(&object)), u"0");
    EXPECT_EQ(VarToObject(Int64ToScriptValue(kFirstObjectHandle)), nullptr);
}

TEST_F(ObjectHandles, HandlesResolveThroughTheInstalledTable) {
    int object = 0;
    // The handle is kFirstObjectHandle + 7, and its decimal text is the value expected below.
    FakeTable()[kFirstObjectHandle + 7] = &object;
    InstallFake();
    ScriptValue handle = ObjectToVar(&object);
    // A handle travels as an Int64 script value, not as a pointer.
    EXPECT_EQ(handle.Kind(), varInt64);
    EXPECT_EQ(VarContent(handle), u"4294967303");
    EXPECT_EQ(VarToObject(handle), &object);
    // Any value that converts to the handle works; the text form too.
    EXPECT_EQ(VarToIntObject(StringToScriptValue(u"4294967303")), &object);
    // An address-like number that is no handle, a stale handle and 0 are nil.
    EXPECT_EQ(VarToPointer(Int64ToScriptValue(reinterpret_cast<std::intptr_t>(&object))), nullptr);
    // Emptying the table makes the handle already held stale, so it now resolves to nil.
    FakeTable().clear();
    EXPECT_EQ(VarToObject(handle), nullptr);
    EXPECT_EQ(VarToObject(IntToScriptValue(0)), nullptr);
    EXPECT_EQ(VarToObject(ScriptValue::Null()), nullptr);
}

}  // namespace
}  // namespace dral
