// The node store's own checks stop a corrupt tree before anything reads
// through it: each case breaks one thing the store takes for granted.
#include "xml/invariant.h"
#include "xml/tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace kelmshore::detail {
namespace {

// One tree for a case, dropped with it.
class TreeInvariantTest : public ::testing::Test {
 protected:
  // Runs in the test process, where the tree is still whole: each breakage happens in the child
  // that a death test forks.
  void TearDown() override { m_tree->Drop(); }
  Tree& tree() { return *m_tree; }

 private:
  Tree* m_tree = Tree::Create();
};

struct Breakage {
  const char* what;
  std::function<void(Tree&)> run;
};

// A stored string's header, bytes and closer written by hand.
struct FakeStored {
  // The first four bytes take the size, the fifth the lead byte, and the text starts at index 5.
  // The array starts zeroed, so the bytes after the text serve as its closing zero; a text of up
  // to 10 characters leaves room for one.
  char bytes[16] = {};
  const char* Text(std::uint32_t size, char lead, const char* text) {
    std::memcpy(bytes, &size, sizeof size);
    bytes[4] = lead;
    std::memcpy(bytes + 5, text, std::strlen(text));
    return bytes + 5;
  }
};

TEST_F(TreeInvariantTest, BrokenInvariantsStopTheProcess) {
#if !KELMSHORE_INVARIANTS_CHECKED
  GTEST_SKIP() << "the invariants are compiled out of this build (NDEBUG)";
#elif !GTEST_HAS_DEATH_TEST || defined(_WIN32)
  GTEST_SKIP() << "death tests run only where the process can fork";
#else
  const std::vector<Breakage> cases = {
      {"a node whose up word was never set",
       [](Tree& t) {
         NodeCore* text = NewText(t, "x");
         // A zero here is no address, so TreeOf must stop instead of following it.
         text->up = 0;
         TreeOf(text);
       }},
      {"a parent that is a leaf",
       [](Tree& t) {
         NodeCore* leaf = NewText(t, "x");
         NodeCore* child = NewText(t, "y");
         // The up word holds a parent's address as an integer, and here it names a text node,
         // which cannot have children.
         child->up = reinterpret_cast<std::uintptr_t>(leaf);
         TreeOf(child);
       }},
      {"a leaf's tree read as a container", [](Tree& t) { AsContainer(NewText(t, "x")); }},
      {"a node of another tree linked in",
       [](Tree& t) {
         Tree* other = Tree::Create();
         NodeCore* stranger = NewText(*other, "x");
         AppendNew(t.Root(), stranger);
       }},
      {"a node linked twice",
       [](Tree& t) {
         NodeCore* element = NewElement(t, t.Name("a"));
         NodeCore* text = NewText(t, "x");
         AppendNew(element, text);
         AppendNew(element, text);
       }},
      {"a child its parent does not list",
       [](Tree& t) {
         NodeCore* element = NewElement(t, t.Name("a"));
         NodeCore* text = NewText(t, "x");
         text->up = reinterpret_cast<std::uintptr_t>(element);  // linked up, never down
         Detach(text);
       }},
      {"a size that does not fit its text",
       [](Tree&) {
         // The size says 3 but four characters were copied, so the byte just past the stated end
         // is 'd' and not the closing zero.
         FakeStored fake;
         StoredString(fake.Text(3, '\0', "abcd"));
       }},
      {"a text's bytes read as a name", [](Tree& t) { StartTagOf(StoredString(t.StoreText("plain text"))); }},
      {"a name whose end tag was overwritten",
       [](Tree& t) {
         char* name = const_cast<char*>(t.Name("abc"));
         name[6] = 'x';  // "abc></abc>" becomes "abc></xbc>"
         EndTagOf(StoredString(name));
       }},
  };
  for (const Breakage& breakage : cases) {
    SCOPED_TRACE(breakage.what);
    // Only the child dies, so the tree of this process stays unchanged and every case can start
    // from it; the pattern is matched against what the child writes to stderr.
    EXPECT_DEATH(breakage.run(tree()), "invariant broken");
  }
#endif
}

}  // namespace
}  // namespace kelmshore::detail
