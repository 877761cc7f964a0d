// Writing and reading the symbol-information block of the compiled-code stream.
#include "engine/core/script_info_stream.h"

#include <cstdint>
#include <string_view>

#include "engine/core/error_texts.h"

namespace dral {

namespace {

// The fewest bytes one item can take, so that a count is checked against the bytes left before
// anything is allocated for it: a variable holds three texts and four integers, a routine two
// texts, its variable count, three integers and three more texts.
constexpr std::size_t kMinVariableBytes = 3 * 4 + 3 * 4 + 4 * 1;
constexpr std::size_t kMinRoutineBytes = 4 + 4 + 1 + 3 * 4 + 1 + 3 * 4 + 1;

[[noreturn]] void InvalidValue() { throw Exception(std::string_view(error_text::InvalidPropertyValue)); }

void WriteText(TMemoryStream& stream, const UString& text) {
    stream.WriteInt32(static_cast<std::int32_t>(text.Length()));
    stream.WriteUtf16(text);
}

UString ReadText(TMemoryStream& stream) { return stream.ReadUtf16(stream.ReadInt32()); }

bool ReadBoolean(TMemoryStream& stream) { return stream.ReadUInt8() != 0; }

// An enumeration's byte, refused beyond its last value.
template <class Enum>
Enum ReadEnum(TMemoryStream& stream, Enum last) {
    const std::uint8_t value = stream.ReadUInt8();
    if (value > static_cast<std::uint8_t>(last)) InvalidValue();
    return static_cast<Enum>(value);
}

std::int32_t ReadCount(TMemoryStream& stream, std::size_t minItemBytes) {
    const std::int32_t count = stream.ReadInt32();
    if (count < 0 || static_cast<std::uint64_t>(count) * minItemBytes > stream.Remaining()) InvalidValue();
    return count;
}

void WriteVariables(TMemoryStream& stream, const TdiVariablesInfo& variables) {
    stream.WriteInt32(variables.Count());
    for (std::int32_t i = 0; i < variables.Count(); ++i) {
        const TdiVariableInfo& variable = *variables.GetItem(i);
        WriteText(stream, variable.VarName());
        stream.WriteInt32(variable.DeclarationSourcePos());
        stream.WriteInt32(variable.ArgIndex());
        stream.WriteUInt8(variable.Modifier());
        stream.WriteUInt8(variable.Global() ? 1 : 0);
        WriteText(stream, variable.GetDeclaredClassName());
        WriteText(stream, variable.TypeDecl());
        stream.WriteInt32(variable.SystemType());
        stream.WriteUInt8(variable.Visibility());
    }
}

void ReadVariables(TMemoryStream& stream, TdiVariablesInfo& variables) {
    const std::int32_t count = ReadCount(stream, kMinVariableBytes);
    for (std::int32_t i = 0; i < count; ++i) {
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

void WriteScriptInfo(TMemoryStream& stream, const TdiScriptInfo& info) {
    const TdiRoutinesInfo& routines = info.Routines();
    stream.WriteInt32(routines.Count());
    for (std::int32_t i = 0; i < routines.Count(); ++i) {
        const TdiRoutineInfo& routine = *routines.GetItem(i);
        WriteText(stream, routine.Name());
        WriteVariables(stream, routine.Variables());
        stream.WriteUInt8(routine.IsFunction() ? 1 : 0);
        stream.WriteInt32(routine.ArgCount());
        stream.WriteInt32(routine.ByRefArgMask());
        stream.WriteInt32(routine.ResultIndex());
        stream.WriteUInt8(routine.CallingConvention());
        WriteText(stream, routine.ExternalDll());
        WriteText(stream, routine.ExternalName());
        WriteText(stream, routine.GetResultTypeDecl());
        stream.WriteUInt8(routine.Visibility());
    }
    WriteVariables(stream, info.Globals());
    WriteText(stream, info.MainRoutineName());
    WriteText(stream, info.ScriptClassName());
    WriteText(stream, info.FormResource());
    stream.WriteUInt8(info.Behavior());
    WriteText(stream, info.UnitName());
}

void ReadScriptInfo(TMemoryStream& stream, TdiScriptInfo& info) {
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
    ReadVariables(stream, info.Globals());
    info.SetMainRoutineName(ReadText(stream));
    info.SetScriptClassName(ReadText(stream));
    info.SetFormResource(ReadText(stream));
    info.SetBehavior(ReadEnum(stream, sbForm));
    info.SetUnitName(ReadText(stream));
}

}  // namespace dral
