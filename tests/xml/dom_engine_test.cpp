// The DOM engine: tree shape, moves, documents kept apart, and lifetimes
// (run these under the asan preset).
#include "xml_test_support.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using kelmshore::test::NewDocument;
using kelmshore::test::RefCount;
using kelmshore::test::TempDir;
using kelmshore::test::ThrownResult;
using kelmshore::test::WriteFileBytes;

// Builds small trees through the wrappers and checks their shape by child names, sibling links and
// the written XML. ChildNames lists children in order with a space after each name, and
// ThrownResult turns a refused call into its error code. Nodes belong to the tree they were
// created in: within it appending moves them, and across trees it is refused. A held node keeps
// its whole tree alive, even after the document object is gone or has loaded another tree. Child
// lists and attribute maps read the current tree each time.
CString ChildNames(CXMLDOMNode node) {
  CString names;
  CXMLDOMNodeList children = node.GetChildNodes();
  for (long i = 0; i < children.GetLength(); ++i) names += children.GetItem(i).GetNodeName() + " ";
  return names;
}

// The 1 adds a reference for the new wrapper. With 0, it and the caller's wrapper would both
// release the same one.
CXMLDOMNode AsNode(IXMLDOMNode* node) { return CXMLDOMNode(node, 1); }

TEST(DomEngineTest, AppendChildMovesANodeThatHasAParent) {
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMElement root = document.CreateElement("root");
  document.AppendChild(root);
  CXMLDOMElement a = document.CreateElement("a");
  CXMLDOMElement b = document.CreateElement("b");
  root.AppendChild(a);
  root.AppendChild(b);
  // Gives b a child beforehand, so the later move shows that a lands after it.
  b.AppendChild(document.CreateElement("c"));
  EXPECT_EQ(ChildNames(AsNode(root)), "a b ");

  root.AppendChild(a);  // to the end
  EXPECT_EQ(ChildNames(AsNode(root)), "b a ");
  b.AppendChild(a);  // to another parent
  EXPECT_EQ(ChildNames(AsNode(root)), "b ");
  EXPECT_EQ(ChildNames(AsNode(b)), "c a ");
  // A move has to change the parent and cut the old sibling link as well. The link from b to a,
  // left in place, would show up in the next check.
  EXPECT_EQ(a.GetParentNode().GetNodeName(), "b");
  EXPECT_TRUE(!root.GetFirstChild().GetNextSibling());  // one child left
  EXPECT_EQ(document.GetXml(), "<root><b><c/><a/></b></root>");
}

TEST(DomEngineTest, RefusesWhatWouldBreakTheTree) {
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMDocument2 other = NewDocument();
  CXMLDOMElement root = document.CreateElement("root");
  document.AppendChild(root);
  CXMLDOMElement child = document.CreateElement("child");
  root.AppendChild(child);
  // Never attached, so the check against self-insertion cannot rely on the node having a parent.
  CXMLDOMElement lone = document.CreateElement("lone");

  // The wrappers in a case hold references, so nodes made just for one row live until the loop
  // reaches them.
  struct Case {
    const char* what;
    CXMLDOMNode parent;
    CXMLDOMNode child;
    HRESULT expected;
  };
  // E_INVALIDARG marks a child that is wrong for this parent: foreign, the parent itself or one of
  // its ancestors. E_FAIL marks a place that cannot take such a child, such as a document that
  // already has its root.
  const Case cases[] = {
      {"a node of another document", AsNode(root), AsNode(other.CreateElement("foreign")), E_INVALIDARG},
      {"a node into itself", AsNode(root), AsNode(root), E_INVALIDARG},
      {"a new element into itself", AsNode(lone), AsNode(lone), E_INVALIDARG},
      {"an ancestor into its descendant", AsNode(child), AsNode(root), E_INVALIDARG},
      {"a second root element", AsNode(document), AsNode(document.CreateElement("second")), E_FAIL},
      {"text at document level", AsNode(document), AsNode(document.CreateTextNode("x")), E_FAIL},
      {"a child into text", AsNode(document.CreateTextNode("t")), AsNode(document.CreateElement("e")), E_FAIL},
      {"the document itself", AsNode(root), AsNode(document), E_INVALIDARG},
  };
  for (const Case& c : cases) {
    CXMLDOMNode parent = c.parent;
    EXPECT_EQ(ThrownResult([&] { parent.AppendChild(c.child.GetP()); }), c.expected) << c.what;
  }
  // A refusal must leave nothing half done: after all the cases the tree is as it was.
  EXPECT_EQ(document.GetXml(), "<root><child/></root>");
}

