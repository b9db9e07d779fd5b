// Our parser against libxml2: every kept input of every fuzz target and the
// fixtures, then each production of the grammar as a good text beside a bad
// twin. Both parsers must take the good one, to the same tree, and refuse
// the bad one.
#include "markup_differential.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using kelmshore::fuzz::CompareWithLibxml2;
using kelmshore::fuzz::MarkupVerdict;

// Holds a text to agreement and not to a fixed answer, so a malformed input passes as long as both
// parsers refuse it. The checks are EXPECT ones: a mismatch is recorded under the label in what,
// and the caller goes on to its next text.
void ExpectSameVerdict(const std::string& text, const std::string& what) {
  const MarkupVerdict verdict = CompareWithLibxml2(text);
  // Where the two are meant to differ, as on a DTD or on 257 nested elements, a mismatch says
  // nothing about our parser, so such a text is passed over before its verdicts are looked at.
  if (!verdict.comparable) return;
  EXPECT_EQ(verdict.ours, verdict.theirs) << what << ": ours says " << verdict.ourReason;
  // Reached for refused texts too, so the comparison has to give equal trees for both sides even
  // when neither parser took the text.
  EXPECT_EQ(verdict.ourTree, verdict.theirTree) << what;
}

// Any file put under either folder joins the test with no list to update. The path goes along as
// the label, since nothing else in a failure would tell which input caused it.
TEST(MarkupDifferentialTest, KeptInputsReadAsLibxml2ReadsThem) {
  int fed = 0;
  // Both folders are fixed when the test is built. One that does not exist makes the iterator
  // throw, which fails the test instead of passing with nothing read.
  for (const char* root : {KELMSHORE_FUZZ_CORPUS_DIR, KELMSHORE_FIXTURES_DIR}) {
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
      // The recursive walk yields the folders themselves as well as what is in them, and a folder
      // has no bytes to parse.
      if (!item.is_regular_file()) continue;
      ExpectSameVerdict(kelmshore::test::ReadFileBytes(item.path()), item.path().string());
      // Counts files read, including those that ExpectSameVerdict then finds not comparable.
      ++fed;
    }
  }
  // Without this, empty folders would pass, as the loop would have checked nothing. At least 21
  // files are needed, counted over both folders together.
  EXPECT_GT(fed, 20);
}

// One rule of the grammar with a text that keeps it and a text that breaks it. The two stay close
// to each other, so that a refusal of the second points at the rule named.
struct Twin {
  const char* production;
  // The texts are std::string because one bad twin holds a zero byte: built with its length, 8, it
  // keeps the </a> that a plain C string would lose.
  std::string good;
  std::string bad;
};

