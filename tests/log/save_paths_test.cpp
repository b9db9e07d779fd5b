// The two ways a save goes: a logger whose writer is the library's own is
// saved from kept pieces, with a document that builds itself when looked
// at; one that replaces any operation the save reaches is rebuilt. Both
// must write the same bytes and leave the same document.
#include <kelmshore/log/xml_logger.h>

#include "log/own_operations.h"
#include "log/path_logger.h"
#include "support/test_support.h"
#include "xml/node_objects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using kelmshore::detail::CoreOf;
using kelmshore::detail::NodeCore;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::PathLogger;
using kelmshore::test::TempDir;

// One logger class for each operation the short path must not be taken
// with: each replaces it by a call of the library's own, and counts.
REPLACING_LOGGER(StartDocumentLogger, void, StartDocument, (const char* root), (root))
REPLACING_LOGGER(InitLogger, void, Init, (), ())
REPLACING_LOGGER(SaveLogger, void, Save, (const char* name, bool relative), (name, relative))
REPLACING_LOGGER(CommentLogger, CXMLDOMComment, CreateComment, (const char* text), (text))
REPLACING_LOGGER(ElementLogger, CXMLDOMElement, CreateElement, (const char* name), (name))
REPLACING_LOGGER(TextLogger, CXMLDOMElement, CreateTextElement, (const char* name, const char* text), (name, text))
REPLACING_LOGGER(LongLogger, CXMLDOMElement, CreateTextElementLong, (const char* name, long value), (name, value))
REPLACING_LOGGER(BoolLogger, CXMLDOMElement, CreateTextElementBool, (const char* name, int value), (name, value))
REPLACING_LOGGER(FloatLogger, CXMLDOMElement, CreateTextElementFloat, (const char* name, float value), (name, value))
REPLACING_LOGGER(DocumentElementLogger, int, CreateDocumentElement, (CXMLDOMElement & e), (e))
REPLACING_LOGGER(ModelsLogger, int, CreateModelsNode, (CXMLDOMNode & n, CLogModels* m), (n, m))
REPLACING_LOGGER(ModelLogger, int, CreateModelNode, (CXMLDOMNode & n, CLogModel* m), (n, m))
REPLACING_LOGGER(ErrorsLogger, int, CreateErrorsNode, (CXMLDOMNode & n, CLogErrors* e), (n, e))
REPLACING_LOGGER(ErrorLogger, int, CreateErrorNode, (CXMLDOMNode & n, CLogError* e), (n, e))
// Operations the save does not reach: the short path stays.
REPLACING_LOGGER(ReadErrorLogger, int, ReadErrorNode, (CXMLDOMNode & n, CLogError& e), (n, e))
REPLACING_LOGGER(UpdateErrorLogger, int, UpdateErrorNode, (CXMLDOMNode & n), (n))
REPLACING_LOGGER(LoadLogger, int, Load, (const char* name, bool relative), (name, relative))

// A logger that is not the first base of its class.
struct OtherBase {
  virtual ~OtherBase() = default;
  virtual int Other() { return 1; }
  int field = 0;
};
class SecondBaseLogger : public OtherBase, public PathLogger {
 public:
  using PathLogger::PathLogger;
};

// The tree below node, every node with its kind, name, value and children.
std::string DescribeTree(const NodeCore* node) {
  std::string out = std::to_string(node->type) + ":" + std::string(kelmshore::detail::NameOf(node)) + "=" +
                    std::string(kelmshore::detail::ValueOf(node)) + "(";
  for (const NodeCore* c = kelmshore::detail::FirstChild(node); c != nullptr; c = c->next) out += DescribeTree(c);
  return out + ")";
}

std::string DescribeDocument(CXMLDOMDocument2& document) {
  NodeCore* core = CoreOf(document.P());
  return core == nullptr ? "(none)" : DescribeTree(core);
}