TEST(DomEngineTest, RemoveChildDetachesAndTheNodeStaysUsable) {
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMElement root = document.CreateElement("root");
  document.AppendChild(root);
  CXMLDOMElement child = document.CreateElement("child");
  root.AppendChild(child);
  CXMLDOMNode removed = root.RemoveChild(child);
  // The removed node is the same object as child, not a copy. The cast brings both pointers to the
  // same interface type before comparing.
  EXPECT_EQ(removed.GetP(), static_cast<IXMLDOMNode*>(child.GetP()));
  EXPECT_TRUE(!child.GetParentNode());
  EXPECT_EQ(document.GetXml(), "<root/>");
  root.AppendChild(child);
  EXPECT_EQ(document.GetXml(), "<root><child/></root>");
  // Here root is the parent of child, not its child, so there is nothing to remove.
  EXPECT_EQ(ThrownResult([&] { child.RemoveChild(root); }), E_INVALIDARG);
}

TEST(DomEngineTest, SiblingsStayLinkedAfterRemovalsAnywhere) {
  CXMLDOMDocument2 document = NewDocument();
  ASSERT_TRUE(document.LoadXML("<root><a/><b/><c/></root>"));
  CXMLDOMElement root = document.GetDocumentElement();
  CXMLDOMNode a = root.GetFirstChild();
  CXMLDOMNode b = a.GetNextSibling();
  CXMLDOMNode c = root.GetLastChild();
  EXPECT_EQ(c.GetPreviousSibling().GetNodeName(), "b");
  // Both neighbours must be joined: a forward to c, and c back to a.
  root.RemoveChild(b);  // the middle one
  EXPECT_EQ(a.GetNextSibling().GetNodeName(), "c");
  EXPECT_EQ(c.GetPreviousSibling().GetNodeName(), "a");
  // Removing the last child must also move the parent's own note of its last child, or the append
  // of b below would link to a node that has left.
  root.RemoveChild(c);  // the last one
  EXPECT_EQ(root.GetLastChild().GetNodeName(), "a");
  root.AppendChild(b);
  EXPECT_EQ(ChildNames(AsNode(root)), "a b ");
  // Both ends of the chain must be empty. Stale links in b, which went out from the middle and
  // came back at the end, would still lead to c.
  EXPECT_TRUE(!a.GetPreviousSibling() && !b.GetNextSibling() && !c.GetParentNode());

  // An attribute taken off its element stays usable and keeps its tree alive.
  root.SetAttribute("x", "1");
  // Three attributes let the removals take the middle one, then the first, then the only one left.
  root.SetAttribute("y", "2");
  root.SetAttribute("z", "3");
  CXMLDOMNode y = root.GetAttributes().GetNamedItem("y");
  root.RemoveAttribute("y");
  root.RemoveAttribute("x");
  EXPECT_EQ(document.GetXml(), "<root z=\"3\"><a/><b/></root>");
  root.RemoveAttribute("z");
  // Starts the attribute list afresh after it was emptied; a stale end link would lose this one.
  root.SetAttribute("w", "4");
  EXPECT_EQ(document.GetXml(), "<root w=\"4\"><a/><b/></root>");
  // Lets go of the old document object and then of root, so y has to read its value from a tree
  // that only held nodes keep alive.
  document = NewDocument();
  root = CXMLDOMElement();
  EXPECT_EQ(y.GetText(), "2");
  EXPECT_TRUE(!y.GetParentNode());
}

TEST(DomEngineTest, ChildListsAreLive) {
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMElement root = document.CreateElement("root");
  document.AppendChild(root);
  // Taken while root has no children, so the later length of 2 cannot come from a snapshot.
  CXMLDOMNodeList children = root.GetChildNodes();
  EXPECT_EQ(children.GetLength(), 0);
  root.AppendChild(document.CreateComment("note"));
  root.AppendChild(document.CreateElement("e"));
  ASSERT_EQ(children.GetLength(), 2);
  EXPECT_EQ(children.GetItem(0).GetNodeType(), NODE_COMMENT);
  EXPECT_EQ(children.GetItem(1).GetNodeType(), NODE_ELEMENT);
  // An index past the end or below zero gives an empty wrapper, not an exception.
  EXPECT_TRUE(!children.GetItem(2));
  EXPECT_TRUE(!children.GetItem(-1));
}

