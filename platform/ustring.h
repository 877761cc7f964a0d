// The UTF-16 script string: an immutable, reference-counted text whose lengths and indexes
// count UTF-16 code units. Copies share one rep; `Append` grows in place when this string is the
// rep's only holder, so `s := s + x` in a loop costs amortised O(1) per appended unit.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace dral {

// Shared storage of a UString: a header followed by `capacity + 1` code units (the text is kept
// NUL-terminated for callers that need a C string). Counts are plain integers: strings belong to
// one thread at a time. The static empty rep is never counted or freed (refs < 0).
struct UStringRep {
    std::int32_t refs;
    std::int32_t length;
    std::int32_t capacity;
    std::int32_t reserved_;

    char16_t* Data() { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* Data() const { return reinterpret_cast<const char16_t*>(this + 1); }

    void AddRef() {
        if (refs >= 0) ++refs;
    }
    void Release() {
        if (refs > 0 && --refs == 0) Free(this);
    }

    // A new rep with room for `capacity` units, holding `length` units (contents not set).
    static UStringRep* Allocate(std::int32_t length, std::int32_t capacity);
    [[gnu::noinline]] static void Free(UStringRep* rep);
    static UStringRep* Empty();
};
static_assert(sizeof(UStringRep) % alignof(char16_t) == 0);

class UString {
public:
    using size_type = std::int32_t;
    // The longest text (its units and header stay within a 32-bit byte count). Making a longer one
    // raises std::length_error (TooLong) before any memory is taken.
    static constexpr size_type kMaxLength = (INT32_MAX - 64) / 2;
    [[noreturn]] static void TooLong();

    UString() : rep_(UStringRep::Empty()) {}
    UString(const char16_t* text);                      // NUL-terminated
    UString(const char16_t* text, size_type length);
    UString(std::u16string_view text);
    UString(const std::u16string& text) : UString(std::u16string_view(text)) {}
    UString(size_type count, char16_t unit);

    UString(const UString& other) : rep_(other.rep_) { rep_->AddRef(); }
    UString(UString&& other) noexcept : rep_(other.rep_) { other.rep_ = UStringRep::Empty(); }
    UString& operator=(const UString& other) {
        other.rep_->AddRef();
        rep_->Release();
        rep_ = other.rep_;
        return *this;
    }
    UString& operator=(UString&& other) noexcept {
        std::swap(rep_, other.rep_);
        return *this;
    }
    ~UString() { rep_->Release(); }

    // UTF-8 in and out; invalid UTF-8 becomes U+FFFD.
    static UString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;
    // Latin-1 / ASCII literal convenience: each byte becomes one code unit.
    static UString FromLatin1(std::string_view text);

    size_type Length() const { return rep_->length; }
    bool IsEmpty() const { return rep_->length == 0; }
    const char16_t* Data() const { return rep_->Data(); }
    const char16_t* CStr() const { return rep_->Data(); }
    char16_t operator[](size_type index) const { return rep_->Data()[index]; }
    std::u16string_view View() const {
        return {rep_->Data(), static_cast<std::size_t>(rep_->length)};
    }
    operator std::u16string_view() const { return View(); }
    std::u16string ToU16String() const { return std::u16string(View()); }

    // Appends in place when this string alone holds its rep and there is room; otherwise moves to
    // a new rep with geometric headroom, so repeated appends stay amortised O(1).
    UString& Append(const char16_t* text, size_type length);
    UString& Append(std::u16string_view text) {
        if (text.size() > static_cast<std::size_t>(kMaxLength)) TooLong();
        return Append(text.data(), static_cast<size_type>(text.size()));
    }
    UString& Append(const UString& text);
    UString& Append(const char16_t* text) { return Append(std::u16string_view(text)); }
    UString& Append(char16_t unit) { return Append(&unit, 1); }
    UString& operator+=(const UString& text) { return Append(text); }
    UString& operator+=(std::u16string_view text) { return Append(text); }
    UString& operator+=(const char16_t* text) { return Append(text); }
    UString& operator+=(char16_t unit) { return Append(unit); }

    // Units [start, start + count) clipped to the string; 0-based.
    UString Substring(size_type start, size_type count) const;

    std::size_t Hash() const;
    // Ordinal comparison by UTF-16 code unit: negative, zero or positive.
    int Compare(const UString& other) const { return CompareUnits(View(), other.View()); }
    static int CompareUnits(std::u16string_view a, std::u16string_view b);

    friend bool operator==(const UString& a, const UString& b) {
        return a.rep_ == b.rep_ ||
               (a.rep_->length == b.rep_->length &&
                std::memcmp(a.Data(), b.Data(),
                            static_cast<std::size_t>(a.rep_->length) * sizeof(char16_t)) == 0);
    }
    friend bool operator==(const UString& a, std::u16string_view b) { return a.View() == b; }
    friend bool operator==(const UString& a, const char16_t* b) {
        return a.View() == std::u16string_view(b);
    }
    friend std::strong_ordering operator<=>(const UString& a, const UString& b) {
        return a.Compare(b) <=> 0;
    }
    friend UString operator+(const UString& a, const UString& b) {
        UString result = a;
        result.Append(b);
        return result;
    }
    friend UString operator+(UString&& a, const UString& b) {
        a.Append(b);
        return std::move(a);
    }

    // For the script value, which keeps the rep pointer in its payload.
    UStringRep* Rep() const { return rep_; }
    // Takes over one reference to `rep`.
    static UString Adopt(UStringRep* rep) {
        UString s(AdoptTag{}, rep);
        return s;
    }
    // Gives up this string's reference (the string becomes empty).
    UStringRep* Release() {
        UStringRep* rep = rep_;
        rep_ = UStringRep::Empty();
        return rep;
    }

private:
    struct AdoptTag {};
    UString(AdoptTag, UStringRep* rep) : rep_(rep) {}
    UStringRep* rep_;
};

}  // namespace dral

template <>
struct std::hash<dral::UString> {
    std::size_t operator()(const dral::UString& s) const noexcept { return s.Hash(); }
};