TEST(SavePathsTest, OnlyTheLibrarysOwnWriterTakesTheShortPath) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<PathLogger>(const std::string&)> make;
    bool shortPath;
    bool reached;  // the save calls the replaced operation
  };
  auto make = [](auto* tag) {
    using Logger = std::remove_pointer_t<decltype(tag)>;
    return [](const std::string& file) -> std::unique_ptr<PathLogger> { return std::make_unique<Logger>(file); };
  };
  const Case cases[] = {
      {"file name only", make(static_cast<PathLogger*>(nullptr)), true, false},
      {"second base", make(static_cast<SecondBaseLogger*>(nullptr)), true, false},
      {"ReadErrorNode", make(static_cast<ReadErrorLogger*>(nullptr)), true, false},
      {"UpdateErrorNode", make(static_cast<UpdateErrorLogger*>(nullptr)), true, false},
      {"Load", make(static_cast<LoadLogger*>(nullptr)), true, false},
      {"StartDocument", make(static_cast<StartDocumentLogger*>(nullptr)), false, true},
      {"Init", make(static_cast<InitLogger*>(nullptr)), false, true},
      {"Save", make(static_cast<SaveLogger*>(nullptr)), false, true},
      {"CreateComment", make(static_cast<CommentLogger*>(nullptr)), false, false},
      {"CreateElement", make(static_cast<ElementLogger*>(nullptr)), false, true},
      {"CreateTextElement", make(static_cast<TextLogger*>(nullptr)), false, true},
      {"CreateTextElementLong", make(static_cast<LongLogger*>(nullptr)), false, true},
      {"CreateTextElementBool", make(static_cast<BoolLogger*>(nullptr)), false, false},
      {"CreateTextElementFloat", make(static_cast<FloatLogger*>(nullptr)), false, false},
      {"CreateDocumentElement", make(static_cast<DocumentElementLogger*>(nullptr)), false, false},
      {"CreateModelsNode", make(static_cast<ModelsLogger*>(nullptr)), false, true},
      {"CreateModelNode", make(static_cast<ModelLogger*>(nullptr)), false, true},
      {"CreateErrorsNode", make(static_cast<ErrorsLogger*>(nullptr)), false, true},
      {"CreateErrorNode", make(static_cast<ErrorLogger*>(nullptr)), false, true},
  };
  TempDir dir;
  PathLogger reference(dir.File("reference.xml"));
  reference.AddModelNode("bridge");
  reference.AddLog("first & <second>", 1, 2);
  reference.AddLog("third", 2, 3);
  for (const Case& c : cases) {
    std::unique_ptr<PathLogger> logger = c.make(dir.File(std::string(c.name) + ".xml"));
    logger->AddModelNode("bridge");
    logger->AddLog("first & <second>", 1, 2);
    logger->AddLog("third", 2, 3);
    EXPECT_EQ(logger->Deferred(), c.shortPath) << c.name;
    EXPECT_EQ(logger->calls > 0, c.reached) << c.name;
    EXPECT_EQ(ReadFileBytes(dir.File(std::string(c.name) + ".xml")), ReadFileBytes(dir.File("reference.xml")))
        << c.name;
    EXPECT_EQ(DescribeDocument(logger->Document()), DescribeDocument(reference.Document())) << c.name;
  }
}

int OwnFunction() { return 1; }
int OtherFunction() { return 2; }

// An executable's table holds, for a function of a DLL (or of a shared
// library reached through the PLT), a stub that jumps through a pointer:
// it counts as the function it jumps to, and nothing else does.
TEST(SavePathsTest, AnImportStubCountsAsTheFunctionItJumpsTo) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  struct Stub {
    unsigned char code[16] = {};
    const void* target = nullptr;
  };
  auto makeStub = [](Stub& stub, const void* target, bool branchMarks) {
    stub.target = target;
    std::size_t at = 0;
    if (branchMarks) {
      const unsigned char endbr[] = {0xF3, 0x0F, 0x1E, sizeof(void*) == 8 ? 0xFA : 0xFB, 0xF2};
      std::memcpy(stub.code, endbr, sizeof endbr);
      at = sizeof endbr;
    }
    stub.code[at] = 0xFF;
    stub.code[at + 1] = 0x25;
#if defined(__x86_64__)
    const auto displacement =
        static_cast<std::int32_t>(reinterpret_cast<const unsigned char*>(&stub.target) - (stub.code + at + 6));
#else
    const auto displacement = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(&stub.target));
