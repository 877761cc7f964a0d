// The host object's regular expressions: match, replace and split on the script's UTF-16 text
// with the 16-bit PCRE2 library in UTF mode. The text is always checked as UTF; a pattern that
// does not compile and every failed match other than "no match" (a match or depth limit reached
// by a pathological pattern, a lone surrogate in the text) raise into the script, naming the
// cause, instead of answering as if nothing matched.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/value_arrays.h"
#include "platform/exception.h"
#include "project/data_accessor.h"

namespace dral {

namespace {

std::string ErrorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (length < 0) return "error " + std::to_string(code);
    return UString(reinterpret_cast<const char16_t*>(buffer), length).ToUtf8();
}

PCRE2_SPTR Units(const UString& text) { return reinterpret_cast<PCRE2_SPTR>(text.Data()); }

// A compiled pattern with room for its matches; `Next` walks the matches of one subject.
class Regex {
public:
    explicit Regex(const UString& pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_.reset(pcre2_compile(Units(pattern), static_cast<PCRE2_SIZE>(pattern.Length()), PCRE2_UTF, &error,
                                  &offset, nullptr));
        if (!code_)
            throw Exception("Error in regular expression at offset " + std::to_string(offset) + ": " +
                            ErrorMessage(error));
        match_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
        if (!match_) throw Exception("Regular expression: out of memory");
    }

    std::uint32_t GroupCount() const {
        std::uint32_t count = 0;
        pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &count);
        return count;
    }

    // Matches at or after `start`; false when there is no match. Any other outcome raises.
    bool Match(const UString& subject, PCRE2_SIZE start, std::uint32_t options) {
        const int rc = pcre2_match(code_.get(), Units(subject), static_cast<PCRE2_SIZE>(subject.Length()), start,
                                   options, match_.get(), nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) return false;
        if (rc < 0) throw Exception("Regular expression match failed: " + ErrorMessage(rc));
        return true;
    }

    // The next match at or after `position`, never an empty match at the place the last empty
    // match ended (so a walk always moves on); false when there is none.
    bool Next(const UString& subject, PCRE2_SIZE& position, bool& lastWasEmpty, std::uint32_t options = 0) {
        if (lastWasEmpty) {
            if (Match(subject, position, options | PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED)) {
                lastWasEmpty = Start() == End();
                position = End();
                return true;
            }
            if (position >= static_cast<PCRE2_SIZE>(subject.Length())) return false;
            // Step over one character: a whole surrogate pair in UTF mode.
            ++position;
            if (position < static_cast<PCRE2_SIZE>(subject.Length()) && (subject[position] & 0xFC00) == 0xDC00 &&
                (subject[position - 1] & 0xFC00) == 0xD800)
                ++position;
        }
        if (position > static_cast<PCRE2_SIZE>(subject.Length()) || !Match(subject, position, options)) return false;
        lastWasEmpty = Start() == End();
        position = End();
        return true;
    }

    PCRE2_SIZE Start() const { return Vector()[0]; }
    PCRE2_SIZE End() const { return Vector()[1]; }
    // The text of group n of the last match; empty for a group that did not take part or does
    // not exist.
    UString Group(const UString& subject, std::uint32_t n) const {
        if (n >= pcre2_get_ovector_count(match_.get())) return UString();
        const PCRE2_SIZE from = Vector()[2 * n];
        const PCRE2_SIZE to = Vector()[2 * n + 1];
        if (from == PCRE2_UNSET || to < from) return UString();
        return subject.Substring(static_cast<UString::size_type>(from), static_cast<UString::size_type>(to - from));
    }

private:
    const PCRE2_SIZE* Vector() const { return pcre2_get_ovector_pointer(match_.get()); }

    struct CodeFree {
        void operator()(pcre2_code* code) const { pcre2_code_free(code); }
    };
    struct MatchFree {
        void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
    };
    std::unique_ptr<pcre2_code, CodeFree> code_;
    std::unique_ptr<pcre2_match_data, MatchFree> match_;
};

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The replacement text of the last match: "$n", "${n}" and "\n" give group n's text; every other
// character, and a "$" or "\" not followed by a group reference, stands for itself.
UString Expand(const Regex& regex, const UString& subject, const UString& replacement) {
    UString out;
    const std::u16string_view text = replacement.View();
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t unit = text[i];
        std::size_t digitsFrom = i + 1;
        bool braced = false;
        if (unit == u'$' && digitsFrom < text.size() && text[digitsFrom] == u'{') {
            braced = true;
            ++digitsFrom;
        }
        std::size_t digitsTo = digitsFrom;
        if (unit == u'$' || unit == u'\\')
            while (digitsTo < text.size() && IsDigit(text[digitsTo]) && digitsTo - digitsFrom < 9) ++digitsTo;
        const bool closed = !braced || (digitsTo < text.size() && text[digitsTo] == u'}');
        if (digitsTo == digitsFrom || !closed) {
            out += unit;
            ++i;
            continue;
        }
        std::uint32_t group = 0;
        for (std::size_t k = digitsFrom; k < digitsTo; ++k) group = group * 10 + (text[k] - u'0');
        out += regex.Group(subject, group);
        i = braced ? digitsTo + 1 : digitsTo;
    }
    return out;
}

}  // namespace

bool TDataAccessor::RegExIsMatch(const UString& input, const UString& pattern) {
    Regex regex(pattern);
    return regex.Match(input, 0, 0);
}

UString TDataAccessor::RegExReplace(const UString& input, const UString& pattern, const UString& replacement) {
    Regex regex(pattern);
    UString out;
    PCRE2_SIZE copied = 0;
    PCRE2_SIZE position = 0;
    bool lastWasEmpty = false;
    while (regex.Next(input, position, lastWasEmpty)) {
        out += input.View().substr(copied, regex.Start() - copied);
        out += Expand(regex, input, replacement);
        copied = regex.End();
    }
    out += input.View().substr(copied);
    return out;
}

ScriptValue TDataAccessor::RegExSplit(const UString& input, const UString& pattern) {
    Regex regex(pattern);
    const std::uint32_t groups = regex.GroupCount();
    std::vector<ScriptValue> pieces;
    PCRE2_SIZE pieceStart = 0;
    PCRE2_SIZE position = 0;
    bool lastWasEmpty = false;
    while (regex.Next(input, position, lastWasEmpty, PCRE2_NOTEMPTY)) {
        pieces.push_back(ScriptValue::Text(input.Substring(static_cast<UString::size_type>(pieceStart),
                                                           static_cast<UString::size_type>(regex.Start() - pieceStart))));
        if (groups > 0) pieces.push_back(ScriptValue::Text(regex.Group(input, groups)));
        pieceStart = regex.End();
    }
    pieces.push_back(ScriptValue::Text(input.Substring(static_cast<UString::size_type>(pieceStart),
                                                       input.Length() - static_cast<UString::size_type>(pieceStart))));
    return MakeScriptArray(pieces);
}

}  // namespace dral
