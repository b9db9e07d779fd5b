// The class library's containers: CArray (a growable array) and CList (a
// doubly linked list walked with POSITION values). Both hold their elements
// by value and copy deeply.
#pragma once

#include <kelmshore/platform/exceptions.h>
#include <kelmshore/platform/types.h>

#include <utility>
#include <vector>

// An opaque place in a CList; nullptr past either end.
struct __POSITION {};
typedef __POSITION* POSITION;

// Out-of-range indexes and null positions throw CInvalidArgException*.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = default;
  CArray& operator=(const CArray&) = default;
  virtual ~CArray() = default;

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

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
 public:
  CList() = default;
  CList(const CList& other) { AddTail(&other); }
  CList& operator=(const CList& other) {
    if (this != &other) {
      CList copy(other);
      Swap(copy);
    }
    return *this;
  }
  virtual ~CList() { RemoveAll(); }

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }

  TYPE& GetHead() { return Checked(m_head)->data; }
  const TYPE& GetHead() const { return Checked(m_head)->data; }
  TYPE& GetTail() { return Checked(m_tail)->data; }
  const TYPE& GetTail() const { return Checked(m_tail)->data; }

  POSITION AddHead(ARG_TYPE element) { return InsertNode(nullptr, m_head, element); }
  POSITION AddTail(ARG_TYPE element) { return InsertNode(m_tail, nullptr, element); }
  void AddHead(const CList* other) {
    for (Node* n = other->m_tail; n != nullptr; n = n->prev) AddHead(n->data);
  }
  void AddTail(const CList* other) {
    for (Node* n = other->m_head; n != nullptr; n = n->next) AddTail(n->data);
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
    while (m_head != nullptr) Unlink(m_head);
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
    return InsertNode(n->prev, n, element);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE element) {
    if (position == nullptr) return AddTail(element);
    Node* n = Checked(position);
    return InsertNode(n, n->next, element);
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
    template <class V>
    explicit Node(V&& value) : data(std::forward<V>(value)) {}
    Node* prev = nullptr;
    Node* next = nullptr;
    TYPE data;
  };

  static POSITION ToPosition(Node* n) { return n; }
  static Node* Checked(POSITION position) {
    if (position == nullptr) AfxThrowInvalidArgException();
    return static_cast<Node*>(position);
  }
  POSITION InsertNode(Node* prev, Node* next, ARG_TYPE element) {
    Node* n = new Node(element);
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
    delete n;
  }
  void Swap(CList& other) noexcept {
    std::swap(m_head, other.m_head);
    std::swap(m_tail, other.m_tail);
    std::swap(m_count, other.m_count);
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  INT_PTR m_count = 0;
};
