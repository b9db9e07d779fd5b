/*
 * Exercises CArray and CList by turning their contents into comma-separated text after groups of
 * edits, and checks CObject as the base of both. Element types that count their live objects show
 * whether removal, copying and destruction balance, and one of them can be told to throw during a
 * copy. The tests share no state: each builds its own containers and counters, and the counters
 * have to outlive the containers, since elements write to them when destroyed.
 */
#include <kelmshore/platform/collections.h>
#include <kelmshore/platform/cstring.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Join(const CArray<CString, CString>& a) {
  std::string out;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) out += std::string(a[i]) + ",";
  return out;
}

// GetNext returns the element at pos and moves pos on, so the loop has no step of its own; it ends
// when pos becomes null.
std::string Join(const CList<CString, CString&>& list) {
  std::string out;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) out += std::string(list.GetNext(pos)) + ",";
  return out;
}

TEST(CArrayTest, InsertRemoveAndBounds) {
  CArray<CString, CString> a;
  a.Add("b");
  a.Add("d");
  a.InsertAt(0, "a");
  a.InsertAt(2, "c");
  a.InsertAt(a.GetSize(), "e");
  EXPECT_EQ(Join(a), "a,b,c,d,e,");
  // The value has to be taken before the elements shift: a[2] is "c" now, but index 2 holds "b"
  // once they have moved up by one.
  a.InsertAt(0, a[2]);  // an element of the array itself
  EXPECT_EQ(Join(a), "c,a,b,c,d,e,");
  a.RemoveAt(0);
  a.RemoveAt(1, 2);
  EXPECT_EQ(Join(a), "a,d,e,");
  a.SetAt(1, "D");
  EXPECT_EQ(a.GetAt(1), "D");

  CArray<CString, CString> copy(a);
  copy[0] = "changed";
  EXPECT_EQ(a[0], "a");

  // Valid indexes end at GetSize() - 1, so both neighbours of the range throw. The exception is a
  // pointer, and the handler has to release it with Delete().
  for (INT_PTR bad : {INT_PTR{-1}, a.GetSize()}) {
    try {
      a.GetAt(bad);
      ADD_FAILURE() << "index " << bad << " accepted";
    } catch (CInvalidArgException* e) {
      e->Delete();
    }
  }
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(CListTest, KeepsOrderAndCopiesDeeply) {
  CList<CString, CString&> list;
  CString two("two");
  list.AddTail(two);
  CString one("one");
  list.AddHead(one);
  CString three("three");
  const POSITION last = list.AddTail(three);
  CString between("2.5");
  list.InsertBefore(last, between);
  EXPECT_EQ(Join(list), "one,two,2.5,three,");
  EXPECT_EQ(list.GetCount(), 4);

  CList<CString, CString&> copy;
  copy.AddTail(one);
  copy = list;
  copy.GetHead() = "ONE";
  EXPECT_EQ(Join(list), "one,two,2.5,three,");
  EXPECT_EQ(Join(copy), "ONE,two,2.5,three,");

  list.RemoveAt(list.FindIndex(2));
  EXPECT_EQ(list.RemoveHead(), "one");
  EXPECT_EQ(list.RemoveTail(), "three");
  EXPECT_EQ(Join(list), "two,");
  // Find compares values: the list holds its own copy of two.
  EXPECT_EQ(list.Find(two), list.GetHeadPosition());
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CListTest, MoveFromHandsOverTheNodes) {
  CList<CString, CString&> target;
  CString old("old");
  target.AddTail(old);
  CList<CString, CString&> source;
  CString a("a");
  CString b("b");
  const POSITION first = source.AddTail(a);
  source.AddTail(b);

  target.MoveFrom(source);
  EXPECT_EQ(Join(target), "a,b,");
  EXPECT_EQ(target.GetHeadPosition(), first);  // the same node, not a copy
  EXPECT_TRUE(source.IsEmpty());
  EXPECT_EQ(source.GetTailPosition(), nullptr);

  target.MoveFrom(target);
  EXPECT_EQ(Join(target), "a,b,");
  source.AddTail(old);  // the emptied list is usable again
  EXPECT_EQ(Join(source), "old,");
}

// Counts the live copies of itself in *live; the copy numbered *failAt throws.
struct Tracked {
  Tracked(int v, int* l, int* f) : value(v), live(l), failAt(f) { ++*live; }
  Tracked(const Tracked& other) : value(other.value), live(other.live), failAt(other.failAt) {
    // Counts down and throws at 0, leaving -1, so a failure happens once and then turns itself
    // off. With 3, three copies succeed and the fourth throws. The throw comes before the
    // increment because no destructor runs for an object whose constructor failed.
    if (*failAt >= 0 && (*failAt)-- == 0) throw 7;
    ++*live;
  }
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --*live; }
  int value;
  int* live;
  int* failAt;
};

