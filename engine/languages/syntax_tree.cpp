// Parse-tree nodes and their pool; see syntax_tree.h.
#include "engine/languages/syntax_tree.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/error_texts.h"
#include "engine/languages/syntax_parser.h"
#include "platform/ascii_case.h"
#include "platform/placeholders.h"

namespace dral {

[[noreturn]] void RaiseListIndexError(int index) {
    throw Exception(FillPlaceholders(error_text::ParserListIndexOutOfBounds, {std::to_string(index)}));
}

// --- TNoTerminalNodes ---

TNoTerminalNode* TNoTerminalNodes::GetItem(int index) const {
    if (index < 0 || index >= count_) RaiseListIndexError(index);
    TNoTerminalNode* node;
    if (index <= count_ / 2) {
        node = first_;
        for (int at = 0; at < index; ++at) node = node->next_;
    } else {
        node = last_;
        for (int at = count_ - 1; at > index; --at) node = node->prev_;
    }
    return node;
}

void TNoTerminalNodes::Unlink(TNoTerminalNode* node) {
    if (node->prev_) node->prev_->next_ = node->next_;
    else first_ = node->next_;
    if (node->next_) node->next_->prev_ = node->prev_;
    else last_ = node->prev_;
    node->prev_ = node->next_ = nullptr;
    node->ownerNodes_ = nullptr;
    --count_;
}

TNoTerminalNode* TNoTerminalNodes::Add(int32_t noTermIndex) {
    TNoTerminalNode* node = owner_->parser_->NewNode(noTermIndex);
    Append(node);
    return node;
}

int TNoTerminalNodes::IndexOf(int32_t noTerminalIndex) const {
    int index = 0;
    for (TNoTerminalNode* node = first_; node; node = node->next_, ++index)
        if (node->noTerminalIndex_ == noTerminalIndex) return index;
    return -1;
}

TNoTerminalNode* TNoTerminalNodes::FindByNoTerminalName(std::u16string_view name) const {
    TdiSyntaxParser* parser = owner_ ? owner_->parser_ : nullptr;
    if (!parser) return nullptr;
    int rule = parser->NoTerminals().IndexOf(name);
    for (TNoTerminalNode* node = first_; node; node = node->next_)
        if (node->noTerminalIndex_ == rule) return node;
    return nullptr;
}

void TNoTerminalNodes::Delete(int index) {
    TNoTerminalNode* node = GetItem(index);
    Unlink(node);
    node->parser_->FreeNode(node);
}

void TNoTerminalNodes::Clear() {
    while (count_ > 0) Delete(count_ - 1);
}

// --- TNoTerminalNode ---

TNoTerminalNode::TNoTerminalNode() { Nodes.owner_ = this; }

[[gnu::noinline]] int32_t TNoTerminalNode::IncludeNumber(const TInclude* include) const {
    if (!include || !parser_) return 0;
    // The include being read is nearly always the newest.
    TIncludes& includes = parser_->Includes();
    for (int i = includes.Count() - 1; i >= 0; --i)
        if (includes.GetItem(i) == include) return i + 1;
    throw Exception(error_text::InvalidIncludedInputBuffer);
}

TInclude* TNoTerminalNode::Include() const {
    if (include_ == 0 || !parser_) return nullptr;
    TIncludes& includes = parser_->Includes();
    return include_ <= includes.Count() ? includes.GetItem(include_ - 1) : nullptr;
}

// Within the main text (the usual case) there is no include to look up: the look-ups are calls
// apart, so that the usual path sets up no frame.
void TNoTerminalNode::SetInputInitialPos(int32_t value) {
    initialPos_ = value;
    include_ = 0;
    if (parser_ && parser_->CurrentInclude()) [[unlikely]] include_ = IncludeNumber(parser_->CurrentInclude());
}

void TNoTerminalNode::SetInputFinalPos(int32_t value) {
    if (parser_ && (include_ || parser_->CurrentInclude())) [[unlikely]] CheckIncludeAtEnd();
    finalPos_ = value;
}

[[gnu::noinline]] void TNoTerminalNode::CheckIncludeAtEnd() const {
    if (IncludeNumber(parser_->CurrentInclude()) != include_) throw Exception(error_text::InvalidIncludedInputBuffer);
}

TNoTerminal* TNoTerminalNode::NoTerminal() const {
    return parser_ ? parser_->RuleAt(noTerminalIndex_) : nullptr;
}

std::u16string_view TNoTerminalNode::InputTokenView() const {
    std::u16string_view buffer;
    if (TInclude* include = Include()) buffer = include->InputBuffer;
    else if (parser_) buffer = parser_->Input();
    // Spans of nodes still being built (or moved by a rewrite) are cut to the buffer.
    int64_t start = std::max<int64_t>(initialPos_, 1);
    int64_t end = std::min<int64_t>(finalPos_, static_cast<int64_t>(buffer.size()));
    if (end < start) return {};
    return buffer.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1));
}

