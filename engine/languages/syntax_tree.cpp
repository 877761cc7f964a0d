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
    // Walk from whichever of the first child, the last child and the remembered one is nearest.
    TNoTerminalNode* node = first_;
    int at = 0;
    if (cursorNode_ && std::abs(index - cursorIndex_) < index) {
        node = cursorNode_;
        at = cursorIndex_;
    }
    if (count_ - 1 - index < std::abs(index - at)) {
        node = last_;
        at = count_ - 1;
    }
    while (at < index) {
        node = node->next_;
        ++at;
    }
    while (at > index) {
        node = node->prev_;
        --at;
    }
    cursorNode_ = node;
    cursorIndex_ = index;
    return node;
}

void TNoTerminalNodes::Append(TNoTerminalNode* node) {
    node->ownerNodes_ = this;
    node->prev_ = last_;
    node->next_ = nullptr;
    if (last_) last_->next_ = node;
    else first_ = node;
    last_ = node;
    ++count_;
}

void TNoTerminalNodes::Unlink(TNoTerminalNode* node) {
    if (node->prev_) node->prev_->next_ = node->next_;
    else first_ = node->next_;
    if (node->next_) node->next_->prev_ = node->prev_;
    else last_ = node->prev_;
    node->prev_ = node->next_ = nullptr;
    node->ownerNodes_ = nullptr;
    --count_;
    cursorNode_ = nullptr;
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

void TNoTerminalNode::Reset(TdiSyntaxParser* parser, int32_t noTermIndex) {
    noTerminalIndex_ = noTermIndex;
    initialPos_ = -1;
    finalPos_ = -1;
    parser_ = parser;
    include_ = nullptr;
    ownerNodes_ = nullptr;
    prev_ = next_ = nullptr;
    Nodes.first_ = Nodes.last_ = nullptr;
    Nodes.count_ = 0;
    Nodes.cursorNode_ = nullptr;
}

void TNoTerminalNode::SetInputInitialPos(int32_t value) {
    initialPos_ = value;
    include_ = parser_ ? parser_->CurrentInclude() : nullptr;
}

void TNoTerminalNode::SetInputFinalPos(int32_t value) {
    if (parser_ && parser_->CurrentInclude() != include_) throw Exception(error_text::InvalidIncludedInputBuffer);
    finalPos_ = value;
}

TNoTerminal* TNoTerminalNode::NoTerminal() const {
    return parser_ ? parser_->RuleAt(noTerminalIndex_) : nullptr;
}

std::u16string_view TNoTerminalNode::InputTokenView() const {
    std::u16string_view buffer;
    if (include_) buffer = include_->InputBuffer;
    else if (parser_) buffer = parser_->Input();
    // Spans of nodes still being built (or moved by a rewrite) are cut to the buffer.
    int64_t start = std::max<int64_t>(initialPos_, 1);
    int64_t end = std::min<int64_t>(finalPos_, static_cast<int64_t>(buffer.size()));
    if (end < start) return {};
    return buffer.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1));
}

std::u16string TNoTerminalNode::InputToken() const { return std::u16string(InputTokenView()); }

std::u16string TNoTerminalNode::StrToken() const {
    std::u16string_view text = InputTokenView();
    if (!parser_) return std::u16string(text);
    TSyntaxComments& comments = parser_->Comments();
    for (size_t pos = 0; pos < text.size(); ++pos) {
        for (int k = 0; k < comments.Count(); ++k) {
            const TSyntaxComment& pair = comments.GetItem(k);
            const std::u16string& open = pair.OpenString;
            if (open.empty() || pos + open.size() > text.size()) continue;
            if (!SameAsciiText(text.substr(pos, open.size()), open)) continue;
            if (!pair.PriorDelims.empty() && pos > 0 && pair.PriorDelims.find(text[pos - 1]) == std::u16string::npos)
                continue;
            return std::u16string(text.substr(0, pos));
        }
    }
    return std::u16string(text);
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

TNoTerminalNode* SyntaxNodePool::Acquire(TdiSyntaxParser* parser, int32_t noTermIndex) {
    TNoTerminalNode* node;
    if (!free_.empty()) {
        node = free_.back();
        free_.pop_back();
    } else {
        if (usedInChunk_ == chunkSize_) {
            if (!chunks_.empty() && chunk_ + 1 < chunks_.size()) {
                ++chunk_;
            } else {
                chunks_.push_back(std::make_unique<TNoTerminalNode[]>(ChunkSize(chunks_.size())));
                live_.push_back(0);
                chunk_ = chunks_.size() - 1;
            }
            chunkSize_ = ChunkSize(chunk_);
            usedInChunk_ = 0;
        }
        node = &chunks_[chunk_][usedInChunk_++];
        node->chunk_ = static_cast<int32_t>(chunk_);
    }
    ++live_[static_cast<size_t>(node->chunk_)];
    node->Reset(parser, noTermIndex);
    return node;
}

void SyntaxNodePool::ReleaseAll() {
    // Chunks freed by drops end the list: the ones after them go too, so that every chunk kept
    // has the size of its place.
    auto gone = std::find(chunks_.begin(), chunks_.end(), nullptr);
    live_.resize(static_cast<size_t>(gone - chunks_.begin()));
    chunks_.erase(gone, chunks_.end());
    std::fill(live_.begin(), live_.end(), 0);
    free_.clear();
    dropping_ = false;
    chunk_ = 0;
    usedInChunk_ = 0;
    chunkSize_ = chunks_.empty() ? 0 : ChunkSize(0);
}

void SyntaxNodePool::FreeAll() {
    chunks_.clear();
    live_.clear();
    free_.clear();
    free_.shrink_to_fit();
    releaseStack_.clear();
    releaseStack_.shrink_to_fit();
    ReleaseAll();
}

void SyntaxNodePool::Release(TNoTerminalNode* node, std::vector<TNoTerminalNode*>* tempList) {
    releaseStack_.push_back(node);
    while (!releaseStack_.empty()) {
        TNoTerminalNode* n = releaseStack_.back();
        releaseStack_.pop_back();
        for (TNoTerminalNode* child = n->Nodes.first_; child; child = child->next_) releaseStack_.push_back(child);
        n->Nodes.first_ = n->Nodes.last_ = nullptr;
        n->Nodes.count_ = 0;
        n->Nodes.cursorNode_ = nullptr;
        n->ownerNodes_ = nullptr;
        n->prev_ = n->next_ = nullptr;
        n->parser_ = nullptr;
        if (tempList) {
            auto found = std::find(tempList->begin(), tempList->end(), n);
            if (found != tempList->end()) tempList->erase(found);
        }
        --live_[static_cast<size_t>(n->chunk_)];
        // While drops free chunks, a node kept for reuse could lie in one of them.
        if (!dropping_) free_.push_back(n);
    }
}

void SyntaxNodePool::Drop(TNoTerminalNode* node) {
    if (!dropping_) {
        // The nodes waiting for reuse may lie in chunks the drops free.
        free_.clear();
        dropping_ = true;
    }
    releaseStack_.push_back(node);
    while (!releaseStack_.empty()) {
        TNoTerminalNode* n = releaseStack_.back();
        releaseStack_.pop_back();
        for (TNoTerminalNode* child = n->Nodes.first_; child; child = child->next_) releaseStack_.push_back(child);
        const auto chunk = static_cast<size_t>(n->chunk_);
        // The chunk nodes are still handed out from stays.
        if (--live_[chunk] == 0 && chunk != chunk_) chunks_[chunk].reset();
    }
}

}  // namespace dral