std::string Join(const CList<Tracked, const Tracked&>& list) {
  std::string out;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) out += std::to_string(list.GetNext(pos).value) + ",";
  return out;
}

TEST(CListTest, BlocksKeepOrderAcrossRemovalAndReuse) {
  int live = 0;
  int failAt = -1;
  {
    // Seven elements do not fit one block of three. Removing index 3, the head and the tail takes
    // out 4, 1 and 7 and leaves 2, 3, 5, 6.
    CList<Tracked, const Tracked&> list(3);
    for (int i = 1; i <= 7; ++i) list.AddTail(Tracked(i, &live, &failAt));
    list.RemoveAt(list.FindIndex(3));
    list.RemoveHead();
    list.RemoveTail();
    EXPECT_EQ(live, 4);
    // The freed nodes are taken again, wherever the new elements go.
    list.AddHead(Tracked(0, &live, &failAt));
    list.AddTail(Tracked(8, &live, &failAt));
    list.InsertAfter(list.FindIndex(1), Tracked(9, &live, &failAt));
    list.AddTail(Tracked(10, &live, &failAt));
    EXPECT_EQ(Join(list), "0,2,9,3,5,6,8,10,");

    CList<Tracked, const Tracked&> copy;
    copy = list;
    copy.GetHead().value = 100;
    list.RemoveAll();
    // The copy's eight elements; the list's own eight are gone.
    EXPECT_EQ(live, 8);
    EXPECT_EQ(Join(copy), "100,2,9,3,5,6,8,10,");
    list.AddTail(copy.GetTail());  // an emptied list takes new blocks
    EXPECT_EQ(Join(list), "10,");
  }
  EXPECT_EQ(live, 0);
}

TEST(CListTest, AFailedCopyLeavesNothingBehind) {
  int live = 0;
  int failAt = -1;
  CList<Tracked, const Tracked&> source(2);
  for (int i = 1; i <= 5; ++i) source.AddTail(Tracked(i, &live, &failAt));
  CList<Tracked, const Tracked&> target;
  target.AddTail(Tracked(9, &live, &failAt));
  failAt = 3;
  EXPECT_THROW(target = source, int);
  EXPECT_EQ(Join(target), "9,");
  // Five in source and one in target: the copies made before the throw were destroyed, and the old
  // element was not given up.
  EXPECT_EQ(live, 6);
  failAt = 0;
  EXPECT_THROW(target.AddTail(source.GetHead()), int);
  EXPECT_EQ(target.GetCount(), 1);
  target.AddTail(source.GetHead());  // the node kept back by the failure
  EXPECT_EQ(Join(target), "9,1,");
}

}  // namespace

// The collections are CObjects: a caller may hold one as CObject* and
// destroy it through that pointer, and the base adds nothing to their size.
struct Counted {
  explicit Counted(int* counter = nullptr) : alive(counter) {
    if (alive != nullptr) ++*alive;
  }
  Counted(const Counted& other) : alive(other.alive) {
    if (alive != nullptr) ++*alive;
  }
  Counted& operator=(const Counted& other) = default;
  ~Counted() {
    if (alive != nullptr) --*alive;
  }
  int* alive;
};

TEST(CObjectTest, CollectionsAreDestroyedThroughTheirBase) {
  int alive = 0;
  const struct {
    const char* what;
    // Returns the base pointer, so the delete below knows only CObject and needs its virtual
    // destructor to reach the elements.
    CObject* (*make)(int* alive);
  } cases[] = {
      {"CList",
       [](int* count) -> CObject* {
         auto* list = new CList<Counted, const Counted&>();
         list->AddTail(Counted(count));
         list->AddTail(Counted(count));
         return list;
       }},
      {"CArray",
       [](int* count) -> CObject* {
         auto* array = new CArray<Counted, const Counted&>();
         array->Add(Counted(count));
         return array;
       }},
  };
  for (const auto& c : cases) {
    CObject* object = c.make(&alive);
    EXPECT_GT(alive, 0) << c.what;
    object->AssertValid();
    delete object;
    EXPECT_EQ(alive, 0) << c.what;
  }
  // The list's layout as it was before it had a base: its virtual table, then its fields.
  struct ListLayout {
    // The virtual destructor stands for the table pointer. The assertion compares sizes, not the
    // order of fields.
    virtual ~ListLayout() = default;
    void* head;
    void* tail;
    INT_PTR count;
    void* free;
    void* blocks;
    INT_PTR blockSize;
  };
  static_assert(sizeof(CList<int, int>) == sizeof(ListLayout), "the base adds nothing to the list");
}