std::u16string TNoTerminalNode::InputToken() const { return std::u16string(InputTokenView()); }

std::u16string TNoTerminalNode::StrToken() const { return std::u16string(StrTokenView()); }

std::u16string_view TNoTerminalNode::StrTokenView() const {
    std::u16string_view text = InputTokenView();
    if (!parser_) return text;
    // The first position where any opener starts. Positions whose character begins no opener
    // (told by a mask of ASCII first characters) are passed over at once.
    TSyntaxComments& comments = parser_->Comments();
    const int count = comments.Count();
    std::uint64_t firstChars[2] = {0, 0};
    bool otherFirstChars = false;
    for (int k = 0; k < count; ++k) {
        const std::u16string& open = comments.GetItem(k).OpenString;
        if (open.empty()) continue;
        for (const char16_t c : {AsciiUpper(open[0]), AsciiLower(open[0])}) {
            if (c < 128) firstChars[c >> 6] |= std::uint64_t{1} << (c & 63);
            else otherFirstChars = true;
        }
    }
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const char16_t c = text[pos];
        if (c < 128 ? !(firstChars[c >> 6] >> (c & 63) & 1) : !otherFirstChars) continue;
        for (int k = 0; k < count; ++k) {
            const TSyntaxComment& pair = comments.GetItem(k);
            const std::u16string& open = pair.OpenString;
            if (open.empty() || pos + open.size() > text.size()) continue;
            if (!SameAsciiText(text.substr(pos, open.size()), open)) continue;
            if (!pair.PriorDelims.empty() && pos > 0 && pair.PriorDelims.find(text[pos - 1]) == std::u16string::npos)
                continue;
            return text.substr(0, pos);
        }
    }
    return text;
}

char16_t TNoTerminalNode::GetInputChar(int32_t index) const {
    std::u16string_view text = InputTokenView();
    if (index < 0 || static_cast<size_t>(index) >= text.size()) return 0;
    return text[static_cast<size_t>(index)];
}

int32_t TNoTerminalNode::ParentStart() const {
    TNoTerminalNode* parent = ParentNode();
    return parent ? parent->initialPos_ - 1 : 0;
}

int32_t TNoTerminalNode::InitialPos() const { return initialPos_ - ParentStart(); }
void TNoTerminalNode::SetInitialPos(int32_t value) { initialPos_ = value + ParentStart(); }
int32_t TNoTerminalNode::FinalPos() const { return finalPos_ - ParentStart(); }
void TNoTerminalNode::SetFinalPos(int32_t value) { finalPos_ = value + ParentStart(); }

void TNoTerminalNode::ChangeNodeString(std::u16string_view text) {
    Nodes.Clear();
    if (!parser_) return;
    std::u16string& input = parser_->input_;
    int64_t size = static_cast<int64_t>(input.size());
    int64_t start = std::clamp<int64_t>(initialPos_ - 1, 0, size);
    int64_t count = std::clamp<int64_t>(TokenLenght(), 0, size - start);
    input.replace(static_cast<size_t>(start), static_cast<size_t>(count), text);
    parser_->InputChanged();
    int32_t delta = static_cast<int32_t>(static_cast<int64_t>(text.size()) - TokenLenght());
    if (delta != 0) {
        parser_->ChangePositions(this, delta);
        finalPos_ += delta;
    }
}

// --- SyntaxNodePool ---

TNoTerminalNode* SyntaxNodePool::AcquireSlow(TdiSyntaxParser* parser, int32_t noTermIndex) {
    TNoTerminalNode* node;
    if (!free_.empty()) {
        // Counted in its chunk since it was first handed out.
        node = free_.back();
        free_.pop_back();
    } else {
        if (usedInChunk_ == chunkSize_) {
            if (!chunks_.empty() && chunk_ + 1 < chunks_.size()) {
                ++chunk_;
            } else {
                if (!spare_.empty() && ChunkSize(chunks_.size()) == kLargestChunk) {
                    // A chunk the drops emptied, likely still in the cache; its nodes are reset
                    // as they are handed out.
                    chunks_.push_back(std::move(spare_.back()));
                    spare_.pop_back();
                } else {
                    chunks_.push_back(std::make_unique<TNoTerminalNode[]>(ChunkSize(chunks_.size())));
                }
                chunk_ = chunks_.size() - 1;
                if (dropping_) {
                    live_.push_back(0);
                    byAddress_.insert(std::upper_bound(byAddress_.begin(), byAddress_.end(),
                                                       std::pair<const TNoTerminalNode*, size_t>(chunks_.back().get(), chunk_),
                                                       [](const auto& a, const auto& b) {
                                                           return std::less<const TNoTerminalNode*>()(a.first, b.first);
                                                       }),
                                      {chunks_.back().get(), chunk_});
                }
            }
            chunkSize_ = ChunkSize(chunk_);
            usedInChunk_ = 0;
        }
        node = &chunks_[chunk_][usedInChunk_++];
        if (dropping_) ++live_[chunk_];
    }
    node->Reset(parser, noTermIndex);
    return node;
}

