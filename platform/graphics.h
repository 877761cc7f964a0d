// Colours and fonts of the component layer: the colour and character-set types, whose values
// form text may give by constant name ("clBtnFace", "DEFAULT_CHARSET"), and TFont.
#pragma once

#include <cstdint>

#include "platform/components.h"

namespace dral {

// A colour: $00BBGGRR, or a system colour ($FF000000 plus its index) that the screen resolves.
enum class TColor : std::int32_t {};
inline constexpr TColor clBlack{0x000000};
inline constexpr TColor clRed{0x0000FF};
inline constexpr TColor clWhite{0xFFFFFF};
inline constexpr TColor clNone{0x1FFFFFFF};
inline constexpr TColor clDefault{0x20000000};
inline constexpr TColor clWindowText{static_cast<std::int32_t>(0xFF000008)};
inline constexpr TColor clBtnFace{static_cast<std::int32_t>(0xFF00000F)};
inline constexpr TColor clWindow{static_cast<std::int32_t>(0xFF000005)};

inline constexpr bool IsSystemColor(TColor AColor) { return static_cast<std::int32_t>(AColor) < 0; }
// The system colour's index (the low byte).
inline constexpr int SystemColorIndex(TColor AColor) { return static_cast<std::int32_t>(AColor) & 0xFF; }

enum class TFontCharset : std::uint8_t {};
inline constexpr TFontCharset ANSI_CHARSET{0};
inline constexpr TFontCharset DEFAULT_CHARSET{1};

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = rt::Set<TFontStyle>;

class TFont : public TPersistent {
    DRAL_RT_CLASS(TFont)

public:
    // The screen resolution a font's Size converts at.
    static constexpr int kPixelsPerInch = 96;

    TFontCharset Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    // Negative: the character height in pixels; positive: the cell height.
    int Height = -11;
    UString Name = UString(u"Tahoma");
    TFontStyles Style;

    // Points, from Height at kPixelsPerInch (rounded half away from zero).
    int Size() const;
    void SetSize(int Value);
    void Assign(const TFont& Source);
};

// Registers the colour, character-set and font types and their constant names (idempotent).
void RegisterGraphicsTypes();

}  // namespace dral
