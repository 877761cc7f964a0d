// One compiled instruction (`TSimplifiedCode`), the arena that owns a unit's instructions, the
// packing of source positions and the encoding of host-member references before linking.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/instruction.h"
#include "engine/core/machine_proc.h"
#include "engine/core/quick_form.h"
#include "engine/core/value.h"
#include "platform/ustring.h"

namespace dral {

class TdiCustomScripter;

struct TSimplifiedCode;

// Fields that few instructions carry (try blocks, host-member calls, breakpoints, a debug
// unit's calls into the paused unit): kept in a record of their own, which only those
// instructions get, so that every other instruction is smaller.
struct TSimplifiedCodeExtra {
    TSimplifiedCode* vPointer2 = nullptr;       // second target of a try block
    std::int64_t vSave2 = 0;                    // member reference before linking (EncodeMemberRef)
    UString vString2;                           // class name of a member call
    TSimplifiedCode* RoutineTarget = nullptr;   // call target in another unit's code (debug units)
    TMachineProc vProc;                         // host callback of a member call or breakpoint
};

// Owns an instruction's extra record; a copied instruction gets a copy of it.
class TSimplifiedCodeExtraPtr {
public:
    TSimplifiedCodeExtraPtr() = default;
    TSimplifiedCodeExtraPtr(const TSimplifiedCodeExtraPtr& other)
        : extra_(other.extra_ ? std::make_unique<TSimplifiedCodeExtra>(*other.extra_) : nullptr) {}
    TSimplifiedCodeExtraPtr& operator=(const TSimplifiedCodeExtraPtr& other) {
        if (this != &other) extra_ = other.extra_ ? std::make_unique<TSimplifiedCodeExtra>(*other.extra_) : nullptr;
        return *this;
    }
    TSimplifiedCodeExtraPtr(TSimplifiedCodeExtraPtr&&) noexcept = default;
    TSimplifiedCodeExtraPtr& operator=(TSimplifiedCodeExtraPtr&&) noexcept = default;

    const TSimplifiedCodeExtra* Get() const { return extra_.get(); }
    TSimplifiedCodeExtra& Make() {
        if (!extra_) extra_ = std::make_unique<TSimplifiedCodeExtra>();
        return *extra_;
    }

private:
    std::unique_ptr<TSimplifiedCodeExtra> extra_;
};

// One instruction. The instructions of a unit form a singly linked list through `Next` (the
// debugger patches it for breakpoints). Fields the dispatch loop reads on every step come first.
// The 64-bit operand cell is shared the way compiled code expects: `vDouble`, `valueInt64` and
// `valueUInt64` are the same eight bytes, whose low half is `vInteger2` and high half `vInteger3`.
struct TSimplifiedCode {
    TInstruction OpCode = inPrepare;
    std::uint8_t vByte = 0;        // call argument count (255: property write), constant index, ...
    std::int16_t vSmallInt = 0;    // member calls: 1 for a method call, 0 for a property access
    std::int32_t vInteger = 0;     // main operand: slot index, local count, target index, ...
    TSimplifiedCode* Next = nullptr;
    void* vPointer = nullptr;      // link result: target instruction, registry class or object
    // Literal prepared at link time so that pushes, literal stores and tests copy it instead of
    // building a value per run.
    ScriptValue Literal;
    std::uint64_t Cell = 0;        // vDouble / valueInt64 / vInteger2 + vInteger3
    std::int32_t vInteger1 = 0;    // member calls: number of array indexes
    std::int32_t vDebugInfo = 0;   // source position (see PackSourcePosition)
    UString vString;               // name operand or string literal (+ target name when fused)
    TSimplifiedCodeExtraPtr Extra; // the rarely used fields below
    TQuickOp* Quick = &kNoQuickOps[0];  // fused operation starting here, built at link time (never stored)

    double vDouble() const { return std::bit_cast<double>(Cell); }
    std::int64_t valueInt64() const { return static_cast<std::int64_t>(Cell); }
    std::uint64_t valueUInt64() const { return Cell; }
    std::int32_t vInteger2() const { return static_cast<std::int32_t>(Cell & 0xFFFFFFFFu); }
    std::int32_t vInteger3() const { return static_cast<std::int32_t>(Cell >> 32); }

