// The class library's containers: CArray (a growable array) and CList (a
// doubly linked list walked with POSITION values). Both hold their elements
// by value, copy deeply and derive from CObject.
#pragma once

#include <kelmshore/platform/exceptions.h>
#include <kelmshore/platform/object.h>
#include <kelmshore/platform/types.h>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// An opaque place in a CList; nullptr past either end.
struct __POSITION {};
typedef __POSITION* POSITION;

// Out-of-range indexes and null positions throw CInvalidArgException*.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;
  CArray(const CArray&) = default;
  CArray& operator=(const CArray&) = default;
  ~CArray() override = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  BOOL IsEmpty() const { return m_items.empty(); }
  void SetSize(INT_PTR newSize, INT_PTR /*growBy*/ = -1) {
    if (newSize < 0) AfxThrowInvalidArgException();
    m_items.resize(static_cast<std::size_t>(newSize));
  }

  const TYPE& GetAt(INT_PTR index) const { return m_items[Checked(index)]; }
  TYPE& GetAt(INT_PTR index) { return m_items[Checked(index)]; }
  TYPE& ElementAt(INT_PTR index) { return m_items[Checked(index)]; }
  void SetAt(INT_PTR index, ARG_TYPE element) { m_items[Checked(index)] = element; }
  const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
  TYPE& operator[](INT_PTR index) { return GetAt(index); }
  const TYPE* GetData() const { return m_items.data(); }
  TYPE* GetData() { return m_items.data(); }

  // Grows the array when index lies past its end.
  void SetAtGrow(INT_PTR index, ARG_TYPE element) {
    if (index < 0) AfxThrowInvalidArgException();
    if (index >= GetSize()) m_items.resize(static_cast<std::size_t>(index) + 1);
    m_items[static_cast<std::size_t>(index)] = element;
  }
  INT_PTR Add(ARG_TYPE element) {
    m_items.push_back(element);
    return GetSize() - 1;
  }
  INT_PTR Append(const CArray& other) {
    const INT_PTR first = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return first;
  }
  void Copy(const CArray& other) { m_items = other.m_items; }
  // index may be GetSize() (append); past it the array grows first.
  void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1) {
    if (index < 0 || count < 0) AfxThrowInvalidArgException();
    if (index > GetSize()) m_items.resize(static_cast<std::size_t>(index));
    const TYPE copy(element);  // element may refer into this array
    m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count), copy);
  }
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    if (index < 0 || count < 0 || index + count > GetSize()) AfxThrowInvalidArgException();
    m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
  }
  void RemoveAll() { m_items.clear(); }
  void FreeExtra() { m_items.shrink_to_fit(); }

 private:
  std::size_t Checked(INT_PTR index) const {
    if (index < 0 || index >= GetSize()) AfxThrowInvalidArgException();
    return static_cast<std::size_t>(index);
  }

  std::vector<TYPE> m_items;
};

