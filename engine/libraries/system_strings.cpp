// The system library's string routines: case, comparison, trimming, identifiers, the script
// forms of Copy, Delete, Insert, Pos, Length, Chr and Ord, and VarToStr.

#include <algorithm>
#include <cstdint>

#include "engine/core/machine_call.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/libraries/library_routines.h"
#include "engine/libraries/string_utilities.h"
#include "engine/libraries/system_procs.h"
#include "platform/ascii_case.h"
#include "platform/case_mapping.h"
#include "platform/unicode_class.h"

namespace dral::system_library {

using library::ReturnText;

namespace {

// The difference of the first code units that differ, else of the lengths.
template <class Fold>
std::int32_t CompareOrdinal(std::u16string_view a, std::u16string_view b, Fold fold) {
    // Only the shared prefix is compared unit by unit: "abc" against "abd" returns 'c' - 'd' = -1,
    // while "ab" against "abc" runs out of prefix and falls through to the length step.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Both folded units are widened to int32 before subtracting, so a smaller unit gives a
        // negative difference instead of wrapping as an unsigned char16_t would.
        const std::int32_t d = std::int32_t(fold(a[i])) - std::int32_t(fold(b[i]));
        if (d != 0) return d;
    }
    // Equal prefixes make the shorter string sort first, and equal strings give 0; callers get a
    // signed difference, not just -1, 0 or 1.
    return static_cast<std::int32_t>(a.size()) - static_cast<std::int32_t>(b.size());
}

// Blanks and control characters, which the trim routines remove.
bool Trimmed(char16_t c) { return c <= u' '; }

}  // namespace

void UpperCaseProc(TdiMachineCall& m) { ReturnText(m, UString(AsciiUpperCase(m.GetInputArgAsString(0).View()))); }
void LowerCaseProc(TdiMachineCall& m) { ReturnText(m, UString(AsciiLowerCase(m.GetInputArgAsString(0).View()))); }

void CompareStrProc(TdiMachineCall& m) {
    const UString a = m.GetInputArgAsString(0), b = m.GetInputArgAsString(1);
    // The identity fold makes this a case-sensitive comparison of raw code unit values.
    m.ReturnOutputArg(ScriptValue::Integer(CompareOrdinal(a.View(), b.View(), [](char16_t c) { return c; })));
}

void CompareTextProc(TdiMachineCall& m) {
    const UString a = m.GetInputArgAsString(0), b = m.GetInputArgAsString(1);
    // Each unit goes through AsciiUpper before the subtraction, so "abc" and "ABC" compare equal
    // and return 0.
    m.ReturnOutputArg(ScriptValue::Integer(CompareOrdinal(a.View(), b.View(), AsciiUpper<char16_t>)));
}

void AnsiUpperCaseProc(TdiMachineCall& m) { ReturnText(m, UString(AnsiUpperCase(m.GetInputArgAsString(0).View()))); }
void AnsiLowerCaseProc(TdiMachineCall& m) { ReturnText(m, UString(AnsiLowerCase(m.GetInputArgAsString(0).View()))); }

void AnsiCompareStrProc(TdiMachineCall& m) {
    const UString a = m.GetInputArgAsString(0), b = m.GetInputArgAsString(1);
    m.ReturnOutputArg(ScriptValue::Integer(AnsiCompareStr(a.View(), b.View())));
}

void AnsiCompareTextProc(TdiMachineCall& m) {
    const UString a = m.GetInputArgAsString(0), b = m.GetInputArgAsString(1);
    m.ReturnOutputArg(ScriptValue::Integer(AnsiCompareText(a.View(), b.View())));
}

void TrimProc(TdiMachineCall& m) {
    // The text is kept in a named local because the view below points into its storage and must
    // not outlive it.
    const UString text = m.GetInputArgAsString(0);
    const std::u16string_view s = text.View();
    // The second loop stops at first, so an all-blank string ends with first == last and returns
    // an empty string; "  ab\t" gives first 2, last 4 and "ab".
    std::size_t first = 0, last = s.size();
    while (first < last && Trimmed(s[first])) ++first;
    while (last > first && Trimmed(s[last - 1])) --last;
    ReturnText(m, UString(s.substr(first, last - first)));
}

void TrimLeftProc(TdiMachineCall& m) {
    const UString text = m.GetInputArgAsString(0);
    std::u16string_view s = text.View();
    std::size_t first = 0;
    while (first < s.size() && Trimmed(s[first])) ++first;
    ReturnText(m, UString(s.substr(first)));
}

void TrimRightProc(TdiMachineCall& m) {
    const UString text = m.GetInputArgAsString(0);
    std::u16string_view s = text.View();
    std::size_t last = s.size();
    while (last > 0 && Trimmed(s[last - 1])) --last;
    ReturnText(m, UString(s.substr(0, last)));
}

