/*
 * Registers the graphics types with the run-time type system, so form text can set them: TColor
 * and TFontCharset as integer types that take the names in the tables below, the TFontStyle enum,
 * and TFont with its published properties. TFont stores a pixel Height; its Size property converts
 * that to and from points through MulDivRounded. The registration runs once per process, inside a
 * static initialised on the first call, with the component types registered first.
 */
#include "platform/graphics.h"


#include "platform/integer_idents.h"
#include "platform/rt/builder.h"

namespace dral {
namespace {

// The cast makes this a negative int32, so each system colour below is a negative TColor carrying
// its index in the low bits.
constexpr std::int32_t kSystemColor = static_cast<std::int32_t>(0xFF000000);

// The names form text gives colours in: the sixteen basic colours, four extra ones and the
// system colours by their index.
constexpr TIdentMapEntry kColorNames[] = {
    {0x000000, "clBlack"},       {0x000080, "clMaroon"},     {0x008000, "clGreen"},
    {0x008080, "clOlive"},       {0x800000, "clNavy"},       {0x800080, "clPurple"},
    {0x808000, "clTeal"},        {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},         {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},        {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},       {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},       {0xA4A0A0, "clMedGray"},    {0x1FFFFFFF, "clNone"},
    {0x20000000, "clDefault"},
    {kSystemColor | 0, "clScrollBar"},
    {kSystemColor | 1, "clBackground"},
    {kSystemColor | 2, "clActiveCaption"},
    {kSystemColor | 3, "clInactiveCaption"},
    {kSystemColor | 4, "clMenu"},
    {kSystemColor | 5, "clWindow"},
    {kSystemColor | 6, "clWindowFrame"},
    {kSystemColor | 7, "clMenuText"},
    {kSystemColor | 8, "clWindowText"},
    {kSystemColor | 9, "clCaptionText"},
    {kSystemColor | 10, "clActiveBorder"},
    {kSystemColor | 11, "clInactiveBorder"},
    {kSystemColor | 12, "clAppWorkSpace"},
    {kSystemColor | 13, "clHighlight"},
    {kSystemColor | 14, "clHighlightText"},
    {kSystemColor | 15, "clBtnFace"},
    {kSystemColor | 16, "clBtnShadow"},
    {kSystemColor | 17, "clGrayText"},
    {kSystemColor | 18, "clBtnText"},
    {kSystemColor | 19, "clInactiveCaptionText"},
    {kSystemColor | 20, "clBtnHighlight"},
    {kSystemColor | 21, "cl3DDkShadow"},
    {kSystemColor | 22, "cl3DLight"},
    {kSystemColor | 23, "clInfoText"},
    {kSystemColor | 24, "clInfoBk"},
    {kSystemColor | 26, "clHotLight"},
    {kSystemColor | 27, "clGradientActiveCaption"},
    {kSystemColor | 28, "clGradientInactiveCaption"},
    {kSystemColor | 29, "clMenuHighlight"},
    {kSystemColor | 30, "clMenuBar"},
};

// Names form text may use for TFontCharset values, each mapped to its charset number.
constexpr TIdentMapEntry kCharsetNames[] = {
    {0, "ANSI_CHARSET"},          {1, "DEFAULT_CHARSET"},      {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},          {128, "SHIFTJIS_CHARSET"},   {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},       {134, "GB2312_CHARSET"},     {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},       {162, "TURKISH_CHARSET"},    {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},      {178, "ARABIC_CHARSET"},     {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"},     {222, "THAI_CHARSET"},       {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

// a * b / c rounded half away from zero.
int MulDivRounded(int a, int b, int c) {
    // The product is formed in long long so a * b cannot overflow int. Rounding adds half of c
    // before dividing, mirrored for negatives: MulDivRounded(-11, 72, 96) takes -792, computes
    // (792 + 48) / 96 = 8 and returns -8.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : -((-product + half) / c));
}

}  // namespace

// Height holds a negative pixel height, so negating the converted value gives a positive point
// size.
int TFont::Size() const { return -MulDivRounded(Height, 72, kPixelsPerInch); }

// Stores the size as a negative pixel Height; rounding on both conversions means Size need not
// return exactly the value set.
void TFont::SetSize(int Value) { Height = -MulDivRounded(Value, kPixelsPerInch, 72); }

// Copies the five stored fields; Size needs no copy, since it is derived from Height.
void TFont::Assign(const TFont& Source) {
    Charset = Source.Charset;
    Color = Source.Color;
    Height = Source.Height;
    Name = Source.Name;
    Style = Source.Style;
}

void RegisterGraphicsTypes() {
    // The lambda runs once, on the first call, and later calls only read the flag. Component types
    // are registered before TFont's builder names TPersistent as its base.
    static const bool registered = [] {
        RegisterComponentTypes();
        RegisterIntegerIdents(rt::registerIntegerType<TColor>("TColor", "Graphics"), kColorNames);
        RegisterIntegerIdents(rt::registerIntegerType<TFontCharset>("TFontCharset", "Graphics"), kCharsetNames);
        rt::registerEnum<TFontStyle>("TFontStyle", "Graphics", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
        rt::ClassBuilder<TFont, TPersistent>("TFont", "Graphics")
            .visibility(rt::Visibility::Published)
            .property("Charset", &TFont::Charset)
            .property("Color", &TFont::Color)
            .property("Height", &TFont::Height)
            .property("Name", &TFont::Name)
            .property("Size", &TFont::Size, &TFont::SetSize)
            .property("Style", &TFont::Style);
        return true;
    }();
    (void)registered;
}

}  // namespace dral