TEST(DomEngineTest, TextAndAttributes) {
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMElement root = document.CreateElement("root");
  document.AppendChild(root);
  CXMLDOMElement a = document.CreateElement("a");
  root.AppendChild(a);
  a.AppendChild(document.CreateTextNode("one "));
  a.AppendChild(document.CreateElement("b"));
  // The last child of a is b, so "two" sits one level deeper, and GetText must gather both levels
  // in document order.
  CXMLDOMNode(a.GetLastChild()).AppendChild(document.CreateTextNode("two"));
  EXPECT_EQ(root.GetText(), "one two");

  root.SetAttribute("id", "7 & \"8\"");
  EXPECT_EQ(root.GetAttribute("id"), "7 & \"8\"");
  EXPECT_TRUE(root.HasAttribute("id"));
  EXPECT_FALSE(root.HasAttribute("missing"));
  // A missing attribute reads as an empty string, so only HasAttribute can tell it from one set to
  // empty.
  EXPECT_EQ(root.GetAttribute("missing"), CString());
  // Values are kept as given and escaped only in writing: 7 & "8" becomes 7 &amp; &quot;8&quot;.
  EXPECT_EQ(document.GetXml(), "<root id=\"7 &amp; &quot;8&quot;\"><a>one <b>two</b></a></root>");
  root.SetAttribute("second", "2");
  CXMLDOMNamedNodeMap attributes = root.GetAttributes();
  ASSERT_EQ(attributes.GetLength(), 2);
  EXPECT_EQ(attributes.GetItem(1).GetNodeName(), "second");
  EXPECT_EQ(attributes.GetNamedItem("id").GetText(), "7 & \"8\"");
  EXPECT_EQ(attributes.GetNamedItem("id").GetNodeType(), NODE_ATTRIBUTE);
  EXPECT_TRUE(!attributes.GetItem(2) && !attributes.GetNamedItem("none"));
  EXPECT_TRUE(!a.GetFirstChild().GetAttributes());  // text has none
  root.RemoveAttribute("second");
  EXPECT_EQ(attributes.GetLength(), 1);  // live
  root.RemoveAttribute("id");
  // Setting text drops the existing children, b included, and leaves the new text in their place.
  a.SetText("replaced");
  EXPECT_EQ(document.GetXml(), "<root><a>replaced</a></root>");
}

// Text is scanned many bytes at a time: a byte to escape is found wherever
// it falls, at the edges of each run as inside it.
TEST(DomEngineTest, TextEscapesFallAnywhereInLongRuns) {
  // A carriage return is written as a reference because an XML parser would otherwise turn it into
  // a line feed on reading.
  const std::pair<char, const char*> escapes[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\r', "&#13;"}};
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMElement root = document.CreateElement("t");
  document.AppendChild(root);
  // Lengths just below, at and just above 16 and 32 put the end of the text on either side of a
  // block edge.
  for (const std::size_t length : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 70u}) {
    for (const auto& [special, escaped] : escapes) {
      for (const std::size_t at :
           {std::size_t{0}, std::size_t{7}, std::size_t{15}, std::size_t{16}, length / 2, length - 1}) {
        // Fixed positions past the end are skipped: a length of 1 tests only position 0, and a
        // length of 17 tests 0, 7, 8, 15 and 16.
        if (at >= length) continue;
        std::string text(length, '=');  // '=' and '?' sit next to '<' and '>'
        // Makes "=?==?==?" and so on. A scan that matched too wide a range of bytes would escape
        // these neighbours as well.
        for (std::size_t i = 1; i < length; i += 3) text[i] = '?';
        // Comes after the filling, because position 7 is also one of those that get a question
        // mark.
        text[at] = special;
        std::string expected = text;
        // Only the one byte grows: a lone & becomes &amp;, and the rest of the text must come out
        // untouched.
        expected.replace(at, 1, escaped);
        root.SetText(text.c_str());
        EXPECT_EQ(root.GetXml(), ("<t>" + expected + "</t>").c_str()) << length << " " << at;
      }
    }
  }
}

TEST(DomEngineTest, BadNamesAreRefused) {
  KELMSHORE_REQUIRE_LOCALE(utf8, "C.UTF-8");  // the text is given and read back as UTF-8
  CXMLDOMDocument2 document = NewDocument();
  document.CreateElement("axb");  // a name accepted before must not vouch for a similar one
  // Past ASCII too, only XML's name characters: not × (U+00D7), nor a combining accent first.
  // And colons as namespaces read them: one, between two names.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma): "\xCC\x80" "a" is split to end the escape
  for (const char* name : {"", "1a", "a b", "a<b", "a\xC3\x97",
                           "\xCC\x80"
                           "a",
                           ":a", "a:", "a:b:c", "a:-b", "a:\xCC\x80"}) {
    // NOLINTEND(bugprone-suspicious-missing-comma)
    EXPECT_EQ(ThrownResult([&] { document.CreateElement(name); }), E_INVALIDARG) << "'" << name << "'";
    // Instruction targets follow the same rules. The data is plain, so the refusal can only be
    // about the name.
    EXPECT_EQ(ThrownResult([&] { document.CreateProcessingInstruction(name, "d"); }), E_INVALIDARG)
        << "'" << name << "'";
  }
  // The combining accent refused at the start of a name is accepted later in it.
  EXPECT_EQ(document.CreateElement("\xC3\xA9t\xC3\xA9\xCC\x80").GetNodeName(), "\xC3\xA9t\xC3\xA9\xCC\x80");
  EXPECT_EQ(document.CreateElement("ns:a").GetNodeName(), "ns:a");
}

