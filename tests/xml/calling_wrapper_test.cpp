// The wrapper template's reference counting, on real DOM objects.
#include "xml_test_support.h"

#include "xml/bstr_holder.h"
#include "xml/com_text.h"

#include <gtest/gtest.h>

namespace {

using kelmshore::test::NewDocument;
using kelmshore::test::RefCount;

// Wraps the fixture's two raw element pointers in wrappers and reads the reference counts after
// each operation. A count is the test's own reference plus one for each wrapper or raw copy that
// owns one. The second argument of the constructor and of Attach says whether to add a reference
// (1) or take over one already counted (0). Each test has to bring both elements back to a count
// of one, because TearDown releases that last reference.
class CallingWrapperTest : public ::testing::Test {
 protected:
  // Two elements, each held once by the test.
  void SetUp() override {
    m_document = NewDocument();
    // Detach(0) empties the temporary wrapper without a release, so the reference from creation
    // passes to the raw pointer.
    m_first = m_document.CreateElement("first").Detach(0);
    m_second = m_document.CreateElement("second").Detach(0);
  }
  void TearDown() override {
    m_first->Release();
    m_second->Release();
  }

  CXMLDOMDocument2 m_document;
  IXMLDOMElement* m_first = nullptr;
  IXMLDOMElement* m_second = nullptr;
};

TEST_F(CallingWrapperTest, CopiesAndDestructionCountOnce) {
  {
    CXMLDOMElement held(m_first, 1);
    EXPECT_EQ(RefCount(m_first), 2u);
    CXMLDOMElement copy(held);  // NOLINT(performance-unnecessary-copy-initialization): the copy is counted
    EXPECT_EQ(RefCount(m_first), 3u);
    CXMLDOMElement assigned;
    assigned = copy;
    EXPECT_EQ(RefCount(m_first), 4u);
    // The temporary's own reference is gone by the end of the statement: the second element stands
    // at 2, for the test and assigned, and the first drops from 4 to 3.
    assigned = CXMLDOMElement(m_second, 1);  // releases the first, counts the second
    EXPECT_EQ(RefCount(m_first), 3u);
    EXPECT_EQ(RefCount(m_second), 2u);
  }
  EXPECT_EQ(RefCount(m_first), 1u);
  EXPECT_EQ(RefCount(m_second), 1u);
}

TEST_F(CallingWrapperTest, AssigningTheSamePointerChangesNoCount) {
  CXMLDOMElement held(m_first, 1);
  CXMLDOMElement same(m_first, 1);
  held = held;
  held = same;
  // The test, held and same make three. A release or count missed by either assignment would show
  // here.
  EXPECT_EQ(RefCount(m_first), 3u);
}

TEST_F(CallingWrapperTest, AttachRefusesAHoldingWrapper) {
  CXMLDOMElement held(m_first, 1);
  // The refused pointer is not counted although the 1 asks for it, so the caller still owns
  // exactly what it had.
  EXPECT_EQ(held.Attach(m_second, 1), 0);
  EXPECT_EQ(held.GetP(), m_first);
  EXPECT_EQ(RefCount(m_first), 2u);
  EXPECT_EQ(RefCount(m_second), 1u);

  // Assigning a raw pointer gives the old one back and changes nothing.
  EXPECT_EQ(held = m_second, m_first);
  EXPECT_EQ(RefCount(m_second), 1u);
}

TEST_F(CallingWrapperTest, AttachWithoutCountAdoptsAReference) {
  // This is the reference that the wrapper adopts. Without it the wrapper's destructor would
  // release the test's own, and TearDown would release it again.
  m_first->AddRef();
  {
    CXMLDOMElement adopted;
    EXPECT_EQ(adopted.Attach(m_first, 0), 1);
    EXPECT_EQ(RefCount(m_first), 2u);
  }
  EXPECT_EQ(RefCount(m_first), 1u);
}

TEST_F(CallingWrapperTest, AttachOfNullLeavesTheWrapperEmpty) {
  CXMLDOMElement empty;
  // Null counts as a successful attach, and there is nothing to add a reference to. The arrow
  // operator then returns null, where the star operator throws.
  EXPECT_EQ(empty.Attach(nullptr, 1), 1);
  EXPECT_TRUE(!empty);
  EXPECT_EQ(empty.operator->(), nullptr);
}

TEST_F(CallingWrapperTest, DetachReleasesOnlyWhenAsked) {
  CXMLDOMElement held(m_first, 1);
  EXPECT_EQ(held.Detach(1), m_first);  // the pointer carries no reference now
  EXPECT_TRUE(!held);
  EXPECT_EQ(RefCount(m_first), 1u);

  CXMLDOMElement kept(m_first, 1);
  IXMLDOMElement* pointer = kept.Detach(0);
  // Detach(0) leaves the wrapper's reference with the caller, so the count stays 2 until the
  // release by hand.
  EXPECT_EQ(RefCount(m_first), 2u);
  pointer->Release();

  CXMLDOMElement empty;
  EXPECT_EQ(empty.Detach(1), nullptr);
}

TEST_F(CallingWrapperTest, CopyToHandsOutANewReference) {
  CXMLDOMElement held(m_first, 1);
  IXMLDOMElement* copy = held.CopyTo();
  EXPECT_EQ(copy, m_first);
  EXPECT_EQ(RefCount(m_first), 3u);
  copy->Release();
  CXMLDOMElement empty;
  EXPECT_EQ(empty.CopyTo(), nullptr);
}

TEST_F(CallingWrapperTest, DereferencingAnEmptyWrapperThrowsTheOleException) {
  CXMLDOMElement empty;
  try {
    *empty;
    FAIL() << "no exception";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, E_FAIL);
    // MFC exceptions are thrown as pointers, and whoever catches one must delete it.
    e->Delete();
  }
  CXMLDOMElement held(m_first, 1);
  EXPECT_EQ(&*held, m_first);
}

TEST_F(CallingWrapperTest, AddressOfIsAnOutParameter) {
  CXMLDOMNode node;
  const kelmshore::detail::BstrHolder name(kelmshore::detail::NewComText("made"));
  // The address of the wrapper is that of its inner pointer, and createElement stores a reference
  // there that is already counted. Counting it again would give 2 below.
  ASSERT_EQ(m_document->createElement(name.Get(), reinterpret_cast<IXMLDOMElement**>(&node)), S_OK);
  EXPECT_EQ(node.GetNodeName(), "made");
  EXPECT_EQ(RefCount(node), 1u);
}

TEST_F(CallingWrapperTest, CallsOnAnEmptyWrapperThrowComException) {
  CXMLDOMElement empty;
  // Named calls report E_POINTER through the COM exception, unlike the E_FAIL of the star
  // operator.
  EXPECT_EQ(kelmshore::test::ThrownResult([&] { empty.GetNodeName(); }), E_POINTER);
}

}  // namespace
