// Parse-tree nodes of the syntax parser: every node stands for one grammar rule that matched,
// with its span in the input (1-based, inclusive, UTF-16 code units) and its children. Nodes
// live in a pool owned by the parser and children are linked, so building and dropping branches
// while backtracking touches no heap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dral {

class TdiSyntaxParser;
class TNoTerminal;
class TNoTerminalNode;
struct TInclude;

// Raises the list-index error ("List index out of bounds (n)") of the parser's lists and nodes.
[[noreturn]] void RaiseListIndexError(int index);

// The children of a node (non-owning: the parser's node pool owns every node), linked both ways.
// Indexed access walks from the nearer end; to read children in order, follow FirstChild and
// NextSibling of the nodes.
class TNoTerminalNodes {
public:
    int Count() const { return count_; }
    TNoTerminalNode* GetItem(int index) const;
    TNoTerminalNode* operator[](int index) const { return GetItem(index); }
    // A new last child carrying the owner's parser and the rule index.
    TNoTerminalNode* Add(int32_t noTermIndex);
    // First child of that rule, else -1.
    int IndexOf(int32_t noTerminalIndex) const;
    // First child of the rule of that name (names compared without regard to case), else null.
    TNoTerminalNode* FindByNoTerminalName(std::u16string_view name) const;
    // Frees child `index` (and its subtree).
    void Delete(int index);
    // Frees every child.
    void Clear();
    // The node owning this collection.
    TNoTerminalNode* Node() const { return owner_; }

private:
    friend class TNoTerminalNode;
    friend class TdiSyntaxParser;
    friend class SyntaxNodePool;

    void Append(TNoTerminalNode* node);
    void Unlink(TNoTerminalNode* node);
    TNoTerminalNode* First() const { return first_; }
    TNoTerminalNode* Last() const { return last_; }

    TNoTerminalNode* owner_ = nullptr;
    TNoTerminalNode* first_ = nullptr;
    TNoTerminalNode* last_ = nullptr;
    int count_ = 0;
};

class TNoTerminalNode {
public:
    TNoTerminalNode();
    TNoTerminalNode(const TNoTerminalNode&) = delete;
    TNoTerminalNode& operator=(const TNoTerminalNode&) = delete;

    int32_t NoTerminalIndex() const { return noTerminalIndex_; }
    int32_t InputInitialPos() const { return initialPos_; }
    int32_t InputFinalPos() const { return finalPos_; }
    // Also records the parser's current include as the node's.
    void SetInputInitialPos(int32_t value);
    // Refused when the parser reads another include than the one the node began in.
    void SetInputFinalPos(int32_t value);

    TNoTerminalNodes Nodes;
    TdiSyntaxParser* diSyntaxParser() const { return parser_; }
    TInclude* Include() const;

    TNoTerminalNodes* OwnerNodes() const { return ownerNodes_; }
    TNoTerminalNode* ParentNode() const { return ownerNodes_ ? ownerNodes_->owner_ : nullptr; }
    TNoTerminal* NoTerminal() const;
    TNoTerminalNode* GetItem(int index) const { return Nodes.GetItem(index); }
    // Walking the children in order (or backward) without indexes.
    TNoTerminalNode* FirstChild() const { return Nodes.first_; }
    TNoTerminalNode* LastChild() const { return Nodes.last_; }
    TNoTerminalNode* NextSibling() const { return next_; }
    TNoTerminalNode* PreviousSibling() const { return prev_; }

    // The whole span, from the include's buffer when the node was read from one.
    std::u16string InputToken() const;
    // The same text as a view; valid until the input changes.
    std::u16string_view InputTokenView() const;
    // The span cut at the first comment opener inside it.
    std::u16string StrToken() const;
    // The same as a view; valid until the input changes.
    std::u16string_view StrTokenView() const;
    // Character at 0-based offset `index` inside the span (0 outside it).
    char16_t GetInputChar(int32_t index) const;

    // Span relative to the parent's InputInitialPos (absolute for the root).
    int32_t InitialPos() const;
    void SetInitialPos(int32_t value);
    int32_t FinalPos() const;
    void SetFinalPos(int32_t value);
    int32_t TokenLenght() const { return finalPos_ - initialPos_ + 1; }
    void SetTokenLenght(int32_t value) { finalPos_ = initialPos_ + value - 1; }

    // Deletes the children and replaces the node's text in the parser's input with `text`,
    // moving the spans of the other nodes by the change of length.
    void ChangeNodeString(std::u16string_view text);

private:
    friend class TNoTerminalNodes;
    friend class TdiSyntaxParser;
    friend class SyntaxNodePool;