    void SetDouble(double value) { Cell = std::bit_cast<std::uint64_t>(value); }
    void SetInt64(std::int64_t value) { Cell = static_cast<std::uint64_t>(value); }
    void SetInteger2(std::int32_t value) {
        Cell = (Cell & 0xFFFFFFFF00000000u) | static_cast<std::uint32_t>(value);
    }
    void SetInteger3(std::int32_t value) {
        Cell = (Cell & 0xFFFFFFFFu) | (std::uint64_t{static_cast<std::uint32_t>(value)} << 32);
    }

    // The extra record's fields: their defaults while the instruction has none. Setting a
    // default on an instruction without one gives it none.
    TSimplifiedCode* vPointer2() const { return Extra.Get() ? Extra.Get()->vPointer2 : nullptr; }
    std::int64_t vSave2() const { return Extra.Get() ? Extra.Get()->vSave2 : 0; }
    const UString& vString2() const { return Extra.Get() ? Extra.Get()->vString2 : EmptyString2(); }
    TSimplifiedCode* RoutineTarget() const { return Extra.Get() ? Extra.Get()->RoutineTarget : nullptr; }
    const TMachineProc& vProc() const { return Extra.Get() ? Extra.Get()->vProc : NoProc(); }
    void SetPointer2(TSimplifiedCode* value) {
        if (value || Extra.Get()) Extra.Make().vPointer2 = value;
    }
    void SetSave2(std::int64_t value) {
        if (value || Extra.Get()) Extra.Make().vSave2 = value;
    }
    void SetString2(const UString& value) {
        if (!value.IsEmpty() || Extra.Get()) Extra.Make().vString2 = value;
    }
    void SetRoutineTarget(TSimplifiedCode* value) {
        if (value || Extra.Get()) Extra.Make().RoutineTarget = value;
    }
    void SetProc(const TMachineProc& value) {
        if (value.code || value.target || Extra.Get()) Extra.Make().vProc = value;
    }

    TSimplifiedCode* Target() const { return static_cast<TSimplifiedCode*>(vPointer); }

private:
    static const UString& EmptyString2() {
        static const UString empty;
        return empty;
    }
    static const TMachineProc& NoProc() {
        static const TMachineProc none;
        return none;
    }
};
using pSimplifiedCode = TSimplifiedCode*;

// `vInteger` of the inOperAdd that steps a for loop's counter; every other addition has 0. A step
// that leaves the 64-bit range has passed the last value the counter can take, and the machine
// makes the sum fail the loop's test (see ForStepPastRange).
constexpr std::int32_t kForLoopStep = 1;

// Owns the instructions of one unit. Records never move once allocated, so the list, jump
// targets and breakpoints may hold plain pointers into it; everything is freed at once.
// A unit is compiled again and again while it is edited: Reset empties the records but keeps the
// chunks the last code used, so the next compile fills the same memory instead of freeing
// thousands of blocks and asking for them again.
class InstructionArena {
public:
    InstructionArena() = default;
    ~InstructionArena() { Reset(); }
    InstructionArena(const InstructionArena&) = delete;
    InstructionArena& operator=(const InstructionArena&) = delete;

    // A fresh, default-filled record.
    TSimplifiedCode* Allocate();
    // Ends every record (whatever they held is freed now); the chunks the records filled stay
    // for the next records, any others are freed.
    void Reset();
    // Makes room for the next code in the same slots, like Reset, but a record of the last code
    // ends only when its slot is handed out again: a large unit's records are out of the cache
    // by then, and ending them all first would bring each one in twice. Records the next code
    // leaves over end at the next Recycle or Reset.
    void Recycle();
    // Number of chunks held.
    std::size_t ChunkCount() const { return chunks_.size(); }
    std::size_t Size() const { return used_; }