void IsValidIdentProc(TdiMachineCall& m) {
    const UString text = m.GetInputArgAsString(0);
    bool valid = !text.IsEmpty();
    // The loop condition includes valid, so scanning stops at the first character that fails.
    for (UString::size_type i = 0; valid && i < text.Length(); ++i) {
        const char16_t c = text[i];
        // An underscore counts as a letter; units below 128 use the ASCII test and higher units
        // the Unicode class.
        const bool letter = c == u'_' || (c < 128 ? IsAsciiLetter(c) : IsUnicodeLetter(c));
        const bool digit = c < 128 ? (c >= u'0' && c <= u'9') : IsUnicodeDigit(c);
        // A digit is accepted only after the first position, so "a1" is valid and "1a" is not; an
        // empty string already failed above.
        valid = letter || (i > 0 && digit);
    }
    m.ReturnOutputArg(ScriptValue::Boolean(valid));
}

void CopyProc(TdiMachineCall& m) {
    const UString text = m.GetInputArgAsString(0);
    const std::int32_t index = m.GetInputArgAsInteger(1);
    // Without a count the rest of the string is taken.
    const std::int32_t count = m.InputArgCount() < 3 ? 2147483647 : m.GetInputArgAsInteger(2);
    ReturnText(m, strutils::Copy(text, index, count));
}

void DeleteProc(TdiMachineCall& m) {
    UString text = m.GetInputArgAsString(0);
    // The arguments are widened to 64 bits so the clamping arithmetic below stays in range.
    const std::int64_t index = m.GetInputArgAsInteger(1);
    const std::int64_t count = m.GetInputArgAsInteger(2);
    const std::int64_t length = text.Length();
    // The index is 1-based; with length 5, index 4 and count 10, removed = min(10, 2) = 2, which
    // erases the last two units. An index outside the string or a count of 0 or less changes
    // nothing.
    if (index >= 1 && index <= length && count > 0) {
        const std::int64_t removed = std::min(count, length - index + 1);
        std::u16string s(text.View());
        s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(removed));
        text = UString(s);
    }
    // The result goes back through argument 0, the by-reference string, rather than as a return
    // value.
    m.SetInputArg(0, ScriptValue::Text(std::move(text)));
}

void InsertProc(TdiMachineCall& m) {
    const UString sub = m.GetInputArgAsString(0);
    const UString dest = m.GetInputArgAsString(1);
    std::int64_t index = m.GetInputArgAsInteger(2);
    // Index 0 or below inserts at the front, and an index past the end appends: dest "abc" with
    // index 9 clamps to 4, which is offset 3.
    index = std::clamp<std::int64_t>(index, 1, static_cast<std::int64_t>(dest.Length()) + 1);
    std::u16string s(dest.View());
    s.insert(static_cast<std::size_t>(index - 1), sub.View());
    // The result is written back into argument 1, the destination, not returned.
    m.SetInputArg(1, ScriptValue::Text(UString(s)));
}

void PosProc(TdiMachineCall& m) {
    const UString sub = m.GetInputArgAsString(0);
    const UString text = m.GetInputArgAsString(1);
    std::int32_t position = 0;
    // An empty substring returns 0 rather than matching at position 1.
    if (!sub.IsEmpty()) {
        const std::size_t found = text.View().find(sub.View());
        // The 0-based offset from find becomes 1-based, so "bc" in "abc" gives 2; no match leaves
        // 0.
        if (found != std::u16string_view::npos) position = static_cast<std::int32_t>(found) + 1;
    }
    m.ReturnOutputArg(ScriptValue::Integer(position));
}

void LengthProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(ScriptValueLength(m.GetInputArg(0)))); }

void ChrProc(TdiMachineCall& m) {
    // Only the low 16 bits are kept: 65601 (0x10041) masks to 65 and gives "A", and -1 gives
    // 0xFFFF.
    const char16_t unit = static_cast<char16_t>(static_cast<std::uint32_t>(m.GetInputArgAsInteger(0)) & 0xFFFFu);
    ReturnText(m, UString(1, unit));
}

void OrdProc(TdiMachineCall& m) {
    const ScriptValue v = m.GetInputArg(0);
    std::int64_t result = 0;
    // Ordinal values return their own number; a string returns its first code unit; an empty
    // string and any other kind return 0.
    if (ScriptValueIsOrdinal(v)) {
        result = ScriptValueAsInt64(v);
    } else if (ScriptValueIsString(v)) {
        const std::u16string_view text = v.TextView();
        result = text.empty() ? 0 : text[0];
    }
    m.ReturnOutputArg(ScriptValue::Int64(result));
}

void VarToStrProc(TdiMachineCall& m) { ReturnText(m, m.GetInputArgAsString(0)); }

}  // namespace dral::system_library