// Agreement is not enough here: two parsers that both took a bad twin would agree and both be
// wrong. Each verdict is therefore checked against a fixed answer.
TEST(MarkupDifferentialTest, EachProductionTakesItsGoodTextAndRefusesItsBadTwin) {
  // A twin may turn on meaning and not on spelling. With p bound to "u" and q to "v", p:b, q:b and
  // b are three different attributes; with both prefixes bound to "u", p:b and q:b are the same
  // name twice, and the element is refused.
  const Twin twins[] = {
      {"document: one root", "<a/>", "<a/><b/>"},
      {"tree: every kind of node", "<?p d?><a x=\"1\" y=\"&lt;\">t<!--c--><![CDATA[d]]><?q e?><b/>&#x20AC;</a><!--e-->",
       "<a x=\"1\" y=\"&lt;\">t<!--c--><![CDATA[d]]><?q e?><b/>&#x20AC;</a><!--e-- >"},
      {"document: a root at all", "<!--c--><a/>", "<!--c-->"},
      {"misc: only white space outside the root", "<a/>\n\t ", "<a/>x"},
      {"misc: no reference outside the root", "<a/>", "<a/>&amp;"},
      {"misc: no CDATA outside the root", "<a/>", "<a/><![CDATA[ ]]>"},
      {"element: end tag matches", "<a><b></b></a>", "<a><b></a></b>"},
      {"element: end tag closed", "<a></a >", "<a></a"},
      {"element: not left open", "<a><b/></a>", "<a><b/>"},
      {"name: start character", "<_a/>", "<1a/>"},
      {"name: characters past ASCII", "<\xC3\xA9t\xC3\xA9/>", "<a\xC3\x97/>"},
      {"name: combining mark not first", "<a\xCC\x80/>", "<\xCC\x80/>"},
      {"name: no space inside", "<ab/>", "<a b/>"},
      {"attribute: quoted value", "<a b='1'/>", "<a b=1/>"},
      {"attribute: white space around =", "<a b = \"1\"/>", "<a b \"1\"/>"},
      {"attribute: white space between", "<a b=\"1\" c=\"2\"/>", "<a b=\"1\"c=\"2\"/>"},
      {"attribute: unique", "<a b=\"1\" c=\"1\"/>", "<a b=\"1\" b=\"1\"/>"},
      {"attribute: no '<' in the value", "<a b=\"&lt;\"/>", "<a b=\"<\"/>"},
      {"attribute: value closed", "<a b=\"1\"/>", "<a b=\"1/>"},
      {"attribute: white space normalised", "<a b=\"x\ty\r\nz\rw\n\"/>", "<a b=\"x\ty\r\nz\rw\n/>"},
      {"attribute: references kept as characters", "<a b=\"&#9;&#10;&#13;&#x20;\"/>", "<a b=\"&#9;&#10;&#13;&#x20\"/>"},
      {"text: line ends", "<a>x\r\ny\rz\n</a>", "<a>x\r\ny\rz\n"},
      {"text: no ]]>", "<a>]] ]></a>", "<a>]]></a>"},
      {"text: no raw zero", "<a>x</a>", std::string("<a>\0</a>", 8)},
      {"reference: predefined entities", "<a>&lt;&gt;&amp;&quot;&apos;</a>", "<a>&nbsp;</a>"},
      {"reference: closed", "<a>&amp;</a>", "<a>&amp</a>"},
      {"reference: decimal", "<a>&#65;&#0065;</a>", "<a>&#65a;</a>"},
      {"reference: hexadecimal, small x", "<a>&#x41;&#x10FFFF;</a>", "<a>&#X41;</a>"},
      {"reference: to a character", "<a>&#x10FFFF;</a>", "<a>&#x110000;</a>"},
      {"reference: not to U+0000", "<a>&#32;</a>", "<a>&#0;</a>"},
      {"reference: digits", "<a>&#x41;</a>", "<a>&#x;</a>"},
      {"CDATA: markup kept as text", "<a><![CDATA[<&>]]></a>", "<a><![CDATA[<&>]></a>"},
      {"CDATA: line ends", "<a><![CDATA[x\r\ny]]></a>", "<a><![CDATA[x\r\ny]]</a>"},
      {"comment: closed", "<a><!-- x - y --></a>", "<a><!-- x - y -></a>"},
      {"comment: no -- inside", "<a><!-- x - - y --></a>", "<a><!-- x -- y --></a>"},
      {"comment: not ending in -", "<a><!-- x - --></a>", "<a><!-- x ---></a>"},
      {"instruction: target and data", "<a><?t d ?></a>", "<a><?t?d?></a>"},
      {"instruction: target a name", "<a><?t-1?></a>", "<a><?1t?></a>"},
      {"instruction: no target xml", "<a><?xm?></a>", "<a><?xml?></a>"},
      {"instruction: closed", "<a><?t d?></a>", "<a><?t d</a>"},
      {"declaration: first", "<?xml version=\"1.0\"?><a/>", " <?xml version=\"1.0\"?><a/>"},
      {"declaration: version", "<?xml version='1.0'?><a/>", "<?xml?><a/>"},
      {"declaration: version number", "<?xml version=\"1.0\"?><a/>", "<?xml version=\"1\"?><a/>"},
      {"declaration: order", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
       "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>"},
      {"declaration: encoding name", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
       "<?xml version=\"1.0\" encoding=\"8UTF\"?><a/>"},
      {"declaration: standalone", "<?xml version=\"1.0\" standalone=\"yes\"?><a/>",
       "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>"},
      {"declaration: space between", "<?xml version=\"1.0\" standalone=\"no\"?><a/>",
       "<?xml version=\"1.0\"standalone=\"no\"?><a/>"},
      {"declaration: a UTF-8 mark before it", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>",
       "\xEF\xBB<?xml version=\"1.0\"?><a/>"},
      {"markup: known declarations only", "<a><!--x--></a>", "<a><!ELEMENT a></a>"},
      // libxml2 warns and carries on here; a warning counts as its refusal.
      {"declaration: digits after the dot", "<?xml version=\"1.10\"?><a/>", "<?xml version=\"1.\"?><a/>"},
      // Namespaces in XML 1.0, where libxml2 reports an error and carries on.
      {"namespace: element prefix declared", "<p:a xmlns:p=\"u\"/>", "<p:a/>"},
      {"namespace: prefix declared in scope", "<a xmlns:p=\"u\"><b/><p:c/></a>", "<a><b xmlns:p=\"u\"/><p:c/></a>"},
      {"namespace: a declaration ends with its element", "<a xmlns:p=\"u\"><b xmlns:p=\"v\"/><c><p:d/></c></a>",
       "<a><b xmlns:p=\"u\"/><c><p:d/></c></a>"},
      {"namespace: attribute prefix declared", "<a xmlns:p=\"u\" p:b=\"1\"/>", "<a p:b=\"1\"/>"},
      {"namespace: no prefix undeclared", "<a xmlns=\"u\"><b xmlns=\"\"/></a>",
       "<a xmlns:p=\"u\"><b xmlns:p=\"\"/></a>"},
      {"namespace: prefix xml bound to its namespace only",
       "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" xml:lang=\"en\"/>", "<a xmlns:xml=\"u\"/>"},
      {"namespace: the xml namespace bound to xml only", "<a xmlns:p=\"http://www.w3.org/XML/1998/namespace/\"/>",
       "<a xmlns:p=\"http://www.w3.org/XML/1998/namespace\"/>"},
      {"namespace: the xml namespace not the default", "<a xmlns=\"u\"/>",
       "<a xmlns=\"http://www.w3.org/XML/1998/namespace\"/>"},
      {"namespace: prefix xmlns not declared", "<a xmlns:xmlnsx=\"u\"/>", "<a xmlns:xmlns=\"u\"/>"},
      {"namespace: the xmlns namespace bound to nothing", "<a xmlns:p=\"http://www.w3.org/2000/xmlns\"/>",
       "<a xmlns:p=\"http://www.w3.org/2000/xmlns/\"/>"},
      {"namespace: the xmlns namespace not the default", "<a xmlns=\"http://www.w3.org/2000/xmlns\"/>",
       "<a xmlns=\"http://www.w3.org/2000/xmlns/\"/>"},
      {"namespace: no element prefix xmlns", "<xmlns/>", "<xmlns:a/>"},
      {"namespace: attributes unique by namespace and local name",
       "<a xmlns:p=\"u\" xmlns:q=\"v\" p:b=\"1\" q:b=\"2\" b=\"3\"/>",
       "<a xmlns:p=\"u\" xmlns:q=\"u\" p:b=\"1\" q:b=\"2\"/>"},
      {"namespace: qualified name shape", "<p:a xmlns:p=\"u\"/>", "<p:a:b xmlns:p=\"u\"/>"},
      {"instruction: no colon in the target", "<a><?t-b?></a>", "<a><?t:b?></a>"},
  };
  for (const Twin& twin : twins) {
    const MarkupVerdict good = CompareWithLibxml2(twin.good);
    // A row on which the parsers are meant to differ would prove nothing, so it fails here instead
    // of being skipped as a kept input is.
    EXPECT_TRUE(good.comparable) << twin.production;
    EXPECT_TRUE(good.ours) << twin.production << ": " << good.ourReason;
    EXPECT_TRUE(good.theirs) << twin.production;
    EXPECT_EQ(good.ourTree, good.theirTree) << twin.production;
    // Two empty trees would pass the comparison above, so this makes sure that there was something
    // to compare.
    EXPECT_FALSE(good.ourTree.empty()) << twin.production;
    // The bad twin's trees are not compared: how far a parser got before refusing does not matter,
    // just that it refused.
    const MarkupVerdict bad = CompareWithLibxml2(twin.bad);
    EXPECT_TRUE(bad.comparable) << twin.production;
    EXPECT_FALSE(bad.ours) << twin.production;
    EXPECT_FALSE(bad.theirs) << twin.production;
  }
}