void SyntaxNodePool::ReleaseAll() {
    // Chunks freed by drops end the list: the ones after them go too, so that every chunk kept
    // has the size of its place.
    chunks_.erase(std::find(chunks_.begin(), chunks_.end(), nullptr), chunks_.end());
    live_.clear();
    byAddress_.clear();
    free_.clear();
    dropping_ = false;
    chunk_ = 0;
    usedInChunk_ = 0;
    chunkSize_ = chunks_.empty() ? 0 : ChunkSize(0);
}

void SyntaxNodePool::FreeAll() {
    chunks_.clear();
    spare_.clear();
    spare_.shrink_to_fit();
    free_.shrink_to_fit();
    releaseStack_.clear();
    releaseStack_.shrink_to_fit();
    ReleaseAll();
    live_.shrink_to_fit();
    byAddress_.shrink_to_fit();
}

void SyntaxNodePool::Release(TNoTerminalNode* node, std::vector<TNoTerminalNode*>* tempList) {
    releaseStack_.push_back(node);
    while (!releaseStack_.empty()) {
        TNoTerminalNode* n = releaseStack_.back();
        releaseStack_.pop_back();
        for (TNoTerminalNode* child = n->Nodes.first_; child; child = child->next_) releaseStack_.push_back(child);
        n->Nodes.first_ = n->Nodes.last_ = nullptr;
        n->Nodes.count_ = 0;
        n->ownerNodes_ = nullptr;
        n->prev_ = n->next_ = nullptr;
        n->parser_ = nullptr;
        if (tempList) {
            auto found = std::find(tempList->begin(), tempList->end(), n);
            if (found != tempList->end()) tempList->erase(found);
        }
        // A node kept for reuse still counts as in use in its chunk, so no drop frees the chunk
        // under it.
        free_.push_back(n);
    }
}

size_t SyntaxNodePool::ChunkOf(const TNoTerminalNode* node) {
    // Nodes of a subtree mostly share their chunk: the last one found is tried first.
    const std::less<const TNoTerminalNode*> before;
    if (lastChunk_ < chunks_.size() && chunks_[lastChunk_]) {
        const TNoTerminalNode* start = chunks_[lastChunk_].get();
        if (!before(node, start) && before(node, start + ChunkSize(lastChunk_))) return lastChunk_;
    }
    // Else the last chunk starting at or before the node.
    auto after = std::upper_bound(byAddress_.begin(), byAddress_.end(), node, [&](const TNoTerminalNode* n, const auto& entry) {
        return before(n, entry.first);
    });
    lastChunk_ = std::prev(after)->second;
    return lastChunk_;
}

void SyntaxNodePool::CountLive() {
    byAddress_.clear();
    for (size_t i = 0; i < chunks_.size(); ++i) byAddress_.emplace_back(chunks_[i].get(), i);
    std::sort(byAddress_.begin(), byAddress_.end(), [](const auto& a, const auto& b) {
        return std::less<const TNoTerminalNode*>()(a.first, b.first);
    });
    // Every node handed out is in use unless it waits for reuse.
    live_.assign(chunks_.size(), 0);
    for (size_t i = 0; i < chunk_ && i < chunks_.size(); ++i) live_[i] = static_cast<int32_t>(ChunkSize(i));
    if (chunk_ < chunks_.size()) live_[chunk_] = static_cast<int32_t>(usedInChunk_);
    for (const TNoTerminalNode* n : free_) --live_[ChunkOf(n)];
}

void SyntaxNodePool::Drop(TNoTerminalNode* node) {
    if (!dropping_) {
        // The nodes waiting for reuse may lie in chunks the drops free.
        CountLive();
        free_.clear();
        dropping_ = true;
    }
    if (node->ownerNodes_) node->ownerNodes_->Unlink(node);
    releaseStack_.push_back(node);
    while (!releaseStack_.empty()) {
        TNoTerminalNode* n = releaseStack_.back();
        releaseStack_.pop_back();
        for (TNoTerminalNode* child = n->Nodes.first_; child; child = child->next_) releaseStack_.push_back(child);
        const size_t chunk = ChunkOf(n);
        // The chunk nodes are still handed out from stays.
        if (--live_[chunk] == 0 && chunk != chunk_) {
            std::erase_if(byAddress_, [chunk](const auto& entry) { return entry.second == chunk; });
            // A few emptied chunks wait for the parse going on beside the walk; the rest are freed.
            if (ChunkSize(chunk) == kLargestChunk && spare_.size() < kSpareChunks) spare_.push_back(std::move(chunks_[chunk]));
            else chunks_[chunk].reset();
        }
    }
}

}  // namespace dral
