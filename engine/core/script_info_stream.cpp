// Writing and reading the symbol-information block of the compiled-code stream.
#include "engine/core/script_info_stream.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/error_texts.h"

namespace dral {

namespace {

// The fewest bytes one item can take, so that a count is checked against the bytes left before
// anything is allocated for it: a variable holds three texts and four integers, a routine two
// texts, its variable count, three integers and three more texts.
constexpr std::size_t kMinVariableBytes = 3 * 4 + 3 * 4 + 4 * 1;
// Adds up to 35 bytes: the name's count (4), the variable count (4), the function flag (1), three
// integers (12), the calling convention (1), three text counts (12) and the visibility (1).
constexpr std::size_t kMinRoutineBytes = 4 + 4 + 1 + 3 * 4 + 1 + 3 * 4 + 1;

// Being noreturn lets callers write a bare `if (...) InvalidValue();` and lets ReadEnum fall
// through to its return only for accepted bytes.
[[noreturn]] void InvalidValue() { throw Exception(std::string_view(error_text::InvalidPropertyValue)); }

// Writes a count of UTF-16 code units, then two little-endian bytes per unit, so an empty text is
// only its zero count.
void WriteText(StreamFieldWriter& out, const UString& text) {
    out.Int32(static_cast<std::int32_t>(text.Length()));
    out.Units(text.View());
}

// The count comes from the stream before the units, so reads stay in the order WriteText put them.
UString ReadText(TMemoryStream& stream) { return stream.ReadUtf16(stream.ReadInt32()); }

bool ReadBoolean(TMemoryStream& stream) { return stream.ReadUInt8() != 0; }

// An enumeration's byte, refused beyond its last value.
template <class Enum>
Enum ReadEnum(TMemoryStream& stream, Enum last) {
    const std::uint8_t value = stream.ReadUInt8();
    // The byte is unsigned, so only the upper end needs a check: with `last` at 2, bytes 0 to 2
    // pass and 3 is refused.
    if (value > static_cast<std::uint8_t>(last)) InvalidValue();
    return static_cast<Enum>(value);
}

std::int32_t ReadCount(TMemoryStream& stream, std::size_t minItemBytes) {
    const std::int32_t count = stream.ReadInt32();
    // The product is taken in 64 bits, so even 2147483647 items times 35 bytes cannot wrap. For
    // example, a count of 10 routines needs at least 350 bytes, so with 200 left it is refused
    // before any item is added.
    if (count < 0 || static_cast<std::uint64_t>(count) * minItemBytes > stream.Remaining()) InvalidValue();
    return count;
}

void WriteVariables(StreamFieldWriter& out, const TdiVariablesInfo& variables) {
    out.Int32(variables.Count());
    for (std::int32_t i = 0; i < variables.Count(); ++i) {
        const TdiVariableInfo& variable = *variables.GetItem(i);
        WriteText(out, variable.VarName());
        out.Int32(variable.DeclarationSourcePos());
        out.Int32(variable.ArgIndex());
        out.UInt8(variable.Modifier());
        out.UInt8(variable.Global() ? 1 : 0);
        // A variable without a class writes a bare zero count, the same bytes as an empty text, so
        // the reader gets back an empty class name.
        if (variable.DeclaredClass()) WriteText(out, variable.GetDeclaredClassName());
        else out.Int32(0);
        WriteText(out, variable.TypeDecl());
        out.Int32(variable.SystemType());
        out.UInt8(variable.Visibility());
    }
}

void ReadVariables(TMemoryStream& stream, TdiVariablesInfo& variables) {
    const std::int32_t count = ReadCount(stream, kMinVariableBytes);
    for (std::int32_t i = 0; i < count; ++i) {
        // Each item is appended and then filled field by field, in exactly the order
        // WriteVariables puts them.
        TdiVariableInfo& variable = *variables.Add();
        variable.SetVarName(ReadText(stream));
        variable.SetDeclarationSourcePos(stream.ReadInt32());
        variable.SetArgIndex(stream.ReadInt32());
        variable.SetModifier(ReadEnum(stream, moVar));
        variable.SetGlobal(ReadBoolean(stream));
        // The class is found again by name in the registry of the unit that loads.
        variable.SetDeclaredClassName(ReadText(stream));
        variable.SetTypeDecl(ReadText(stream));
        variable.SetSystemType(stream.ReadInt32());
        variable.SetVisibility(ReadEnum(stream, vvPrivate));
    }
}

}  // namespace

// The buffer starts at 16 KiB and stays empty (FUsed 0) until the first Take.
StreamFieldWriter::StreamFieldWriter(TMemoryStream& stream) : FStream(stream), FBytes(16 * 1024) {}

void StreamFieldWriter::MakeRoom(std::size_t count) {
    // Pending bytes go out first, so a larger buffer never has to carry them and Take's pointer
    // restarts at the buffer's start.
    Flush();
    // A single request bigger than the buffer grows it; a 20000-unit text needs 40000 bytes, so
    // the buffer becomes 40000 bytes long.
    if (count > FBytes.size()) FBytes.resize(count);
}

void StreamFieldWriter::Flush() {
    if (FUsed == 0) return;
    FStream.Write(std::span<const std::uint8_t>(FBytes.data(), FUsed));
    // Resetting the fill lets the same buffer be reused; the bytes already handed over stay in the
    // stream.
    FUsed = 0;
}

// The order of fields here must match ReadScriptInfo field for field, since nothing in the block
// names or separates them.
void WriteScriptInfo(TMemoryStream& stream, const TdiScriptInfo& info) {
    StreamFieldWriter out(stream);
    const TdiRoutinesInfo& routines = info.Routines();
    out.Int32(routines.Count());
    for (std::int32_t i = 0; i < routines.Count(); ++i) {
        const TdiRoutineInfo& routine = *routines.GetItem(i);
        WriteText(out, routine.Name());
        WriteVariables(out, routine.Variables());
        out.UInt8(routine.IsFunction() ? 1 : 0);
        out.Int32(routine.ArgCount());
        out.Int32(routine.ByRefArgMask());
        out.Int32(routine.ResultIndex());
        out.UInt8(routine.CallingConvention());
        WriteText(out, routine.ExternalDll());
        WriteText(out, routine.ExternalName());
        WriteText(out, routine.GetResultTypeDecl());
        out.UInt8(routine.Visibility());
    }
    WriteVariables(out, info.Globals());
    WriteText(out, info.MainRoutineName());
    WriteText(out, info.ScriptClassName());
    WriteText(out, info.FormResource());
    out.UInt8(info.Behavior());
    WriteText(out, info.UnitName());
    // The writer does not flush when it goes away, so without this the fields since the last full
    // buffer never reach the stream.
    out.Flush();
}

void ReadScriptInfo(TMemoryStream& stream, TdiScriptInfo& info) {
    // Routines come first, each counted at no fewer than 35 bytes before any is added.
    const std::int32_t count = ReadCount(stream, kMinRoutineBytes);
    for (std::int32_t i = 0; i < count; ++i) {
        TdiRoutineInfo& routine = *info.Routines().Add();
        routine.SetName(ReadText(stream));
        ReadVariables(stream, routine.Variables());
        routine.SetIsFunction(ReadBoolean(stream));
        routine.SetArgCount(stream.ReadInt32());
        // A routine never has more arguments than variables; more would make its locals' slots
        // (variable index minus argument count) point below the frame.
        if (routine.ArgCount() < 0 || routine.ArgCount() > routine.Variables().Count()) InvalidValue();
        routine.SetByRefArgMask(stream.ReadInt32());
        routine.SetResultIndex(stream.ReadInt32());
        routine.SetCallingConvention(ReadEnum(stream, ccSafeCall));
        routine.SetExternalDll(ReadText(stream));
        routine.SetExternalName(ReadText(stream));
        routine.SetResultTypeDecl(ReadText(stream));
        routine.SetVisibility(ReadEnum(stream, rvPrivate));
    }
    // Globals follow the routines and are checked and read the same way as a routine's variables.
    ReadVariables(stream, info.Globals());
    info.SetMainRoutineName(ReadText(stream));
    info.SetScriptClassName(ReadText(stream));
    info.SetFormResource(ReadText(stream));
    info.SetBehavior(ReadEnum(stream, sbForm));
    info.SetUnitName(ReadText(stream));
}

}  // namespace dral
