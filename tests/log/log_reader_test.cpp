// The reader's rules, one small document a row.
#include <kelmshore/log/xml_logger.h>

#include "log/log_describe.h"
#include "log/test_logger.h"
#include "support/system_dom.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelmshore::test::Describe;
using kelmshore::test::TempDir;
using kelmshore::test::TestLogger;
using kelmshore::test::WriteFileBytes;

struct ReaderCase {
  const char* what;
  const char* models;  // the content of the root element, or of what the test puts around it
  // In the form Describe gives: name, status, warnings, errors, then type/level:text; for each
  // error. An expected string that starts with a space, such as " s0 w0 e0 []", means an empty
  // name.
  const char* expected;
};

// Each case's document loaded into a new logger, and the models it holds.
template <std::size_t N>
void ExpectEachReadsAs(const ReaderCase (&cases)[N], const std::string& before = "", const std::string& after = "") {
  // Wraps each row in before and after, so a table can hold just the part its rule is about. The
  // declaration names no encoding, so the bytes are read as UTF-8. Every row gets its own
  // directory and logger, which keeps models from carrying over, and EXPECT lets the rows after a
  // failing one run.
  for (const ReaderCase& c : cases) {
    TempDir dir;
    const std::string file = dir.File("log.xml");
    WriteFileBytes(file, "<?xml version='1.0'?><Models>" + before + c.models + after + "</Models>");
    TestLogger logger(file);
    EXPECT_TRUE(logger.LoadLogs()) << c.what;
    EXPECT_EQ(Describe(logger.Models()), c.expected) << c.what;
  }
}

TEST(LogReaderTest, ReadsEachRuleAsWritten) {
  // The number rules differ by element. A count takes its leading digits, so 12abc gives 12 and
  // abc gives 0. A Level must be a number to its end: 3x, and 4 followed by a blank, give 1, while
  // a blank before the 4 is accepted. An empty or absent Level gives 0, so 1 marks text that was
  // there but did not read as a number. Status is compared whole, ignoring case, which is why
  // Completed gives s0.
  const ReaderCase cases[] = {
      {"a full model",
       "<Model><Name>pump</Name><Status>Complete</Status><ErrorCount>1</ErrorCount>"
       "<WarningCount>2</WarningCount><Errors><Error><Type>2</Type><Level>3</Level>"
       "<Description>bad</Description></Error></Errors></Model>",
       "pump s1 w2 e1 [2/3:bad;]"},
      {"missing children keep their defaults", "<Model/>", " s0 w0 e0 []"},
      {"children in any order", "<Model><WarningCount>4</WarningCount><Name>x</Name></Model>", "x s0 w4 e0 []"},
      {"status in capitals", "<Model><Status>COMPLETE</Status></Model>", " s1 w0 e0 []"},
      {"Not Complete", "<Model><Status>Not Complete</Status></Model>", " s0 w0 e0 []"},
      {"Complete with a letter appended", "<Model><Status>Completed</Status></Model>", " s0 w0 e0 []"},
      {"count with letters after it", "<Model><ErrorCount>12abc</ErrorCount></Model>", " s0 w0 e12 []"},
      {"count of letters alone", "<Model><ErrorCount>abc</ErrorCount></Model>", " s0 w0 e0 []"},
      {"count with blanks and sign", "<Model><WarningCount>  -3</WarningCount></Model>", " s0 w-3 e0 []"},
      {"count past the range of int", "<Model><WarningCount>99999999999</WarningCount></Model>",
       " s0 w2147483647 e0 []"},
      {"counts kept, not recomputed", "<Model><WarningCount>5</WarningCount><Errors/></Model>", " s0 w5 e0 []"},
      {"the last Name wins", "<Model><Name>a</Name><Name>b</Name></Model>", "b s0 w0 e0 []"},
      {"the last Errors wins",
       "<Model><Errors><Error><Description>old</Description></Error></Errors>"
       "<Errors><Error><Description>new</Description></Error></Errors></Model>",
       " s0 w0 e0 [0/0:new;]"},
      {"level 3x reads as the default 1", "<Model><Errors><Error><Level>3x</Level></Error></Errors></Model>",
       " s0 w0 e0 [0/1:;]"},
      {"empty level reads as 0", "<Model><Errors><Error><Level></Level></Error></Errors></Model>", " s0 w0 e0 [0/0:;]"},
      {"blank then 4", "<Model><Errors><Error><Level> 4</Level></Error></Errors></Model>", " s0 w0 e0 [0/4:;]"},
      {"4 then blank", "<Model><Errors><Error><Level>4 </Level></Error></Errors></Model>", " s0 w0 e0 [0/1:;]"},
      {"type not a number", "<Model><Errors><Error><Type>warn</Type></Error></Errors></Model>", " s0 w0 e0 [0/0:;]"},
      {"unknown elements and text inside Errors are skipped",
       "<Model><Errors>text<Note/><Error><Type>1</Type></Error><!-- c --><Error><Type>2</Type></Error>"
       "</Errors></Model>",
       " s0 w0 e0 [1/0:;2/0:;]"},
      {"element names ignore case", "<model><NAME>n</NAME><errors><ERROR><type>2</type></ERROR></errors></model>",
       "n s0 w0 e0 [2/0:;]"},
      {"unknown children and attributes are ignored",
       "<Extra><Model/></Extra><Model kind='x'><Name>a</Name><Owner>me</Owner></Model>", "a s0 w0 e0 []"},
      {"a description split by a comment reads whole",
       "<Model><Errors><Error><Description>a<!-- c -->b</Description></Error></Errors></Model>", " s0 w0 e0 [0/0:ab;]"},
      {"a name that only starts like a known one is skipped",
       "<Model><Errors><Error><Types>1</Types><Typ\xC3\xA9>2</Typ\xC3\xA9></Error></Errors></Model>",
       " s0 w0 e0 [0/0:;]"},
      {"two models in order", "<Model><Name>1</Name></Model><Model><Name>2</Name></Model>",
       "1 s0 w0 e0 [] | 2 s0 w0 e0 []"},
  };
  ExpectEachReadsAs(cases);
}