    // Chunks double from kFirstChunk records up to kLargestChunk: a unit of a few lines takes a
    // few kilobytes, and a large unit's records lie in long runs of memory, which the processor
    // reads ahead of the walks over them (with chunks of 64 records throughout, a 30,000-line
    // compile took a tenth longer).
    static constexpr std::size_t kFirstChunk = 64;
    static constexpr std::size_t kLargestChunk = 1024;

private:
    // Room for one record: a chunk's records are made as they are handed out and ended by Reset,
    // so a chunk is never filled with defaults it does not need.
    struct alignas(TSimplifiedCode) Slot {
        std::byte bytes[sizeof(TSimplifiedCode)];
    };
    static constexpr std::size_t kDoublings = std::bit_width(kLargestChunk / kFirstChunk) - 1;
    // Records in the chunks before the first of the largest size.
    static constexpr std::size_t kGrowingRecords = kFirstChunk * ((std::size_t{1} << kDoublings) - 1);
    static_assert(kLargestChunk == kFirstChunk << kDoublings, "chunk sizes double up to the largest");
    struct Place {
        std::size_t chunk;
        std::size_t slot;
    };
    static Place PlaceOf(std::size_t index) {
        if (index >= kGrowingRecords) {
            const std::size_t past = index - kGrowingRecords;
            return {kDoublings + past / kLargestChunk, past % kLargestChunk};
        }
        const std::size_t chunk = std::bit_width(index / kFirstChunk + 1) - 1;
        return {chunk, index - kFirstChunk * ((std::size_t{1} << chunk) - 1)};
    }
    static std::size_t ChunkSize(std::size_t chunk) {
        return chunk < kDoublings ? kFirstChunk << chunk : kLargestChunk;
    }
    TSimplifiedCode* Record(std::size_t index) {
        const Place place = PlaceOf(index);
        return std::launder(reinterpret_cast<TSimplifiedCode*>(chunks_[place.chunk][place.slot].bytes));
    }
    // Ends the records from `from` on and frees the chunks past the first `from` records.
    void EndFrom(std::size_t from);
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::size_t used_ = 0;  // records handed out
    std::size_t live_ = 0;  // slots holding a record: those handed out and those left to end
};

// Source positions once expanded: 1-based line in bits 0-19, 1-based column in bits 20-31. A line
// past 1,048,575 or a column past 4,095 is kept as that largest value (the position then reads
// "there or beyond"), so it never wraps round to name an early line or column.
constexpr std::int32_t kLastPackedLine = 0xFFFFF;
constexpr std::int32_t kLastPackedColumn = 0xFFF;
constexpr std::int32_t PackSourcePosition(std::int32_t line, std::int32_t column) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(std::min(column, kLastPackedColumn)) << 20) |
                                     (static_cast<std::uint32_t>(std::min(line, kLastPackedLine)) & 0xFFFFFu));
}
// 0-based line.
constexpr std::int32_t LineNumberFromDebugInfo(std::int32_t info) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(info) & 0xFFFFFu) - 1;
}
// 0-based column.
constexpr std::int32_t ColNumberFromDebugInfo(std::int32_t info) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(info) >> 20) - 1;
}
inline std::int32_t LineNumberFromInstruction(const TSimplifiedCode* code) {
    return code ? LineNumberFromDebugInfo(code->vDebugInfo) : -1;
}
inline std::int32_t ColNumberFromInstruction(const TSimplifiedCode* code) {
    return code ? ColNumberFromDebugInfo(code->vDebugInfo) : -1;
}
// False for no instruction, a routine prologue, or the given first instruction of the
// scripter's current unit (the scripter passes its own).
inline bool InstructionIsExecutable(const TSimplifiedCode* firstInstruction,
                                    const TSimplifiedCode* code) {
    return code && code->OpCode != inPrepare && code != firstInstruction;
}

// Host-member references of inCallProc / inCallClassProc before linking: kind in bits 0-1,
// member index in bits 2-16, class index in bits 17-31. The kind alone marks a late-bound member.
enum TMemberRefKind : std::int32_t {
    mrkNone = 0,
    mrkPropertyRead = 1,
    mrkPropertyWrite = 2,
    mrkMethodCall = 3,
};
constexpr std::int64_t EncodeMemberRef(TMemberRefKind kind, std::int32_t memberIndex,
                                       std::int32_t classIndex) {
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(kind) +
                                     (static_cast<std::uint32_t>(memberIndex) << 2) +
                                     (static_cast<std::uint32_t>(classIndex) << 17));
}
constexpr TMemberRefKind MemberRefKind(std::int64_t ref) {
    return static_cast<TMemberRefKind>(ref & 3);
}
constexpr std::int32_t MemberRefIndex(std::int64_t ref) {
    return static_cast<std::int32_t>((ref >> 2) & 0x7FFF);
}
constexpr std::int32_t MemberRefClass(std::int64_t ref) {
    return static_cast<std::int32_t>((ref >> 17) & 0x7FFF);
}
constexpr bool MemberRefIsLateBound(std::int64_t ref) { return ref >= 1 && ref <= 3; }

}  // namespace dral