#endif
    std::memcpy(stub.code + at + 2, &displacement, sizeof displacement);
  };
  const void* own = reinterpret_cast<const void*>(&OwnFunction);
  const void* other = reinterpret_cast<const void*>(&OtherFunction);
  Stub plain, marked, elsewhere;
  makeStub(plain, own, false);
  makeStub(marked, own, true);
  makeStub(elsewhere, other, false);
  // Objects are their table's address; a table is its slots.
  const void* ownTable[1] = {own};
  const void* ownObject = ownTable;
  const std::ptrdiff_t offsets[] = {0};
  const struct {
    const void* slot;
    bool same;
  } cases[] = {{own, true}, {plain.code, true}, {marked.code, true}, {elsewhere.code, false}, {other, false}};
  for (const auto& c : cases) {
    const void* table[1] = {c.slot};
    const void* object = table;
    EXPECT_EQ(kelmshore::detail::SameOperations(&object, &ownObject, offsets, 1), c.same);
  }
  const std::ptrdiff_t notVirtual[] = {-1};
  EXPECT_FALSE(kelmshore::detail::SameOperations(&ownObject, &ownObject, notVirtual, 1));
#else
  GTEST_SKIP() << "stubs are read on x86 only";
#endif
}

// The awkward texts of each code page, as bytes a caller may log.
struct CodePage {
  const char* locale;
  std::vector<std::string> tokens;
};

std::vector<CodePage> CodePages() {
  std::vector<std::string> common = {"a",  "Z",   " ",    "<",    ">",    "&",  "\"", "'",     "\r",   "\n",
                                     "\t", "]]>", "\x01", "\x1F", "\x0B", "\\", "~",  "&amp;", "\r\n", ""};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), common.begin(), common.end());
    return more;
  };
  return {{"C", with({"\xC3\xA9", "\xFF"})},
          {"C.UTF-8", with({"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xFF", "\xED\xA0\x80"})},
          {"en_US.CP1252", with({"\xE9", "\x80", "\xFF", "\x81"})},
          {"ja_JP.SJIS", with({"\x82\xA0", "\x81\x5C", "\x83\x5C", "\xA7", "\x81"})}};
}

// Random runs changed as a derived logger may change its records between
// saves, the same on a logger of each path, which must write the same bytes
// and hold the same document after every save. The two loggers live on
// across the code pages, so kept pieces meet another code page too.
TEST(SavePathsTest, BothPathsWriteTheSameBytesAndDocument) {
  TempDir dir;
  PathLogger shortPath(dir.File("short.xml"));
  ErrorLogger rebuild(dir.File("rebuild.xml"));
  std::mt19937 random(20261225);
  int saves = 0;
  std::vector<std::pair<CXMLDOMDocument2, std::string>> held;
  const auto coverage = kelmshore::test::ForEachLocale(CodePages(), [&](const CodePage& page) {
    auto number = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    auto text = [&] {
      std::string written;
      for (int n = number(0, 6); n > 0; --n)
        written += page.tokens[static_cast<std::size_t>(number(0, static_cast<int>(page.tokens.size()) - 1))];
      // Now and then a zero byte inside the string: the writer stops there.
      if (number(0, 20) == 0) written += std::string(1, '\0') + "after";
      return CString(written.data(), static_cast<int>(written.size()));
    };
    auto both = [&](const std::function<void(PathLogger&)>& change) {
      change(shortPath);
      change(rebuild);
    };
    if (shortPath.Models().m_List.IsEmpty()) {
      const CString name = text();
      both([&](PathLogger& l) { l.AddModelNode(name); });
    }
    for (int step = 0; step < 40; ++step) {
      const int what = number(0, 9);
      CLogErrors& messages = shortPath.Models().m_List.GetTail().m_Errors;
      const int count = static_cast<int>(messages.m_List.GetCount());
      const int at = count > 0 ? number(0, count - 1) : 0;
      const CString value = text();
      const int type = number(-1, 5);
      const int level = number(-3, 100000);
      auto record = [&](PathLogger& l) -> CLogError& {
        return l.Models().m_List.GetTail().m_Errors.m_List.GetAt(
            l.Models().m_List.GetTail().m_Errors.m_List.FindIndex(at));
      };
      if (what <= 4 || count == 0) {
        both([&](PathLogger& l) { l.AddLog(value, type, level); });
        ++saves;
        continue;
      }
      switch (what) {
        case 5: both([&](PathLogger& l) { record(l).m_strDescription = value; }); break;
        case 6:
          both([&](PathLogger& l) {
            record(l).m_nType = type;
            record(l).m_nLevel = level;
          });
          break;
        case 7: both([&](PathLogger& l) { l.Models().m_List.GetTail().m_Errors.m_List.RemoveTail(); }); break;
        case 8:
          both([&](PathLogger& l) {
            CLogModel& model = l.Models().m_List.GetTail();
            model.m_strName = value;
            model.m_nStatus = type;
            model.m_nErrorCount = level;
          });
          break;
        default: {
          CLogModel model;
          model.m_strName = value;
          both([&](PathLogger& l) { l.Models().m_List.AddTail(model); });
          break;
        }
      }
      both([](PathLogger& l) { l.SaveLogs(); });
      ++saves;
      // Now and then a document is held, not looked at, while later saves
      // append to and rewrite what it stands for.
      if (step % 7 == 3) held.push_back({shortPath.Document(), DescribeDocument(rebuild.Document())});
      ASSERT_EQ(ReadFileBytes(dir.File("short.xml")), ReadFileBytes(dir.File("rebuild.xml")))
          << page.locale << " step " << step;
      if (step % 5 == 0) {
        ASSERT_EQ(DescribeDocument(shortPath.Document()), DescribeDocument(rebuild.Document()))
            << page.locale << " step " << step;
      }
    }
    ASSERT_EQ(ReadFileBytes(dir.File("short.xml")), ReadFileBytes(dir.File("rebuild.xml"))) << page.locale;
    for (auto& [document, expected] : held) ASSERT_EQ(DescribeDocument(document), expected) << page.locale;
    held.clear();
  });
  EXPECT_GT(saves, 0);
  if (kelmshore::test::kOnWindows ? coverage.ran == 0 : !coverage.missing.empty()) GTEST_SKIP() << coverage.missing;
}

