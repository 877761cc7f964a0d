// A list of UTF-16 text lines with change events and bulk updates, and the table of line starts
// in the list's text (each line followed by CR LF) that position conversions read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/callback.h"

namespace dral {

class TStringList {
public:
    using TNotifyEvent = TCallback<void(TStringList&)>;

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::u16string& operator[](int index) const;
    void Put(int index, std::u16string line);
    int Add(std::u16string line);
    void Insert(int index, std::u16string line);
    void Delete(int index);
    void Clear();
    // Copies the lines of `other` as one change.
    void Assign(const TStringList& other);

    // The lines joined, each followed by CR LF.
    std::u16string Text() const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(std::u16string_view text);

    // Between BeginUpdate and the matching EndUpdate the change events stay silent; the outermost
    // pair raises OnChanging once at the start and OnChange once at the end.
    void BeginUpdate();
    void EndUpdate();

    // 0-based offset of every line's start in Text(), computed once per change.
    const std::vector<int32_t>& LineStarts() const;
    // Length of Text() in UTF-16 code units.
    int32_t TextLength() const;

    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

private:
    void CheckIndex(int index, int limit) const;
    void Changing();
    void Changed();

    std::vector<std::u16string> lines_;
    int updateCount_ = 0;
    mutable bool startsValid_ = false;
    mutable std::vector<int32_t> starts_;
    mutable int32_t textLength_ = 0;
};

// 1-based row and column of the 0-based `offset` into the list's text: the column stops at the
// line's length, and an offset at or past the end gives the row after the last line, column 1.
void RowColOfTextOffset(const TStringList& lines, int32_t offset, int32_t& row, int32_t& col);

// 1-based line and column of the 1-based `position` in the list's text: a line feed belongs to
// the line it ends, the character after it starts the next line.
void LineColOfTextPosition(const TStringList& lines, int32_t position, int32_t& line, int32_t& col);

}  // namespace dral
