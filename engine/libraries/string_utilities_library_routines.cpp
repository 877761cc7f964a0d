// The StrUtils library's routine table, its WordDelimiters property and its search options. Text
// arguments take the value's text (Null is empty); LeftStr, RightStr and MidStr cast directly,
// which refuses Null; the byte routines answer with one-byte text values.
#include "engine/libraries/string_utilities_library_routines.h"

#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/virtual_machine.h"
#include "engine/libraries/library_routines.h"
#include "engine/libraries/soundex.h"
#include "engine/libraries/string_utilities.h"

namespace dral {

namespace {

using namespace library;

void ReturnByteText(TdiVirtualMachine& m, UString value) {
    m.ReturnOutputArg(ScriptValue::Text(std::move(value), varString));
}

// A call with two arguments chooses between ATrue and the empty text.
void IfThenProc(TdiVirtualMachine& m) {
    bool condition = BooleanArg(m, 0);
    UString ifTrue = TextArg(m, 1);
    UString ifFalse = HasArg(m, 2) ? TextArg(m, 2) : UString();
    ReturnText(m, strutils::IfThen(condition, ifTrue, ifFalse));
}

void LeftStrProc(TdiVirtualMachine& m) {
    UString text = StringCastArg(m, 0);
    ReturnText(m, strutils::LeftStr(text, IntegerArg(m, 1)));
}

void RightStrProc(TdiVirtualMachine& m) {
    UString text = StringCastArg(m, 0);
    ReturnText(m, strutils::RightStr(text, IntegerArg(m, 1)));
}

void MidStrProc(TdiVirtualMachine& m) {
    UString text = StringCastArg(m, 0);
    std::int32_t start = IntegerArg(m, 1);
    ReturnText(m, strutils::MidStr(text, start, IntegerArg(m, 2)));
}

void LeftBStrProc(TdiVirtualMachine& m) {
    UString text = TextArg(m, 0);
    ReturnByteText(m, strutils::LeftBStr(text, IntegerArg(m, 1)));
}

void RightBStrProc(TdiVirtualMachine& m) {
    UString text = TextArg(m, 0);
    ReturnByteText(m, strutils::RightBStr(text, IntegerArg(m, 1)));
}

void MidBStrProc(TdiVirtualMachine& m) {
    UString text = TextArg(m, 0);
    std::int32_t start = IntegerArg(m, 1);
    ReturnByteText(m, strutils::MidBStr(text, start, IntegerArg(m, 2)));
}

// Five arguments search down; a sixth is the option set as its low byte (SetOf of the option
// ordinals builds it).
void SearchBufProc(TdiVirtualMachine& m) {
    std::uint8_t options = strutils::kSearchDown;
    if (HasArg(m, 5)) options = static_cast<std::uint8_t>(IntegerArg(m, 5) & 0xFF);
    UString buffer = TextArg(m, 0);
    std::int32_t bufLen = IntegerArg(m, 1);
    std::int32_t selStart = IntegerArg(m, 2);
    std::int32_t selLength = IntegerArg(m, 3);
    UString search = TextArg(m, 4);
    ReturnText(m, strutils::SearchBuf(buffer, bufLen, selStart, selLength, search, options));
}

void PosExProc(TdiVirtualMachine& m) {
    UString sub = TextArg(m, 0);
    UString text = TextArg(m, 1);
    ReturnInteger(m, strutils::PosEx(sub, text, IntegerArgOr(m, 2, 1)));
}

constexpr std::int32_t kSoundexLength = 4;

void SoundexTextProc(TdiVirtualMachine& m) {
    UString text = TextArg(m, 0);
    ReturnText(m, strutils::Soundex(text, IntegerArgOr(m, 1, kSoundexLength)));
}

void SoundexIntProc(TdiVirtualMachine& m) {
    UString text = TextArg(m, 0);
    ReturnInteger(m, strutils::SoundexInt(text, IntegerArgOr(m, 1, kSoundexLength)));
}

void SoundexSimilarProc(TdiVirtualMachine& m) {
    UString text = TextArg(m, 0);
    UString other = TextArg(m, 1);
    ReturnBoolean(m, strutils::SoundexSimilar(text, other, IntegerArgOr(m, 2, kSoundexLength)));
}

void SoundexCompareProc(TdiVirtualMachine& m) {
    UString text = TextArg(m, 0);
    UString other = TextArg(m, 1);
    ReturnInteger(m, strutils::SoundexCompare(text, other, IntegerArgOr(m, 2, kSoundexLength)));
}

void GetWordDelimitersProc(TdiVirtualMachine& m) { ReturnInteger(m, strutils::WordDelimitersLow32()); }

LibraryRoutine Fn(const char* name, TMachineProc proc, std::int32_t args, const char* hints,
                  TdiTypeKind kind = tkVariant, std::int32_t defaults = 0) {
    return LibraryRoutine{name, args, defaults, kind, proc, hints};
}

std::vector<LibraryRoutine> StrUtilsRoutines() {
    return {
        Fn("ResemblesText", RoutineProc<&strutils::ResemblesText>(), 2, "AText: string; AOther: string"),
        Fn("ContainsText", RoutineProc<&strutils::ContainsText>(), 2, "AText: string; ASubText: string"),
        Fn("StartsText", RoutineProc<&strutils::StartsText>(), 2, "ASubText: string; AText: string"),
        Fn("EndsText", RoutineProc<&strutils::EndsText>(), 2, "ASubText: string; AText: string"),
        Fn("ReplaceText", RoutineProc<&strutils::ReplaceText>(), 3,
           "AText: string; AFromText: string; AToText: string"),
        Fn("ContainsStr", RoutineProc<&strutils::ContainsStr>(), 2, "AText: string; ASubText: string"),
        Fn("StartsStr", RoutineProc<&strutils::StartsStr>(), 2, "ASubText: string; AText: string"),
        Fn("EndsStr", RoutineProc<&strutils::EndsStr>(), 2, "ASubText: string; AText: string"),
        Fn("ReplaceStr", RoutineProc<&strutils::ReplaceStr>(), 3, "AText: string; AFromText: string; AToText: string"),
        Fn("DupeString", RoutineProc<&strutils::DupeString>(), 2, "AText: string; ACount: Integer"),
        Fn("ReverseString", RoutineProc<&strutils::ReverseString>(), 1, "AText: string"),
        Fn("StuffString", RoutineProc<&strutils::StuffString>(), 4,
           "AText: string; AStart: Cardinal; ALength: Cardinal; ASubText: string"),
        // The argument text is kept as the library has always registered it, quote and all.
        Fn("IfThen", MakeMachineProc<&IfThenProc>(), 3, "AValue: Boolean; ATrue: string; AFalse: string = '",
           tkVariant, 1),
        Fn("LeftStr", MakeMachineProc<&LeftStrProc>(), 2, "AText: AnsiString; ACount: Integer"),
        Fn("RightStr", MakeMachineProc<&RightStrProc>(), 2, "AText: AnsiString; ACount: Integer"),
        Fn("MidStr", MakeMachineProc<&MidStrProc>(), 3, "AText: AnsiString; AStart: Integer; ACount: Integer"),
        Fn("LeftBStr", MakeMachineProc<&LeftBStrProc>(), 2, "AText: AnsiString; AByteCount: Integer"),
        Fn("RightBStr", MakeMachineProc<&RightBStrProc>(), 2, "AText: AnsiString; AByteCount: Integer"),
        Fn("MidBStr", MakeMachineProc<&MidBStrProc>(), 3,
           "AText: AnsiString; AByteStart: Integer; AByteCount: Integer"),
        Fn("SearchBuf", MakeMachineProc<&SearchBufProc>(), 6,
           "Buf: PAnsiChar; BufLen: Integer; SelStart: Integer; SelLength: Integer; SearchString: AnsiString; "
           "Options: TStringSearchOptions = [soDown]",
           tkVariant, 1),
        Fn("PosEx", MakeMachineProc<&PosExProc>(), 3, "SubStr: string; S: string; Offset: Integer = 1", tkInteger, 1),
        Fn("Soundex", MakeMachineProc<&SoundexTextProc>(), 2, "AText: string; ALength: TSoundexLength = 4", tkVariant, 1),
        Fn("SoundexInt", MakeMachineProc<&SoundexIntProc>(), 2, "AText: string; ALength: TSoundexIntLength = 4",
           tkInteger, 1),
        Fn("DecodeSoundexInt", RoutineProc<&strutils::DecodeSoundexInt>(), 1, "AValue: Integer"),
        Fn("SoundexWord", RoutineProc<&strutils::SoundexWord>(), 1, "AText: string", tkInteger),
        Fn("DecodeSoundexWord", RoutineProc<&strutils::DecodeSoundexWord>(), 1, "AValue: Word"),
        Fn("SoundexSimilar", MakeMachineProc<&SoundexSimilarProc>(), 3,
           "AText: string; AOther: string; ALength: TSoundexLength = 4", tkVariant, 1),
        Fn("SoundexCompare", MakeMachineProc<&SoundexCompareProc>(), 3,
           "AText: string; AOther: string; ALength: TSoundexLength = 4", tkInteger, 1),
        Fn("SoundexProc", RoutineProc<&strutils::SoundexProc>(), 2, "AText: string; AOther: string"),
    };
}

}  // namespace

void DefineStrUtilsLibraryMembers(TdiClass& cls) {
    const std::vector<LibraryRoutine> routines = StrUtilsRoutines();
    DefineLibraryRoutines(cls, routines);
    cls.DefineProp("WordDelimiters", tkInteger, MakeMachineProc<&GetWordDelimitersProc>(), TMachineProc{});
    // The ordinals of the options, which SetOf turns into the bits SearchBuf reads.
    cls.AddConstant("soDown", ScriptValue::Byte(strutils::soDown));
    cls.AddConstant("soMatchCase", ScriptValue::Byte(strutils::soMatchCase));
    cls.AddConstant("soWholeWord", ScriptValue::Byte(strutils::soWholeWord));
}

}  // namespace dral
