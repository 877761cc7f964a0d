// The StrUtils library's routine table, its WordDelimiters property and its search options. Text
// arguments take the value's text (Null is empty); LeftStr, RightStr and MidStr cast directly,
// which refuses Null; the byte routines answer with one-byte text values.
#include "engine/libraries/string_utilities_library_routines.h"

#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/machine_call.h"
#include "engine/libraries/library_routines.h"
#include "engine/libraries/soundex.h"
#include "engine/libraries/string_utilities.h"

namespace dral {

namespace {

using namespace library;

// Builds a text value tagged varString, where the other handlers use ReturnText.
void ReturnByteText(TdiMachineCall& m, UString value) {
    m.ReturnOutputArg(ScriptValue::Text(std::move(value), varString));
}

// A call with two arguments chooses between ATrue and the empty text.
void IfThenProc(TdiMachineCall& m) {
    bool condition = BooleanArg(m, 0);
    UString ifTrue = m.GetInputArgAsString(1);
    // The third argument is optional in the table; without it, the false branch is the empty text.
    UString ifFalse = HasArg(m, 2) ? m.GetInputArgAsString(2) : UString();
    ReturnText(m, strutils::IfThen(condition, ifTrue, ifFalse));
}

void LeftStrProc(TdiMachineCall& m) {
    // The text is cast before the count is read. The count goes unchanged to LeftStr, whose Copy
    // rule clips it.
    UString text = StringCastArg(m, 0);
    ReturnText(m, strutils::LeftStr(text, m.GetInputArgAsInteger(1)));
}

void RightStrProc(TdiMachineCall& m) {
    UString text = StringCastArg(m, 0);
    // A count larger than the text gives the whole text, and a count of 0 or less gives empty.
    ReturnText(m, strutils::RightStr(text, m.GetInputArgAsInteger(1)));
}

void MidStrProc(TdiMachineCall& m) {
    UString text = StringCastArg(m, 0);
    // Start and count pass unchanged. Copy's rule reads a start of 0 as 1 and gives empty for a
    // start past the end.
    std::int32_t start = m.GetInputArgAsInteger(1);
    ReturnText(m, strutils::MidStr(text, start, m.GetInputArgAsInteger(2)));
}

void LeftBStrProc(TdiMachineCall& m) {
    UString text = m.GetInputArgAsString(0);
    // The byte count is clipped against the length of the text's 8-bit form, not its UTF-16
    // length.
    ReturnByteText(m, strutils::LeftBStr(text, m.GetInputArgAsInteger(1)));
}

void RightBStrProc(TdiMachineCall& m) {
    UString text = m.GetInputArgAsString(0);
    ReturnByteText(m, strutils::RightBStr(text, m.GetInputArgAsInteger(1)));
}

void MidBStrProc(TdiMachineCall& m) {
    UString text = m.GetInputArgAsString(0);
    std::int32_t start = m.GetInputArgAsInteger(1);
    // The start is read before the count, the order the signature text lists them.
    ReturnByteText(m, strutils::MidBStr(text, start, m.GetInputArgAsInteger(2)));
}

// Five arguments search down; a sixth is the option set as its low byte (SetOf of the option
// ordinals builds it).
void SearchBufProc(TdiMachineCall& m) {
    // With five arguments the default holds: soDown alone, the value 1.
    std::uint8_t options = strutils::kSearchDown;
    // Only the low byte is kept. A set of soDown and soMatchCase arrives as 3, and 0 searches
    // backwards ignoring case.
    if (HasArg(m, 5)) options = static_cast<std::uint8_t>(m.GetInputArgAsInteger(5) & 0xFF);
    UString buffer = m.GetInputArgAsString(0);
    // The buffer text is passed whole; BufLen only limits how much of its byte form is searched.
    std::int32_t bufLen = m.GetInputArgAsInteger(1);
    std::int32_t selStart = m.GetInputArgAsInteger(2);
    std::int32_t selLength = m.GetInputArgAsInteger(3);
    UString search = m.GetInputArgAsString(4);
    // A match is never empty, so an empty result here means nothing was found.
    ReturnText(m, strutils::SearchBuf(buffer, bufLen, selStart, selLength, search, options));
}

void PosExProc(TdiMachineCall& m) {
    UString sub = m.GetInputArgAsString(0);
    UString text = m.GetInputArgAsString(1);
    // The offset defaults to 1 when the third argument is absent.
    ReturnInteger(m, strutils::PosEx(sub, text, IntegerArgOr(m, 2, 1)));
}

// Default code length for the Soundex handlers when the length argument is left out, matching the
// "= 4" in their signatures.
constexpr std::int32_t kSoundexLength = 4;

void SoundexTextProc(TdiMachineCall& m) {
    UString text = m.GetInputArgAsString(0);
    // Any length is accepted here; Soundex clamps it to 1..8.
    ReturnText(m, strutils::Soundex(text, IntegerArgOr(m, 1, kSoundexLength)));
}

void SoundexIntProc(TdiMachineCall& m) {
    UString text = m.GetInputArgAsString(0);
    // For example, "Robert" with the default length returns 50147.
    ReturnInteger(m, strutils::SoundexInt(text, IntegerArgOr(m, 1, kSoundexLength)));
}

void SoundexSimilarProc(TdiMachineCall& m) {
    UString text = m.GetInputArgAsString(0);
    UString other = m.GetInputArgAsString(1);
    // Both texts are coded with the same length before comparing, so differences beyond that
    // length do not count.
    ReturnBoolean(m, strutils::SoundexSimilar(text, other, IntegerArgOr(m, 2, kSoundexLength)));
}

void SoundexCompareProc(TdiMachineCall& m) {
    UString text = m.GetInputArgAsString(0);
    UString other = m.GetInputArgAsString(1);
    ReturnInteger(m, strutils::SoundexCompare(text, other, IntegerArgOr(m, 2, kSoundexLength)));
}

// Bytes 0 to 31 are all delimiters, so the property reads -1.
void GetWordDelimitersProc(TdiMachineCall& m) { ReturnInteger(m, strutils::WordDelimitersLow32()); }

// In each entry, the two numbers match the parameter count and the count of defaulted parameters
// in the signature text. RoutineProc binds a core function directly; MakeMachineProc wraps a
// handler above, used where arguments are optional, cast or answered as byte text.
std::vector<LibraryRoutine> StrUtilsRoutines() {
    return {
        {"ResemblesText", 2, 0, tkVariant, RoutineProc<&strutils::ResemblesText>(), "AText: string; AOther: string"},
        {"ContainsText", 2, 0, tkVariant, RoutineProc<&strutils::ContainsText>(), "AText: string; ASubText: string"},
        {"StartsText", 2, 0, tkVariant, RoutineProc<&strutils::StartsText>(), "ASubText: string; AText: string"},
        {"EndsText", 2, 0, tkVariant, RoutineProc<&strutils::EndsText>(), "ASubText: string; AText: string"},
        {"ReplaceText", 3, 0, tkVariant, RoutineProc<&strutils::ReplaceText>(),
            "AText: string; AFromText: string; AToText: string"},
        {"ContainsStr", 2, 0, tkVariant, RoutineProc<&strutils::ContainsStr>(), "AText: string; ASubText: string"},
        {"StartsStr", 2, 0, tkVariant, RoutineProc<&strutils::StartsStr>(), "ASubText: string; AText: string"},
        {"EndsStr", 2, 0, tkVariant, RoutineProc<&strutils::EndsStr>(), "ASubText: string; AText: string"},
        {"ReplaceStr", 3, 0, tkVariant, RoutineProc<&strutils::ReplaceStr>(),
            "AText: string; AFromText: string; AToText: string"},
        {"DupeString", 2, 0, tkVariant, RoutineProc<&strutils::DupeString>(), "AText: string; ACount: Integer"},
        {"ReverseString", 1, 0, tkVariant, RoutineProc<&strutils::ReverseString>(), "AText: string"},
        {"StuffString", 4, 0, tkVariant, RoutineProc<&strutils::StuffString>(),
            "AText: string; AStart: Cardinal; ALength: Cardinal; ASubText: string"},
        // The argument text is kept as the library has always registered it, quote and all.
        {"IfThen", 3, 1, tkVariant, MakeMachineProc<&IfThenProc>(),
            "AValue: Boolean; ATrue: string; AFalse: string = '"},
        {"LeftStr", 2, 0, tkVariant, MakeMachineProc<&LeftStrProc>(), "AText: AnsiString; ACount: Integer"},
        {"RightStr", 2, 0, tkVariant, MakeMachineProc<&RightStrProc>(), "AText: AnsiString; ACount: Integer"},
        {"MidStr", 3, 0, tkVariant, MakeMachineProc<&MidStrProc>(),
            "AText: AnsiString; AStart: Integer; ACount: Integer"},
        {"LeftBStr", 2, 0, tkVariant, MakeMachineProc<&LeftBStrProc>(), "AText: AnsiString; AByteCount: Integer"},
        {"RightBStr", 2, 0, tkVariant, MakeMachineProc<&RightBStrProc>(), "AText: AnsiString; AByteCount: Integer"},
        {"MidBStr", 3, 0, tkVariant, MakeMachineProc<&MidBStrProc>(),
            "AText: AnsiString; AByteStart: Integer; AByteCount: Integer"},
        {"SearchBuf", 6, 1, tkVariant, MakeMachineProc<&SearchBufProc>(),
            "Buf: PAnsiChar; BufLen: Integer; SelStart: Integer; SelLength: Integer; SearchString: AnsiString; "
            "Options: TStringSearchOptions = [soDown]"},
        {"PosEx", 3, 1, tkInteger, MakeMachineProc<&PosExProc>(), "SubStr: string; S: string; Offset: Integer = 1"},
        {"Soundex", 2, 1, tkVariant, MakeMachineProc<&SoundexTextProc>(),
            "AText: string; ALength: TSoundexLength = 4"},
        {"SoundexInt", 2, 1, tkInteger, MakeMachineProc<&SoundexIntProc>(),
            "AText: string; ALength: TSoundexIntLength = 4"},
        {"DecodeSoundexInt", 1, 0, tkVariant, RoutineProc<&strutils::DecodeSoundexInt>(), "AValue: Integer"},
        {"SoundexWord", 1, 0, tkInteger, RoutineProc<&strutils::SoundexWord>(), "AText: string"},
        {"DecodeSoundexWord", 1, 0, tkVariant, RoutineProc<&strutils::DecodeSoundexWord>(), "AValue: Word"},
        {"SoundexSimilar", 3, 1, tkVariant, MakeMachineProc<&SoundexSimilarProc>(),
            "AText: string; AOther: string; ALength: TSoundexLength = 4"},
        {"SoundexCompare", 3, 1, tkInteger, MakeMachineProc<&SoundexCompareProc>(),
            "AText: string; AOther: string; ALength: TSoundexLength = 4"},
        {"SoundexProc", 2, 0, tkVariant, RoutineProc<&strutils::SoundexProc>(), "AText: string; AOther: string"},
    };
}

}  // namespace

void DefineStrUtilsLibraryMembers(TdiClass& cls) {
    const std::vector<LibraryRoutine> routines = StrUtilsRoutines();
    // The routines are defined in table order, before the property and the constants.
    DefineLibraryRoutines(cls, routines);
    // The empty TMachineProc in the setter slot gives the property no write handler.
    cls.DefineProp("WordDelimiters", tkInteger, MakeMachineProc<&GetWordDelimitersProc>(), TMachineProc{});
    // The ordinals of the options, which SetOf turns into the bits SearchBuf reads.
    cls.AddConstant("soDown", ScriptValue::Byte(strutils::soDown));
    cls.AddConstant("soMatchCase", ScriptValue::Byte(strutils::soMatchCase));
    cls.AddConstant("soWholeWord", ScriptValue::Byte(strutils::soWholeWord));
}

}  // namespace dral