// Characters XML cannot hold: ours makes each U+FFFD, and libxml2 reads
// the text with them made so. Where references do not count (comments,
// CDATA, instructions) they stay as written.
TEST(MarkupDifferentialTest, CharactersXmlCannotHoldReadAsLibxml2ReadsTheirReplacement) {
  // The last two texts carry their lengths because they hold zero bytes; without the 7, the first
  // of them would end after its line feed, at 5 bytes. Both must be accepted, although "x<b/>"
  // after the root is refused when no zero stands before it.
  const std::string texts[] = {
      "<a>\x01\xC3\xC0\xAF\xED\xA0\x80\xEF\xBF\xBE\xF5|\xC3\xA9</a>",
      "<a>&#1;&#xD800;&#xFFFE;&#x1f;\xE2&#xA9;&amp;</a>",
      "<a b=\"\x01&#2;\xC3\t\r\n\xE2\x82\" c='\xFF'>t\r\n\x02</a>",
      "<!--\x01&#1;--><?p \x02&#2;?><a><![CDATA[\x03&#3;]]><!--\xC3--></a><?q \xFF?>",
      std::string("<a/>\n\0\0", 7),
      std::string("<a>\x01</a><!--\x02-->\0x<b/>", 22),
  };
  for (const std::string& text : texts) {
    const MarkupVerdict verdict = CompareWithLibxml2(text);
    EXPECT_TRUE(verdict.comparable) << text;
    EXPECT_TRUE(verdict.ours) << text << ": " << verdict.ourReason;
    EXPECT_TRUE(verdict.theirs) << text;
    // The verdicts are true on both sides, so it is the trees that show whether a broken sequence
    // became the same number of U+FFFD in the same places.
    EXPECT_EQ(verdict.ourTree, verdict.theirTree) << text;
  }
}

// Where the two are meant to part ways: ours refuses any DTD and nesting
// past 256, and takes a namespace name that is no URI.
TEST(MarkupDifferentialTest, DtdDepthAndNamespaceNamesAreOurOwn) {
  // 257 elements are one more than the limit. Each is closed again, so the text is well formed and
  // its depth is the one reason left to refuse it.
  std::string deep;
  for (int i = 0; i < 257; ++i) deep += "<e>";
  for (int i = 0; i < 257; ++i) deep += "</e>";
  for (const std::string& text : {std::string("<!DOCTYPE a><a/>"), deep}) {
    // What libxml2 made of the text is not checked in this test, as its answer is not what ours is
    // held to here.
    const MarkupVerdict verdict = CompareWithLibxml2(text);
    EXPECT_FALSE(verdict.comparable);
    EXPECT_FALSE(verdict.ours);
  }
  // The space in "a b" is what keeps the name from being a URI. The prefix is declared and the
  // element closed, so nothing else in the text could be refused.
  const MarkupVerdict notUri = CompareWithLibxml2("<a xmlns:p=\"a b\"/>");
  EXPECT_FALSE(notUri.comparable);
  EXPECT_TRUE(notUri.ours);
}

}  // namespace
