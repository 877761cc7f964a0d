// Line list with change events; see string_list.h.
#include "platform/string_list.h"

#include <algorithm>
#include <stdexcept>

namespace dral {

const std::u16string& TStringList::operator[](int index) const {
    // The upper limit is Count() - 1, so on an empty list every index throws std::out_of_range.
    CheckIndex(index, Count() - 1);
    return lines_[static_cast<size_t>(index)];
}

void TStringList::CheckIndex(int index, int limit) const {
    if (index < 0 || index > limit)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

// Events fire only outside an update, so a bulk change reports once through BeginUpdate and
// EndUpdate.
void TStringList::Changing() {
    if (updateCount_ == 0 && OnChanging) OnChanging(*this);
}

void TStringList::Changed() {
    // The line-start cache is dropped on every change, even inside an update, so LineStarts never
    // reads stale offsets.
    startsValid_ = false;
    if (updateCount_ == 0 && OnChange) OnChange(*this);
}

void TStringList::Put(int index, std::u16string line) {
    CheckIndex(index, Count() - 1);
    Changing();
    lines_[static_cast<size_t>(index)] = std::move(line);
    Changed();
}

int TStringList::Add(std::u16string line) {
    Changing();
    lines_.push_back(std::move(line));
    Changed();
    return Count() - 1;
}

void TStringList::Insert(int index, std::u16string line) {
    // The limit is Count() rather than Count() - 1, so inserting at the end is allowed.
    CheckIndex(index, Count());
    Changing();
    lines_.insert(lines_.begin() + index, std::move(line));
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count() - 1);
    Changing();
    lines_.erase(lines_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list raises no events.
    if (lines_.empty()) return;
    Changing();
    lines_.clear();
    Changed();
}

// Self-assignment returns at once and raises no events.
void TStringList::Assign(const TStringList& other) {
    if (&other == this) return;
    BeginUpdate();
    lines_ = other.lines_;
    // Needed because inside an enclosing update EndUpdate does not reach Changed, which is what
    // normally drops the cache.
    startsValid_ = false;
    EndUpdate();
}

std::u16string TStringList::Text() const {
    std::u16string text;
    // TextLength fills the line-start cache as a side effect, and the reserve makes one allocation
    // enough.
    text.reserve(static_cast<size_t>(TextLength()));
    for (const auto& line : lines_) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

void TStringList::SetText(std::u16string_view text) {
    BeginUpdate();
    lines_.clear();
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines_.emplace_back(text.substr(start, i - start));
            // A CR directly followed by LF counts as one break, so "a\r\nb" gives two lines;
            // "\r\r\n" gives two empty lines.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    // Text after the last break becomes a line; a trailing break leaves start at the end, so no
    // empty line is added.
    if (start < text.size()) lines_.emplace_back(text.substr(start));
    startsValid_ = false;
    EndUpdate();
}

void TStringList::BeginUpdate() {
    // The outermost BeginUpdate calls Changing while the count is still 0, so OnChanging fires.
    if (updateCount_ == 0) Changing();
    ++updateCount_;
}

void TStringList::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored; the count never goes negative.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0) Changed();
}

const std::vector<int32_t>& TStringList::LineStarts() const {
    if (!startsValid_) {
        starts_.clear();
        starts_.reserve(lines_.size());
        // The running sum is 64-bit so adding lengths cannot overflow before it is narrowed; each
        // line adds its length plus 2 for CR LF, e.g. lines "ab" and "c" give starts 0 and 4 and
        // length 7.
        int64_t offset = 0;
        for (const auto& line : lines_) {
            starts_.push_back(static_cast<int32_t>(offset));
            offset += static_cast<int64_t>(line.size()) + 2;
        }
        textLength_ = static_cast<int32_t>(offset);
        startsValid_ = true;
    }
    return starts_;
}

int32_t TStringList::TextLength() const {
    LineStarts();
    return textLength_;
}

void RowColOfTextOffset(const TStringList& lines, int32_t offset, int32_t& row, int32_t& col) {
    // A negative offset counts as the first character (also in an empty list).
    offset = std::max(offset, 0);
    if (offset >= lines.TextLength()) {
        row = lines.Count() + 1;
        col = 1;
        return;
    }
    const std::vector<int32_t>& starts = lines.LineStarts();
    // The line whose start is the last one at or before the offset; its text and line break
    // (two characters) run up to the next line's start.
    size_t i = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    int32_t length = static_cast<int32_t>(lines[static_cast<int>(i)].size());
    row = static_cast<int32_t>(i) + 1;
    // The column is clipped to the line's length, so an offset on the CR or LF lands on the last
    // character: for "ab", offset 2 or 3 gives column 2, and an empty line gives column 0.
    col = std::min(offset - starts[i] + 1, length);
}

void LineColOfTextPosition(const TStringList& lines, int32_t position, int32_t& line, int32_t& col) {
    const std::vector<int32_t>& starts = lines.LineStarts();
    int32_t offset = position - 1;
    size_t i = 0;
    if (!starts.empty() && offset >= 0)
        i = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    line = static_cast<int32_t>(i) + 1;
    col = position - (starts.empty() ? 0 : starts[i]);
}

}  // namespace dral