TEST(DomEngineTest, NodesOutliveTheirDocumentObject) {
  CXMLDOMElement root;
  CXMLDOMText text;
  {
    CXMLDOMDocument2 document = NewDocument();
    root = document.CreateElement("root");
    document.AppendChild(root);
    text = document.CreateTextNode("kept");
    root.AppendChild(text);
    // Its wrapper dies at once while the tree lives on, so dropping an unattached node must not
    // disturb the others.
    document.CreateElement("never_attached");
  }
  EXPECT_EQ(root.GetText(), "kept");
  EXPECT_EQ(text.GetParentNode().GetNodeName(), "root");
  // The wrapper that made the document is gone, yet the top of the tree still answers as a
  // document node.
  EXPECT_EQ(root.GetParentNode().GetNodeType(), NODE_DOCUMENT);
}

TEST(DomEngineTest, LoadReplacesTheTreeWhileItsNodesAreHeld) {
  TempDir dir;
  WriteFileBytes(dir.File("new.xml"), "<new><child/></new>");
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMElement old = document.CreateElement("old");
  document.AppendChild(old);
  // Created before the load, so it belongs to the old tree even though it was never attached
  // there.
  CXMLDOMElement unattached = document.CreateElement("orphan");
  CXMLDOMNodeList children = document.GetChildNodes();
  ASSERT_EQ(children.GetLength(), 1);
  // Held across the load, to show that the list moves on to the new tree while an item taken from
  // it does not.
  CXMLDOMNode oldItem = children.GetItem(0);

  ASSERT_TRUE(document.Load(dir.File("new.xml").c_str()));
  EXPECT_EQ(document.GetDocumentElement().GetNodeName(), "new");
  EXPECT_EQ(children.GetItem(0).GetNodeName(), "new");  // the list follows the document

  // The old tree lives on for those who hold it, and stays apart from the new one.
  EXPECT_EQ(oldItem.GetNodeName(), "old");
  EXPECT_EQ(old.GetParentNode().GetNodeType(), NODE_DOCUMENT);
  // Both nodes are from the old tree, so this append is allowed even though the document object
  // has moved on.
  old.AppendChild(unattached);
  EXPECT_EQ(old.GetXml(), "<old><orphan/></old>");
  // Having come from the same document object does not help: after the load, old counts as a node
  // of another tree.
  EXPECT_EQ(ThrownResult([&] { document.GetDocumentElement().AppendChild(old); }), E_INVALIDARG);
}

TEST(DomEngineTest, ReferencesIntoATreeAreCountedPerNode) {
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMElement root = document.CreateElement("root");
  EXPECT_EQ(RefCount(root), 1u);
  document.AppendChild(root);  // the tree holds nodes by structure, not by count
  EXPECT_EQ(RefCount(root), 1u);
  // Asking again gives the same object with one more reference, not a second object for the same
  // node.
  CXMLDOMElement again = document.GetDocumentElement();
  EXPECT_EQ(RefCount(root), 2u);
  EXPECT_EQ(again.GetP(), root.GetP());
  // The nodes held here do not add to the document object's own count.
  EXPECT_EQ(RefCount(document), 1u);
  // The root's parent is the document object itself.
  EXPECT_EQ(root.GetParentNode().GetP(), static_cast<IXMLDOMNode*>(document.GetP()));
  // The temporary wrapper returned for the parent gave its reference back at the end of the
  // statement.
  EXPECT_EQ(RefCount(document), 1u);
}

TEST(DomEngineTest, BuildAndDropManyTimes) {
  // Each round's arena is freed with its last reference; LeakSanitizer sees the rest.
  for (int round = 0; round < 2000; ++round) {
    CXMLDOMDocument2 document = NewDocument();
    CXMLDOMElement root = document.CreateElement("root");
    document.AppendChild(root);
    // AppendChild returns the node it added, so the chained call puts the text inside the new item
    // and not beside it.
    for (int i = 0; i < 20; ++i)
      root.AppendChild(document.CreateElement("item")).AppendChild(document.CreateTextNode("text"));
    // Never attached, so it must be freed with the round although no parent leads to it.
    document.CreateElement("dropped");
    // Asserted so that the first bad round ends the test, instead of failing up to 2000 times.
    ASSERT_EQ(root.GetChildNodes().GetLength(), 20);
  }
}

}  // namespace