// A document held from before the next save keeps what was saved then, and
// the current element is the root of the document after each save.
TEST(SavePathsTest, AHeldDocumentKeepsWhatWasSaved) {
  TempDir dir;
  PathLogger shortPath(dir.File("short.xml"));
  ErrorLogger rebuild(dir.File("rebuild.xml"));
  for (PathLogger* l : {static_cast<PathLogger*>(&shortPath), static_cast<PathLogger*>(&rebuild)}) {
    l->AddModelNode("deck");
    l->AddLog("one", 1, 1);
  }
  CXMLDOMDocument2 held = shortPath.Document();
  CXMLDOMElement heldRoot = shortPath.CurrentElement();
  const std::string first = DescribeDocument(rebuild.Document());
  shortPath.AddLog("two", 2, 2);
  rebuild.AddLog("two", 2, 2);
  EXPECT_TRUE(shortPath.Deferred());
  // A record changed before the last, with that save's document held too.
  CXMLDOMDocument2 heldSecond = shortPath.Document();
  const std::string second = DescribeDocument(rebuild.Document());
  for (PathLogger* l : {static_cast<PathLogger*>(&shortPath), static_cast<PathLogger*>(&rebuild)}) {
    l->Models().m_List.GetHead().m_Errors.m_List.GetHead().m_strDescription = "changed";
    l->SaveLogs();
  }
  EXPECT_EQ(DescribeDocument(heldSecond), second);
  EXPECT_EQ(DescribeDocument(held), first);
  EXPECT_EQ(std::string(heldRoot.GetNodeName()), "Models");
  EXPECT_EQ(DescribeDocument(shortPath.Document()), DescribeDocument(rebuild.Document()));
  // The current element is the document's root, also once that is built.
  EXPECT_EQ(CoreOf(shortPath.CurrentElement().P()), CoreOf(shortPath.Document().GetDocumentElement().P()));
  // What a derived logger adds under it goes into that document.
  shortPath.CurrentElement().AppendChild(shortPath.Document().CreateElement("Extra"));
  EXPECT_NE(std::string(shortPath.Document().GetXml()).find("<Extra/></Models>"), std::string::npos);
  // A later save builds anew from the records.
  shortPath.SaveLogs();
  rebuild.SaveLogs();
  EXPECT_EQ(ReadFileBytes(dir.File("short.xml")), ReadFileBytes(dir.File("rebuild.xml")));
}

}  // namespace