// A file written where long has 32 bits never holds more: a number past
// them stops at the end of the range, as the counts do.
TEST(LogReaderTest, TypeAndLevelStayWithin32Bits) {
  // The values are chosen so that cutting to 32 bits would show. 4294967297 is 2^32 + 1 and would
  // become 1, a believable type, and 3000000000 would turn negative; both must give 2147483647
  // instead. The level of twenty nines does not fit a 64-bit long either, so the conversion itself
  // overflows there, and the result must still be the int limit.
  const ReaderCase cases[] = {
      {"type one past 2^32", "<Type>4294967297</Type><Level>1</Level>", " s0 w0 e0 [2147483647/1:;]"},
      {"type past INT_MAX", "<Type>3000000000</Type><Level>1</Level>", " s0 w0 e0 [2147483647/1:;]"},
      {"level below INT_MIN", "<Type>1</Type><Level>-3000000000</Level>", " s0 w0 e0 [1/-2147483648:;]"},
      {"level past the range of long", "<Type>1</Type><Level>99999999999999999999</Level>",
       " s0 w0 e0 [1/2147483647:;]"},
      {"type with blanks before it", "<Type> -4294967297</Type><Level>1</Level>", " s0 w0 e0 [-2147483648/1:;]"},
  };
  // Each row supplies only the children of one Error, the single error of a single model, so the
  // expected strings differ in nothing but type and level.
  ExpectEachReadsAs(cases, "<Model><Errors><Error>", "</Error></Errors></Model>");
}

// Checks the result of the load together with the number of models, because a refused document
// must leave none behind: the Logs root does contain a Model, and the malformed text opens one,
// yet both rows expect 0.
TEST(LogReaderTest, RootMustBeModelsIgnoringCase) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("a stray control byte in one message makes the whole file fail to load");
  const struct {
    // The whole file, unlike in the tables above, since the root element is what varies here. None
    // of the rows has a declaration, and the last one is an empty file.
    const char* document;
    bool loads;
    // Models held after the load. With the stray byte it is 1, so the model around the damaged
    // message is kept.
    int models;
  } cases[] = {
      {"<models><Model/></models>", true, 1},
      {"<Logs><Model/></Logs>", false, 0},
      {"<Models><Model>", false, 0},  // malformed
      // A stray byte in one message costs that byte, not the log.
      {"<Models><Model><Errors><Error><Description>a\x01</Description></Error></Errors></Model></Models>", true, 1},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string file = dir.File("log.xml");
    WriteFileBytes(file, c.document);
    TestLogger logger(file);
    // LoadLogs returns an int, and comparing it with 0 first keeps the check to success or
    // failure, whatever nonzero value it gives.
    EXPECT_EQ(logger.LoadLogs() != 0, c.loads) << c.document;
    EXPECT_EQ(logger.Models().m_List.GetCount(), c.models) << c.document;
  }
}

}  // namespace