// Nodes come from blocks of blockSize nodes, as the class library's list
// allocates them: a node removed is kept for the next insertion, and the
// blocks are given back when the list is emptied (RemoveAll, destruction).
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 public:
  CList() = default;
  explicit CList(INT_PTR blockSize) : m_blockSize(blockSize > 0 ? blockSize : 1) {}
  CList(const CList& other) : CObject(other), m_blockSize(other.m_blockSize) {
    try {
      AddTail(&other);
    } catch (...) {
      RemoveAll();
      throw;
    }
  }
  CList& operator=(const CList& other) {
    if (this != &other) {
      CList copy(other);
      Swap(copy);
    }
    return *this;
  }
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }

  TYPE& GetHead() { return Checked(m_head)->data; }
  const TYPE& GetHead() const { return Checked(m_head)->data; }
  TYPE& GetTail() { return Checked(m_tail)->data; }
  const TYPE& GetTail() const { return Checked(m_tail)->data; }

  // An element given by value is moved on into its node; an element of
  // another list is copied once, straight into the node.
  POSITION AddHead(ARG_TYPE element) { return InsertNode(nullptr, m_head, static_cast<ARG_TYPE&&>(element)); }
  POSITION AddTail(ARG_TYPE element) { return InsertNode(m_tail, nullptr, static_cast<ARG_TYPE&&>(element)); }
  void AddHead(const CList* other) {
    for (Node* n = other->m_tail; n != nullptr; n = n->prev) InsertNode(nullptr, m_head, n->data);
  }
  void AddTail(const CList* other) {
    for (Node* n = other->m_head; n != nullptr; n = n->next) InsertNode(m_tail, nullptr, n->data);
  }
  TYPE RemoveHead() {
    Node* n = Checked(m_head);
    TYPE value(n->data);
    Unlink(n);
    return value;
  }
  TYPE RemoveTail() {
    Node* n = Checked(m_tail);
    TYPE value(n->data);
    Unlink(n);
    return value;
  }
  void RemoveAll() {
    for (Node* n = m_head; n != nullptr; n = n->next) n->data.~TYPE();
    while (m_blocks != nullptr) {
      Block* next = m_blocks->next;
      FreeBlock(m_blocks);
      m_blocks = next;
    }
    m_head = m_tail = m_free = nullptr;
    m_count = 0;
  }
  // This list's elements become other's, other is left empty: the nodes
  // change hands and no element is copied.
  void MoveFrom(CList& other) {
    if (this == &other) return;
    RemoveAll();
    Swap(other);
  }

  POSITION GetHeadPosition() const { return ToPosition(m_head); }
  POSITION GetTailPosition() const { return ToPosition(m_tail); }
  // Returns the element at position and moves position to the next one.
  TYPE& GetNext(POSITION& position) {
    Node* n = Checked(position);
    position = ToPosition(n->next);
    return n->data;
  }
  const TYPE& GetNext(POSITION& position) const {
    Node* n = Checked(position);
    position = ToPosition(n->next);
    return n->data;
  }
  TYPE& GetPrev(POSITION& position) {
    Node* n = Checked(position);
    position = ToPosition(n->prev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& position) const {
    Node* n = Checked(position);
    position = ToPosition(n->prev);
    return n->data;
  }
  TYPE& GetAt(POSITION position) { return Checked(position)->data; }
  const TYPE& GetAt(POSITION position) const { return Checked(position)->data; }
  void SetAt(POSITION position, ARG_TYPE element) { Checked(position)->data = element; }
  void RemoveAt(POSITION position) { Unlink(Checked(position)); }
  POSITION InsertBefore(POSITION position, ARG_TYPE element) {
    if (position == nullptr) return AddHead(element);
    Node* n = Checked(position);
    return InsertNode(n->prev, n, static_cast<ARG_TYPE&&>(element));
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE element) {
    if (position == nullptr) return AddTail(element);
    Node* n = Checked(position);
    return InsertNode(n, n->next, static_cast<ARG_TYPE&&>(element));
  }
  // The first element equal to value after startAfter (from the head when
  // nullptr); nullptr when there is none.
  POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
    Node* n = startAfter == nullptr ? m_head : Checked(startAfter)->next;
    for (; n != nullptr; n = n->next) {
      if (n->data == value) return ToPosition(n);
    }
    return nullptr;
  }
  POSITION FindIndex(INT_PTR index) const {
    if (index < 0 || index >= m_count) return nullptr;
    Node* n = m_head;
    while (index-- > 0) n = n->next;
    return ToPosition(n);
  }

 private:
  struct Node : __POSITION {
    Node() {}
    ~Node() {}
    Node* prev;
    Node* next;
    union {
      TYPE data;  // alive while the node is in the list
    };
  };
  struct Block {
    Block* next;
  };
  static constexpr std::size_t kNodesOffset = (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
  static constexpr bool kOverAligned = alignof(Node) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

  static POSITION ToPosition(Node* n) { return n; }
  static Node* Checked(POSITION position) {
    if (position == nullptr) AfxThrowInvalidArgException();
    return static_cast<Node*>(position);
  }
  static void FreeBlock(Block* block) {
    if constexpr (kOverAligned) {
      ::operator delete(block, std::align_val_t(alignof(Node)));
    } else {
      ::operator delete(block);
    }
  }
  // A free node, from a new block when none is left.
  Node* TakeNode() {
    if (m_free == nullptr) {
      const auto count = static_cast<std::size_t>(m_blockSize);
      const std::size_t bytes = kNodesOffset + count * sizeof(Node);
      void* raw = kOverAligned ? ::operator new(bytes, std::align_val_t(alignof(Node))) : ::operator new(bytes);
      auto* block = static_cast<Block*>(raw);
      block->next = m_blocks;
      m_blocks = block;
      Node* nodes = reinterpret_cast<Node*>(static_cast<char*>(raw) + kNodesOffset);
      // Linked last to first, so that the block is used in address order.
      for (std::size_t i = count; i-- > 0;) {
        Node* n = ::new (static_cast<void*>(nodes + i)) Node;
        n->next = m_free;
        m_free = n;
      }
    }
    Node* n = m_free;
    m_free = n->next;
    return n;
  }
  template <class Element>
  POSITION InsertNode(Node* prev, Node* next, Element&& element) {
    Node* n = TakeNode();
    try {
      ::new (static_cast<void*>(std::addressof(n->data))) TYPE(std::forward<Element>(element));
    } catch (...) {
      n->next = m_free;
      m_free = n;
      throw;
    }
    n->prev = prev;
    n->next = next;
    (prev != nullptr ? prev->next : m_head) = n;
    (next != nullptr ? next->prev : m_tail) = n;
    ++m_count;
    return n;
  }
  void Unlink(Node* n) {
    (n->prev != nullptr ? n->prev->next : m_head) = n->next;
    (n->next != nullptr ? n->next->prev : m_tail) = n->prev;
    --m_count;
    n->data.~TYPE();
    n->next = m_free;
    m_free = n;
  }
  void Swap(CList& other) noexcept {
    std::swap(m_head, other.m_head);
    std::swap(m_tail, other.m_tail);
    std::swap(m_count, other.m_count);
    std::swap(m_free, other.m_free);
    std::swap(m_blocks, other.m_blocks);
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  INT_PTR m_count = 0;
  Node* m_free = nullptr;
  Block* m_blocks = nullptr;
  INT_PTR m_blockSize = 10;
};