    void Reset(TdiSyntaxParser* parser, int32_t noTermIndex);
    int32_t ParentStart() const;
    // 1 + the index of `include` in the parser's includes; 0 for none.
    int32_t IncludeNumber(const TInclude* include) const;
    // Refuses an end read in another include than the node's start.
    void CheckIncludeAtEnd() const;

    // Every parse holds a node per rule matched: the fields are laid out without padding (four
    // 32-bit values, then the pointers).
    int32_t noTerminalIndex_ = 0;
    int32_t initialPos_ = -1;
    int32_t finalPos_ = -1;
    int32_t include_ = 0;  // IncludeNumber of the text the node was read from
    TdiSyntaxParser* parser_ = nullptr;
    TNoTerminalNodes* ownerNodes_ = nullptr;
    TNoTerminalNode* prev_ = nullptr;
    TNoTerminalNode* next_ = nullptr;
};

inline void TNoTerminalNodes::Append(TNoTerminalNode* node) {
    node->ownerNodes_ = this;
    node->prev_ = last_;
    node->next_ = nullptr;
    if (last_) last_->next_ = node;
    else first_ = node;
    last_ = node;
    ++count_;
}

inline void TNoTerminalNode::Reset(TdiSyntaxParser* parser, int32_t noTermIndex) {
    noTerminalIndex_ = noTermIndex;
    initialPos_ = -1;
    finalPos_ = -1;
    parser_ = parser;
    include_ = 0;
    ownerNodes_ = nullptr;
    prev_ = next_ = nullptr;
    Nodes.first_ = Nodes.last_ = nullptr;
    Nodes.count_ = 0;
}

// Owns every node of one parser. Nodes are handed out from fixed chunks that stay allocated, so
// a parse after the first allocates nothing; released nodes are reused first. Chunks start small
// and double up to a limit: every parser is made with one node, most parse short texts, and a
// large first chunk costs each new parser its memory's first-touch faults. Once a walk begins to
// drop subtrees, each chunk counts its nodes in use (those kept for reuse among them), so that
// the walk hands chunks back as it goes, also while the parse goes on beside it.
class SyntaxNodePool {
public:
    TNoTerminalNode* Acquire(TdiSyntaxParser* parser, int32_t noTermIndex) {
        // Nearly every node comes next from the current chunk.
        if (free_.empty() && usedInChunk_ != chunkSize_) [[likely]] {
            TNoTerminalNode* node = &chunks_[chunk_][usedInChunk_++];
            if (dropping_) ++live_[chunk_];
            node->Reset(parser, noTermIndex);
            return node;
        }
        return AcquireSlow(parser, noTermIndex);
    }
    // Takes back every node at once (a new tree starts in the first chunk again).
    void ReleaseAll();
    // Takes back every node and frees every chunk, so a parser whose tree has served (a
    // compiled unit's) holds no memory for it.
    void FreeAll();
    // Returns `node` and its whole subtree to the pool (the node is not unlinked from its owner);
    // each released node is also taken out of `tempList` when one is given.
    void Release(TNoTerminalNode* node, std::vector<TNoTerminalNode*>* tempList);
    // Unlinks `node` from its owner and ends it and its subtree for good: a chunk whose nodes
    // are all gone is freed. Nodes released before the first drop are not reused until the next
    // ReleaseAll; nodes released after it are.
    void Drop(TNoTerminalNode* node);

private:
    TNoTerminalNode* AcquireSlow(TdiSyntaxParser* parser, int32_t noTermIndex);

    static constexpr size_t kFirstChunk = 64;
    static constexpr size_t kLargestChunk = 1024;
    // Emptied chunks kept for reuse while dropping.
    static constexpr size_t kSpareChunks = 8;
    static constexpr size_t ChunkSize(size_t chunk) {
        return chunk >= 4 ? kLargestChunk : kFirstChunk << chunk;
    }
    // Counts the nodes in use per chunk (the first drop does).
    void CountLive();
    size_t ChunkOf(const TNoTerminalNode* node);

    std::vector<std::unique_ptr<TNoTerminalNode[]>> chunks_;
    std::vector<std::unique_ptr<TNoTerminalNode[]>> spare_;
    // While dropping: nodes in use per chunk, and the chunks by address.
    std::vector<int32_t> live_;
    std::vector<std::pair<const TNoTerminalNode*, size_t>> byAddress_;
    size_t lastChunk_ = 0;
    size_t chunk_ = 0;
    // Nodes handed out from chunks_[chunk_]; "full" (no chunk yet) until the first Acquire.
    size_t usedInChunk_ = 0;
    size_t chunkSize_ = 0;
    bool dropping_ = false;
    std::vector<TNoTerminalNode*> free_;
    std::vector<TNoTerminalNode*> releaseStack_;
};

}  // namespace dral
